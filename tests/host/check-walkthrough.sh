#!/usr/bin/env bash
# Runs the demo walk-through and checks what it printed: each split shows its shares, and
# after each undo the comanda holds exactly the lines it had before.
#
#     check-walkthrough.sh <source folder> <build folder> <work folder>
set -euo pipefail

source=$1
build=$2
work=$3
mkdir -p "$work"
output="$work/walkthrough.txt"
bash "$source/host/demo/walkthrough.sh" "$build" "$work/walkthrough.db" >"$output"

# The listings of the comanda, one per "==" step, into separate files.
awk -v dir="$work" '/^== /{n++} n>0 {print > (dir "/listing-" n ".txt")}' "$output"
listing() { grep -v '^== \|^   \$ \|^$' "$work/listing-$1.txt"; }

fail() {
    echo "walk-through: $1" >&2
    cat "$output" >&2
    exit 1
}

# An undo puts the saved rows back at the end of the lookup's order: compare sorted lines.
same() { diff <(listing "$1" | sort) <(listing "$2" | sort) >/dev/null; }

[ "$(ls "$work"/listing-*.txt | wc -l)" -eq 5 ] || fail "expected five listings"
listing 1 | grep -q 'dividido' && fail "shares before any split"
[ "$(listing 2 | grep -c 'pos 0[12] .*dividido')" -eq 4 ] ||
    fail "the split among positions does not show four shares"
same 1 3 || fail "the undo of the split among positions did not bring the comanda back"
[ "$(listing 4 | grep -c 'Cerveja long neck.*dividido')" -eq 3 ] ||
    fail "the split among three people does not show three shares"
same 1 5 || fail "the undo of the split among people did not bring the comanda back"
echo "walk-through ok: $(grep -c '^== ' "$output") listings"
