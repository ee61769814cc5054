#!/usr/bin/env bash
# Every speed figure Wickfold is held to, in one run: the editions beside the
# text list (bench/editions.sh), then the large BBSes against the I/O floor,
# the area lists, the sort and peak memory (bench/big_bbs.sh).
#
#   bench/speed_table.sh [build-folder [older-build-folder]]   (not part of CI)
#
# With a second build (say, one of an older commit) every case runs both in
# turn, so their figures compare as measured side by side. PAIRS and
# AREA_LIST_PAIRS are passed on. Takes about 10 minutes; run it on a quiet
# machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
echo "== editions beside the text list"
bench/editions.sh "$build" ${2:+"$2"}
echo
echo "== large BBSes, area lists, the sort, peak memory"
bench/big_bbs.sh "$build" ${2:+"$2"}
