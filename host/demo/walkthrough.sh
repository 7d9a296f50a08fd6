#!/usr/bin/env bash
# The demo on the command line, for a machine with no display: on a fresh demo database,
# comanda 0000000012 is split among positions and the split undone, then one item is split
# among three people and that undone too; the comanda is printed before, after each split and
# after each undo. (An undo restores every split of its kind only while the shares still add
# up to the saved rows of the comanda, so each split is undone before the next.)
#
#     host/demo/walkthrough.sh [build folder] [database]
set -euo pipefail

build=${1:-build}
db=${2:-$build/demo/walkthrough.db}
dividirconta="$build/host/dividirconta"
comanda=(0001 0000000001 0000000101)

mkdir -p "$(dirname "$db")"
"$dividirconta" demo-db "$db" --force >/dev/null

step() {
    printf '\n== %s\n' "$1"
    printf '   $ dividirconta %s\n' "${*:2}"
}
show() {
    "$dividirconta" demo --db "$db" "${comanda[@]}"
}

printf '\n== A comanda 0000000012 antes da divisão\n'
show

step "Divisão dos itens 000001 e 000003 entre as posições 01 e 02" \
    split-positions --db "$db" "${comanda[*]}" --mark 000001,000003 --to 01,02
"$dividirconta" split-positions --db "$db" "${comanda[@]}" --mark 000001,000003 --to 01,02 >/dev/null
show

step "Desfeita a divisão entre posições" undo --db "$db" --mode positions "${comanda[*]}"
"$dividirconta" undo --db "$db" --mode positions "${comanda[@]}" >/dev/null
show

step "Divisão do item 000002 (3 cervejas) entre três pessoas" \
    split-comandas --db "$db" "${comanda[*]}" --mark 000002 --label 0000000012 --people 3
"$dividirconta" split-comandas --db "$db" "${comanda[@]}" --mark 000002 --label 0000000012 \
    --people 3 >/dev/null
show

step "Desfeita a divisão entre pessoas" undo --db "$db" --mode comandas "${comanda[*]}"
"$dividirconta" undo --db "$db" --mode comandas "${comanda[@]}" >/dev/null
show
