#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) in build-fuzz, writes their seed corpora and runs each
# target for the given number of seconds (default 30). Prints the executions
# of every target; exits non-zero when any target finds a crash, a sanitizer
# report or a hang.
#
#   tools/fuzz.sh [seconds]
set -euo pipefail
seconds="${1:-30}"
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$root/build-fuzz"

mkdir -p "$build"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWICKFOLD_FUZZERS=ON -DWICKFOLD_BENCHMARKS=OFF -DWICKFOLD_WERROR=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
read -r -a targets <"$build/fuzz_targets.txt"
build_targets=(fuzz_seeds)
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j"$(nproc)" --target "${build_targets[@]}"

rm -rf "$build/seeds" "$build/corpus" "$build/artifacts"
mkdir -p "$build/artifacts"
"$build/fuzz_seeds" "$build/seeds"

failed=0
summary=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/seeds/$t"
  log="$build/fuzz_$t.log"
  echo "== fuzz_$t for ${seconds}s"
  rc=0
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    "$build/corpus/$t" "$build/seeds/$t" >"$log" 2>&1 || rc=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$rc" -ne 0 ]; then
    failed=1
    summary+=("fuzz_$t: FAILED (exit $rc) after ${runs:-?} executions; see $log")
    tail -n 40 "$log"
  else
    summary+=("fuzz_$t: ${runs:-?} executions, nothing found")
  fi
done

echo "== fuzzing summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
exit "$failed"
