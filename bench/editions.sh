#!/usr/bin/env bash
# What each edition of the list weighs and costs beside the text list, side
# by side in one run, on the two shapes of bench/big_bbs.sh: 1,000 areas of
# 1,000 files, and one area of 200,000 files with equal names.
#
#   bench/editions.sh [build-folder [other-build-folder]]   (default: build)
#   PAIRS=7 bench/editions.sh ...                            (not part of CI)
#
# For each shape, build and edition: PAIRS runs of the text list and of the
# edition, one after the other (so both see the same machine), the median
# time of each and their ratio; the edition's size in bytes (and gzip -6 for
# the web page and the JSON document, as a web server would send them) and
# its peak memory. Given a second build (say, one of an older commit), its
# runs alternate with the first's, so the two can be compared figure for
# figure. Last, the size of a list of the week's new files as a web page.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
builds=("$build")
[ -z "${2:-}" ] || builds+=("$2")
pairs=${PAIRS:-7}
[ "$pairs" -ge 5 ] || { echo "PAIRS: at least 5" >&2; exit 2; }
for b in "${builds[@]}"; do cmake --build "$b" --target wickfold make_demo_bbs -j4 >/dev/null; done
generator=$(realpath "$build/make_demo_bbs")
work=$(mktemp -d "${TMPDIR:-/tmp}/wickfold-editions-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# run EXE ROOT [options]
run() {
  local exe=$1 root=$2
  shift 2
  (cd "$root" && WICKFOLD_DRIVE_C="$root" "$exe" --no-archive "$@" >/dev/null 2>&1)
}
# ms EXE ROOT [options]: one run's milliseconds.
ms() {
  local t0 t1
  t0=$(now)
  run "$@"
  t1=$(now)
  echo $(( (t1 - t0) / 1000000 ))
}
median() {
  tr ' ' '\n' | sort -n |
    awk 'NF { v[++n] = $1 } END { print (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) }'
}

shape() {
  local label=$1
  shift
  local root="$work/$label"
  rm -rf "$root"
  "$generator" "$@" "$root" >/dev/null
  find "$root" -name '*.SL2' -exec cat {} + >/dev/null  # into the page cache
  echo "== $label: make_demo_bbs $*"
  printf '%-7s %-6s %10s %10s %7s %12s %12s %8s\n' build edition text_ms ed_ms ratio bytes \
    gzip_bytes peak_MB
  for format in utf8 html json; do
    # Per build, the times of each pair's text list and edition.
    declare -A text_times=() ed_times=()
    for ((i = 0; i < pairs; i++)); do
      for b in "${builds[@]}"; do
        local exe out
        exe=$(realpath "$b/wickfold")
        out="$work/list.$format"
        text_times[$b]+="$(ms "$exe" "$root" --format=text --output="$work/list.text") "
        ed_times[$b]+="$(ms "$exe" "$root" --format=$format --output="$out") "
      done
    done
    local n=0
    for b in "${builds[@]}"; do
      local exe out t e peak_kb gz name
      exe=$(realpath "$b/wickfold")
      out="$work/list.$format"
      t=$(echo "${text_times[$b]}" | median)
      e=$(echo "${ed_times[$b]}" | median)
      peak_kb=$(cd "$root" && WICKFOLD_DRIVE_C="$root" /usr/bin/time -f %M "$exe" --no-archive \
        --format=$format --output="$out" 2>&1 >/dev/null | tail -1)
      gz=-
      case $format in html | json) gz=$(gzip -6 -c "$out" | wc -c) ;; esac
      name=$([ "$n" -eq 0 ] && echo new || echo old)
      printf '%-7s %-6s %10s %10s %7s %12d %12s %8.1f\n' "$name" "$format" "$t" "$e" \
        "$(awk -v e="$e" -v t="$t" 'BEGIN { printf "%.2f", (t > 0 ? e / t : 0) }')" \
        "$(stat -c %s "$out")" "$gz" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
      n=$((n + 1))
    done
    unset text_times ed_times
  done
}

echo "builds: new=$build${2:+ old=$2}; medians of $pairs pairs"
shape many --areas 1000 --records 1000000
run "$(realpath "$build/wickfold")" "$work/many" --new=7 --format=html --output="$work/new.html"
printf 'html new=7 (new build): %d bytes\n' "$(stat -c %s "$work/new.html")"
rm -rf "$work/many"
shape one --areas 1 --records 200000 --equal-names
