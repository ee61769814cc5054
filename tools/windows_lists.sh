#!/usr/bin/env bash
# Runs the Windows build (under Wine) and the Linux build on the demo BBS for
# every sort order and direction, and checks that each pair of lists (and of
# standard outputs) is the same byte for byte.
#
#   tools/windows_lists.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
#
# Needs WINEPREFIX set to a prefix made for the run.
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$linux/make_demo_bbs" "$work/bbs" >/dev/null
failed=0
for sort in Name Date Times; do
  for reverse in No Yes; do
    for host in linux windows; do
      rm -rf "$work/$host"
      cp -r "$work/bbs" "$work/$host"
      # Lines 5 (sort type) and 6 (reverse) of the settings.
      sed -i "5s/.*/$sort\r/;6s/.*/$reverse\r/" "$work/$host/WICKFOLD.CFG"
    done
    (cd "$work/linux" && WICKFOLD_DRIVE_C="$work/linux" "$linux/wickfold" >"$work/linux.out")
    (cd "$work/windows" && WICKFOLD_DRIVE_C="Z:$work/windows" WINEDEBUG=-all \
       wine "$windows/wickfold.exe" >"$work/windows.out")
    if cmp -s "$work/linux/SL/ALLFILES.TXT" "$work/windows/SL/ALLFILES.TXT" &&
       cmp -s "$work/linux.out" "$work/windows.out"; then
      echo "sort $sort, reverse $reverse: the same ($(wc -c <"$work/linux/SL/ALLFILES.TXT") bytes)"
    else
      echo "sort $sort, reverse $reverse: the Windows list differs" >&2
      cmp "$work/linux/SL/ALLFILES.TXT" "$work/windows/SL/ALLFILES.TXT" >&2 || true
      failed=1
    fi
  done
done
exit $failed
