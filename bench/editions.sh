#!/usr/bin/env bash
# What each edition of the list weighs and costs on the large benchmark BBS
# (1,000 areas, 1,000,000 file records), side by side in one run.
#
#   bench/editions.sh [build-folder]      (default: build; not part of CI)
#
# For each edition: its size in bytes (and gzip -6 for the web page and the
# JSON document, as a web server would send them), the best of three run
# times with the ratio to the text edition's, and the peak memory. Last, a
# list of the week's new files as a web page.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target wickfold make_demo_bbs >/dev/null
wickfold=$(realpath "$build/wickfold")
generator=$(realpath "$build/make_demo_bbs")
work=$(mktemp -d "${TMPDIR:-/tmp}/wickfold-editions-XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/many"
"$generator" --areas 1000 --records 1000000 "$root" >/dev/null
find "$root" -name '*.SL2' -exec cat {} + >/dev/null  # into the page cache

now() { date +%s%N; }
run() { (cd "$root" && WICKFOLD_DRIVE_C="$root" "$wickfold" --no-archive "$@" >/dev/null 2>&1); }
best_ms() {
  local best=''
  for _ in 1 2 3; do
    local t0 t1 ms
    t0=$(now)
    run "$@"
    t1=$(now)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

printf '%-10s %12s %12s %8s %7s %12s\n' edition bytes gzip_bytes ms ratio peak_RSS_MB
text_ms=''
for format in text utf8 html json; do
  out="$work/list.$format"
  ms=$(best_ms --format=$format --output="$out")
  [ -n "$text_ms" ] || text_ms=$ms
  peak_kb=$(cd "$root" && WICKFOLD_DRIVE_C="$root" /usr/bin/time -f %M "$wickfold" --no-archive \
    --format=$format --output="$out" 2>&1 >/dev/null | tail -1)
  gz=-
  case $format in html | json) gz=$(gzip -6 -c "$out" | wc -c) ;; esac
  printf '%-10s %12d %12s %8d %7s %12.1f\n' "$format" "$(stat -c %s "$out")" "$gz" "$ms" \
    "$(awk -v p="$ms" -v t="$text_ms" 'BEGIN { printf "%.2f", (t > 0 ? p / t : 0) }')" \
    "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
done
run --new=7 --format=html --output="$work/new.html"
printf '%-10s %12d\n' "html new=7" "$(stat -c %s "$work/new.html")"
