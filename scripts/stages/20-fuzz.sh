#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for
# FUZZ_SECONDS (60 by default), side by side. Seeds come from fuzz/corpus/;
# what libFuzzer adds goes to build-fuzz/corpus/ and is kept for the next run.
# A crash or a broken property fails the stage and leaves the input that did
# it in build-fuzz/findings/<target>/.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz
seconds=${FUZZ_SECONDS:-60}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIGITSHIFTER_SANITIZER=fuzzer -DDIGITSHIFTER_BUILD_FUZZERS=ON -DDIGITSHIFTER_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF \
    -DDIGITSHIFTER_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target setValueFuzzer getParaFuzzer

# fuzz TARGET MAX_LEN [libFuzzer options]: runs in the background, output in build-fuzz/TARGET.log.
fuzz() {
    target=$1 maxLen=$2
    shift 2
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$maxLen" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target/" "$@" \
        "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$build/$target.log" 2>&1
}

fuzz setValueFuzzer 96 -dict="$root/fuzz/setValueFuzzer.dict" &
setValuePid=$!
fuzz getParaFuzzer 16 &
getParaPid=$!

failed=""
for target in setValueFuzzer getParaFuzzer; do
    if [ "$target" = setValueFuzzer ]; then pid=$setValuePid; else pid=$getParaPid; fi
    if wait "$pid"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
        echo "$target: no finding in $runs runs over ${seconds} s"
    else
        failed="$failed $target"
        echo "$target FAILED; its output (build-fuzz/$target.log) ends:"
        tail -n 40 "$build/$target.log"
    fi
done
[ -z "$failed" ] || { echo "fuzzing found faults in:$failed"; exit 1; }
