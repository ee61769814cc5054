#!/usr/bin/env bash
# The md5 and size of every list a build makes from the bundled demo BBS
# (each edition, the whole list and a list of new files) and from the large
# BBSes bench/big_bbs.sh generates, one line each, so that two builds can be
# compared: a change meant to leave the output alone must leave these alone.
#
#   tools/list_digests.sh [build-folder]      (default: build)
#
# The lists of new files cover 30 days (none of the demo's files) and 12000
# days (some of them).
# The lists carry the day of the run, so compare digests made on one day.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target wickfold make_demo_bbs -j4 >/dev/null
wickfold=$(realpath "$build/wickfold")
generator=$(realpath "$build/make_demo_bbs")
work=$(mktemp -d "${TMPDIR:-/tmp}/wickfold-digests-XXXXXX")
trap 'rm -rf "$work"' EXIT

# digest LABEL FILE
digest() { printf '%-28s %s %10d\n' "$1" "$(md5sum <"$2" | cut -d' ' -f1)" "$(stat -c %s "$2")"; }
# run ROOT [options]: Wickfold in ROOT; its exit code is part of the record.
run() {
  local root=$1
  shift
  local rc=0
  (cd "$root" && WICKFOLD_DRIVE_C="$root" "$wickfold" --no-archive "$@" >/dev/null 2>&1) ||
    rc=$?
  [ "$rc" -eq 0 ] || echo "exit $rc: $*"
}

demo="$work/demo"
"$generator" "$demo" >/dev/null
run "$demo"
digest "demo list" "$demo/SL/ALLFILES.TXT"
for format in text utf8 html json; do
  run "$demo" --format=$format --output="$work/demo.$format"
  digest "demo $format" "$work/demo.$format"
  for days in 30 12000; do
    run "$demo" --format=$format --new="$days" --output="$work/demo-new.$format"
    digest "demo $format new=$days" "$work/demo-new.$format"
  done
done

# The shapes of bench/big_bbs.sh.
big() {
  local label=$1 areas=$2 records=$3
  shift 3
  rm -rf "$work/big"
  "$generator" --areas "$areas" --records "$records" "$@" "$work/big" >/dev/null
  run "$work/big"
  digest "$label" "$work/big/SL/ALLFILES.TXT"
}
big "many 1000x1000" 1000 1000000
for order in N D T; do
  big "one $order" 1 200000 --equal-names --sort "$order"
  big "one $order rev" 1 200000 --equal-names --sort "$order" --reverse
done
big "many 1000x100" 1000 100000
for format in utf8 html json; do
  run "$work/big" --format=$format --output="$work/big.$format"
  digest "many 1000x100 $format" "$work/big.$format"
done
big "one N 20000" 1 20000 --equal-names
