#!/usr/bin/env bash
# Times Wickfold on two large generated BBSes and reports its peak memory.
#
#   bench/big_bbs.sh [build-folder]      (default: build; not part of CI)
#
# Shapes: "many" is 1,000 areas with 1,000,000 file records in all; "one" is
# a single area of 200,000 records whose names repeat a lot. For each, the
# program's time (standard output not a terminal) is set against a floor
# measured in the same run: reading every host file to /dev/null with cat and
# writing a file of the list's size. Each time is the best of three runs,
# with the host files already in the page cache.
# Targets: within 3 times the floor; peak memory bounded by the largest area
# (the 1,000-area BBS under 20 MB).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target wickfold make_demo_bbs >/dev/null
wickfold=$(realpath "$build/wickfold")
generator=$(realpath "$build/make_demo_bbs")
work=$(mktemp -d "${TMPDIR:-/tmp}/wickfold-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

# Best of three, in milliseconds, of the command given.
best_ms() {
  local best=''
  for _ in 1 2 3; do
    local t0 t1
    t0=$(now)
    "$@"
    t1=$(now)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

run_program() { (cd "$root" && WICKFOLD_DRIVE_C="$root" "$wickfold" >/dev/null 2>&1); }
floor() {
  find "$root" -name '*.SL2' -exec cat {} + >/dev/null
  head -c "$list_bytes" /dev/zero >"$work/floor.out"
}

printf '%-6s %10s %10s %10s %8s %10s %12s\n' shape records list_MB program_ms floor_ms ratio peak_RSS_MB
for shape in many one; do
  root="$work/$shape"
  case $shape in
    many) "$generator" --areas 1000 --records 1000000 "$root" >/dev/null ;;
    one) "$generator" --areas 1 --records 200000 --equal-names "$root" >/dev/null ;;
  esac
  records=$([ $shape = many ] && echo 1000000 || echo 200000)
  find "$root" -name '*.SL2' -exec cat {} + >/dev/null  # into the page cache
  run_program
  list="$root/SL/ALLFILES.TXT"
  list_bytes=$(stat -c %s "$list")
  program_ms=$(best_ms run_program)
  floor_ms=$(best_ms floor)
  peak_kb=$(cd "$root" && WICKFOLD_DRIVE_C="$root" /usr/bin/time -f %M "$wickfold" 2>&1 >/dev/null | tail -1)
  ratio=$(awk -v p="$program_ms" -v f="$floor_ms" 'BEGIN { printf "%.2f", (f > 0 ? p / f : 0) }')
  printf '%-6s %10d %10.1f %10d %8d %10s %12.1f\n' "$shape" "$records" \
    "$(awk -v b="$list_bytes" 'BEGIN { print b / 1048576 }')" "$program_ms" "$floor_ms" \
    "$ratio" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
done
