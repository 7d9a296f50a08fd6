#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for FUZZ_SECONDS, one after the other. The working corpus grows in
# $FUZZ_DIR/corpus/<target>, seeded from fuzz/corpus/<target>; an input that crashes lands in
# $FUZZ_DIR/artifacts/<target>/ and the script fails. Copy such an input into
# fuzz/corpus/<target>/ once it is fixed, so the replay test keeps it.
#   FUZZ_SECONDS=600 FUZZ_TARGETS="data_packet" bash scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
FUZZ_TARGETS=${FUZZ_TARGETS:-"data_packet saved_table row_filter connection_string sql_dialect"}
FUZZ_BUILD=${FUZZ_BUILD:-1}

if [ "$FUZZ_BUILD" = 1 ]; then
    cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDC_FUZZ=ON \
        "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
        "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
    targets=()
    for t in $FUZZ_TARGETS; do targets+=("dc_fuzz_$t"); done
    cmake --build "$FUZZ_DIR" -j "$(nproc)" --target "${targets[@]}"
fi

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in $FUZZ_TARGETS; do
    mkdir -p "$FUZZ_DIR/corpus/$t" "$FUZZ_DIR/artifacts/$t"
    echo "== $t: $FUZZ_SECONDS s"
    "$FUZZ_DIR/fuzz/dc_fuzz_$t" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
        -dict="fuzz/$t.dict" -artifact_prefix="$FUZZ_DIR/artifacts/$t/" \
        "$FUZZ_DIR/corpus/$t" "fuzz/corpus/$t" 2>"$FUZZ_DIR/$t.log" ||
        { tail -n 60 "$FUZZ_DIR/$t.log"; echo "== $t: finding in $FUZZ_DIR/artifacts/$t/"; exit 1; }
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done)" "$FUZZ_DIR/$t.log" || true
done
