#!/usr/bin/env bash
# Times Wickfold on large generated BBSes against the I/O floor, and reports
# its peak memory, the sort against std::stable_sort, and how the time grows.
#
#   bench/big_bbs.sh [build-folder ...]      (default: build; not part of CI)
#
# With several build folders (say a build of the branch and one of main) each
# case runs every build in turn beside the same floor, so that their figures
# compare as measured side by side; each build gives its own columns.
#
# Environment: PAIRS (default 7, at least 5) timing rounds per case;
# AREA_LIST_PAIRS (default 3, at least 1) for the area list cases.
#
# Shapes: "many" is 1,000 areas of 1,000 records (1,000,000 in all); "one" is
# a single area of 200,000 records whose names repeat a lot, listed in each of
# the six orders (name, date, times downloaded; each reversed or not);
# "areas" is a BBS of as many areas as records (one file each) listed through
# an area list that names every area, last first, in small letters. An area's
# name holds 8 characters, so past AREA9999 the catalogue's names are cut
# (and repeat): of a list of 100,000 names most are then no area, each with
# its warning.
#
# The floor is what no program that reads these files and writes this list
# can beat: reading every host file once (cat of CONFIG.SL2, FILEDIR.SL2 and
# every area's directory, from the page cache, to /dev/null) plus writing a
# file the size of the list in 64 KB blocks. The floor and each program
# (standard output not a terminal) run in turn, PAIRS times; each figure is
# the median of its runs, so that other work on the machine hits all alike.
#
# Targets: "many" within 1.2 times the floor, "one" within 2.5 times for every
# order; the sort of 1,000,000 entries within 1.2 times std::stable_sort of
# the same keys; peak memory under 30 MB for "one" and under 20 MB for "many".
# Growth: ten times the records take at most about 11 times as long (a run's
# time is linear in the records); one area's sort grows as n log n; an area
# list of 100,000 names takes at most 12 times as long as one of 10,000.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ "${#builds[@]}" -gt 0 ] || builds=(build)
pairs=${PAIRS:-7}
[ "$pairs" -ge 5 ] || pairs=5
area_list_pairs=${AREA_LIST_PAIRS:-3}
[ "$area_list_pairs" -ge 1 ] || area_list_pairs=1
wickfolds=() sort_benches=()
for b in "${builds[@]}"; do
  cmake --build "$b" --target wickfold make_demo_bbs sort_bench -j4 >/dev/null
  wickfolds+=("$(realpath "$b/wickfold")")
  sort_benches+=("$(realpath "$b/sort_bench")")
done
# Every build is timed on the same generated BBSes.
generator=$(realpath "${builds[0]}/make_demo_bbs")
work=$(mktemp -d "${TMPDIR:-/tmp}/wickfold-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b ? a : b) }'; }

# make_bbs ROOT AREAS RECORDS [generator options]
make_bbs() {
  local root=$1 areas=$2 records=$3
  shift 3
  "$generator" --areas "$areas" --records "$records" "$@" "$root" >/dev/null
  # Written back before anything is timed, so that no side pays for it.
  sync
}

# An area list naming every area of a BBS made by make_bbs, last first.
add_area_list() {
  local root=$1 areas=$2
  awk -v n="$areas" 'BEGIN { for (a = n - 1; a >= 0; a--) printf "area%d\r\n", a }' \
    >"$root/SL/AREAS.LST"
  printf 'C:\\SL\\AREAS.LST\r\nC:\\SL\\ALLFILES.TXT\r\n\r\n\r\nName\r\nNo\r\n\r\n\r\n' \
    >"$root/WICKFOLD.CFG"
}

# run_program K: build K's program in the BBS at $root. With peaks_timed set,
# every run records its peak memory (in $work/peak.K).
run_program() {
  if [ -n "${peaks_timed:-}" ]; then
    (cd "$root" && WICKFOLD_DRIVE_C="$root" exec /usr/bin/time -f %M -o "$work/peak.$1" \
      "${wickfolds[$1]}" >/dev/null 2>&1)
  else
    (cd "$root" && WICKFOLD_DRIVE_C="$root" exec "${wickfolds[$1]}" >/dev/null 2>&1)
  fi
}
floor() {
  if [ "${#host_files[@]}" -le 10000 ]; then
    cat "${host_files[@]}" >/dev/null
  else
    # More files than one command line takes.
    printf '%s\0' "${host_files[@]}" | xargs -0 cat >/dev/null
  fi
  dd if=/dev/zero of="$work/floor.out" bs=64K count="$list_bytes" iflag=count_bytes \
    status=none
}

# measure ROOT [ROUNDS]: sets floor_us and, for each build K, program_us[K]
# (medians) and peak_kb[K] for the BBS at ROOT, and list_bytes. Every build
# must write the same list. With ROUNDS given (the slow area lists), the peak
# is that of the timed runs, each of which then goes through /usr/bin/time.
measure() {
  root=$1
  local rounds=${2:-$pairs}
  peaks_timed=${2:+yes}
  mapfile -t host_files < <(find "$root" -name '*.SL2' | sort)
  printf '%s\0' "${host_files[@]}" | xargs -0 cat >/dev/null # into the page cache
  run_program 0
  list_bytes=$(stat -c %s "$root/SL/ALLFILES.TXT")
  local digest k d f=() t0 t1 i
  digest=$(md5sum <"$root/SL/ALLFILES.TXT")
  floor
  local -A p=()
  for ((i = 0; i < rounds; i++)); do
    t0=$(now)
    floor
    t1=$(now)
    f+=($(((t1 - t0) / 1000)))
    for k in "${!wickfolds[@]}"; do
      t0=$(now)
      run_program "$k"
      t1=$(now)
      p[$k]+=" $(((t1 - t0) / 1000))"
      d=$(md5sum <"$root/SL/ALLFILES.TXT")
      if [ "$d" != "$digest" ]; then
        echo "build $((k + 1)) writes another list for $root" >&2
        exit 1
      fi
    done
  done
  floor_us=$(median "${f[@]}")
  program_us=() peak_kb=()
  for k in "${!wickfolds[@]}"; do
    # shellcheck disable=SC2086
    program_us[$k]=$(median ${p[$k]})
    if [ -n "$peaks_timed" ]; then
      peak_kb[$k]=$(tail -1 "$work/peak.$k")
    else
      peak_kb[$k]=$(cd "$root" && WICKFOLD_DRIVE_C="$root" /usr/bin/time -f %M \
        "${wickfolds[$k]}" 2>&1 >/dev/null | tail -1)
    fi
  done
}

echo "Pairs per case: $pairs (medians; area lists $area_list_pairs);" \
  "$(date -u '+%Y-%m-%d %H:%M UTC'); load $(cut -d' ' -f1-3 /proc/loadavg)"
for k in "${!builds[@]}"; do echo "build $((k + 1)): ${builds[$k]}"; done
header="$(printf '%-6s %-7s %9s %8s %9s' shape order records list_MB floor_ms)"
for k in "${!builds[@]}"; do
  header+="$(printf ' %11s %6s %8s' "ms_$((k + 1))" "x_$((k + 1))" "MB_$((k + 1))")"
done
echo "$header"
row() {
  local line k
  line="$(printf '%-6s %-7s %9d %8.1f %9s' "$1" "$2" "$3" \
    "$(awk -v b="$list_bytes" 'BEGIN { print b / 1048576 }')" "$(ms "$floor_us")")"
  for k in "${!wickfolds[@]}"; do
    line+="$(printf ' %11s %6s %8.1f' "$(ms "${program_us[$k]}")" \
      "$(ratio "${program_us[$k]}" "$floor_us")" \
      "$(awk -v kb="${peak_kb[$k]}" 'BEGIN { print kb / 1024 }')")"
  done
  echo "$line"
}

make_bbs "$work/many" 1000 1000000
measure "$work/many"
row many N 1000000
many_us=("${program_us[@]}")
rm -rf "$work/many"

worst_one=()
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
    for k in "${!wickfolds[@]}"; do
      worst_one[$k]=$(larger "${worst_one[$k]:-0}" "$(ratio "${program_us[$k]}" "$floor_us")")
    done
    [ "$order$reverse" = Nno ] && one_us=("${program_us[@]}")
  done
done

# Growth: the same shapes with a tenth of the records.
make_bbs "$work/many" 1000 100000
measure "$work/many"
row many N 100000
many_tenth_us=("${program_us[@]}")
rm -rf "$work/many"
make_bbs "$work/one" 1 20000 --equal-names
measure "$work/one"
row one N 20000
one_tenth_us=("${program_us[@]}")
rm -rf "$work/one"

# Area lists: 10,000 and 100,000 areas, each named by the list.
for areas in 10000 100000; do
  make_bbs "$work/areas" "$areas" "$areas"
  add_area_list "$work/areas" "$areas"
  measure "$work/areas" "$area_list_pairs"
  row areas list "$areas"
  if [ "$areas" = 10000 ]; then
    list_tenth_us=("${program_us[@]}")
  else
    list_us=("${program_us[@]}")
  fi
  rm -rf "$work/areas"
done

echo
for k in "${!wickfolds[@]}"; do
  echo "build $((k + 1)): one area, worst order ${worst_one[$k]}x the floor;" \
    "ten times the records: many $(ratio "${many_us[$k]}" "${many_tenth_us[$k]}")x" \
    "the time (linear: 10), one area $(ratio "${one_us[$k]}" "${one_tenth_us[$k]}")x" \
    "(n log n: $(awk 'BEGIN { printf "%.1f", 10 * log(200000) / log(20000) }'));" \
    "area list of 100,000 names $(ratio "${list_us[$k]}" "${list_tenth_us[$k]}")x" \
    "one of 10,000"
done

# The sort alone, against std::stable_sort of the same keys, build by build
# in turn.
echo
sort_ms() {
  python3 -c 'import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == sys.argv[2] + "_median": print(b["real_time"])' "$work/sort$1.json" "$2"
}
for k in "${!sort_benches[@]}"; do
  "${sort_benches[$k]}" --benchmark_repetitions="$pairs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null \
    >"$work/sort$k.json"
done
header="$(printf '%-32s' "sort of 1,000,000 entries")"
for k in "${!sort_benches[@]}"; do
  header+="$(printf ' %9s %6s' "ms_$((k + 1))" "x_$((k + 1))")"
done
echo "$header"
# The file list always gives order keys; a list without them is sorted by its
# comparisons alone (shown for the record, not a target).
for name in random_with_keys sorted_with_keys reversed_with_keys random sorted reversed; do
  label=$name
  [[ $name == *_with_keys ]] || label="$name, comparisons only"
  line="$(printf '%-32s' "$label")"
  for k in "${!sort_benches[@]}"; do
    t=$(sort_ms "$k" "BM_Sort/$name/1000000")
    line+="$(printf ' %9.1f %6s' "$t" "$(ratio "$t" "$(sort_ms "$k" "BM_StableSortKeys/1000000")")")"
  done
  echo "$line"
done
line="$(printf '%-32s' "std::stable_sort of the keys")"
for k in "${!sort_benches[@]}"; do
  line+="$(printf ' %9.1f %6s' "$(sort_ms "$k" "BM_StableSortKeys/1000000")" "")"
done
echo "$line"
for k in "${!sort_benches[@]}"; do
  small=$(sort_ms "$k" "BM_Sort/random_with_keys/100000")
  big=$(sort_ms "$k" "BM_Sort/random_with_keys/1000000")
  echo "build $((k + 1)): sort growth, 100,000 to 1,000,000 entries: $(ratio "$big" "$small")x" \
    "(n log n: $(awk 'BEGIN { printf "%.1f", 10 * log(1000000) / log(100000) }'))"
done
