#!/usr/bin/env bash
# Times Wickfold on large generated BBSes against the I/O floor, and reports
# its peak memory, the sort against std::stable_sort, and how the time grows.
#
#   bench/big_bbs.sh [build-folder]      (default: build; not part of CI)
#
# Environment: PAIRS (default 7, at least 5) timing pairs per case.
#
# Shapes: "many" is 1,000 areas of 1,000 records (1,000,000 in all); "one" is
# a single area of 200,000 records whose names repeat a lot, listed in each of
# the six orders (name, date, times downloaded; each reversed or not).
#
# The floor is what no program that reads these files and writes this list
# can beat: reading every host file once (cat of CONFIG.SL2, FILEDIR.SL2 and
# every area's directory, from the page cache, to /dev/null) plus writing a
# file the size of the list in 64 KB blocks. The program (standard output not
# a terminal) and the floor run alternately, PAIRS times; each figure is the
# median of its runs, so that other work on the machine hits both alike.
#
# Targets: "many" within 1.5 times the floor, "one" within 3 times for every
# order; the sort of 1,000,000 entries within 3 times std::stable_sort of the
# same keys; peak memory under 30 MB for "one" and under 20 MB for "many".
# Growth: ten times the records take at most about 11 times as long (a run's
# time is linear in the records); one area's sort grows as n log n.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pairs=${PAIRS:-7}
[ "$pairs" -ge 5 ] || pairs=5
cmake --build "$build" --target wickfold make_demo_bbs sort_bench >/dev/null
wickfold=$(realpath "$build/wickfold")
generator=$(realpath "$build/make_demo_bbs")
sort_bench=$(realpath "$build/sort_bench")
work=$(mktemp -d "${TMPDIR:-/tmp}/wickfold-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

# make_bbs ROOT AREAS RECORDS [generator options]
make_bbs() {
  local root=$1 areas=$2 records=$3
  shift 3
  "$generator" --areas "$areas" --records "$records" "$@" "$root" >/dev/null
  # Written back before anything is timed, so that neither side pays for it.
  sync
}

run_program() { (cd "$root" && WICKFOLD_DRIVE_C="$root" exec "$wickfold" >/dev/null 2>&1); }
floor() {
  cat "${host_files[@]}" >/dev/null
  dd if=/dev/zero of="$work/floor.out" bs=64K count="$list_bytes" iflag=count_bytes \
    status=none
}

# measure ROOT: sets program_us, floor_us (medians) and peak_kb for the BBS
# at ROOT, and list_bytes.
measure() {
  root=$1
  mapfile -t host_files < <(find "$root" -name '*.SL2' | sort)
  cat "${host_files[@]}" >/dev/null  # into the page cache
  run_program
  list_bytes=$(stat -c %s "$root/SL/ALLFILES.TXT")
  floor
  local p=() f=() t0 t1 t2
  for ((i = 0; i < pairs; i++)); do
    t0=$(now)
    run_program
    t1=$(now)
    floor
    t2=$(now)
    p+=($(((t1 - t0) / 1000)))
    f+=($(((t2 - t1) / 1000)))
  done
  program_us=$(median "${p[@]}")
  floor_us=$(median "${f[@]}")
  peak_kb=$(cd "$root" && WICKFOLD_DRIVE_C="$root" /usr/bin/time -f %M "$wickfold" 2>&1 \
    >/dev/null | tail -1)
}

echo "Pairs per case: $pairs (medians); $(date -u '+%Y-%m-%d %H:%M UTC'); load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %-7s %9s %8s %11s %9s %6s %8s\n' shape order records list_MB program_ms \
  floor_ms ratio peak_MB
row() {
  printf '%-6s %-7s %9d %8.1f %11s %9s %6s %8.1f\n' "$1" "$2" "$3" \
    "$(awk -v b="$list_bytes" 'BEGIN { print b / 1048576 }')" "$(ms "$program_us")" \
    "$(ms "$floor_us")" "$(ratio "$program_us" "$floor_us")" \
    "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
}

make_bbs "$work/many" 1000 1000000
measure "$work/many"
row many N 1000000
many_us=$program_us
rm -rf "$work/many"

for order in N D T; do
  for reverse in no yes; do
    options=(--equal-names --sort "$order")
    label=$order
    if [ "$reverse" = yes ]; then
      options+=(--reverse)
      label="$order rev"
    fi
    make_bbs "$work/one" 1 200000 "${options[@]}"
    measure "$work/one"
    row one "$label" 200000
    [ "$order$reverse" = Nno ] && one_us=$program_us
  done
done

# Growth: the same shapes with a tenth of the records.
make_bbs "$work/many" 1000 100000
measure "$work/many"
row many N 100000
many_tenth_us=$program_us
rm -rf "$work/many"
make_bbs "$work/one" 1 20000 --equal-names
measure "$work/one"
row one N 20000
one_tenth_us=$program_us
rm -rf "$work/one"

echo
echo "Growth, ten times the records: many $(ratio "$many_us" "$many_tenth_us")x the time" \
  "(linear: 10), one area $(ratio "$one_us" "$one_tenth_us")x" \
  "(n log n: $(awk 'BEGIN { printf "%.1f", 10 * log(200000) / log(20000) }'))"

# The sort alone, against std::stable_sort of the same keys.
echo
"$sort_bench" --benchmark_repetitions="$pairs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json 2>/dev/null >"$work/sort.json"
sort_ms() {
  python3 -c 'import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == sys.argv[2] + "_median": print(b["real_time"])' "$work/sort.json" "$1"
}
baseline=$(sort_ms "BM_StableSortKeys/1000000")
printf '%-32s %9s %6s\n' "sort of 1,000,000 entries" median_ms ratio
# The file list always gives order keys; a list without them is sorted by its
# comparisons alone (shown for the record, not a target).
for name in random_with_keys sorted_with_keys reversed_with_keys random sorted reversed; do
  t=$(sort_ms "BM_Sort/$name/1000000")
  label=$name
  [[ $name == *_with_keys ]] || label="$name, comparisons only"
  printf '%-32s %9.1f %6s\n' "$label" "$t" "$(ratio "$t" "$baseline")"
done
printf '%-32s %9.1f\n' "std::stable_sort of the keys" "$baseline"
small=$(sort_ms "BM_Sort/random_with_keys/100000")
big=$(sort_ms "BM_Sort/random_with_keys/1000000")
echo "Sort growth, 100,000 to 1,000,000 entries: $(ratio "$big" "$small")x" \
  "(n log n: $(awk 'BEGIN { printf "%.1f", 10 * log(1000000) / log(100000) }'))"
