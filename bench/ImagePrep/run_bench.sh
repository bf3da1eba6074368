#!/bin/sh
# Image preparation beside vipsthumbnail, as whole processes, on a 12 MP and
# a 48 MP camera-like JPEG: wall time (median of RUNS) and peak memory.
# Ours makes both outputs (2560 px at q88 and 480 px at q75) in one process;
# vipsthumbnail needs one process per output, so its figures are the sum of
# the two times and the larger of the two peaks.
#
#   bench/ImagePrep/run_bench.sh [BUILD_DIR] [RUNS]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${2:-5}
bench=$build/bench/ImagePrep/bench_imageprep
[ -x "$bench" ] || { echo "build bench_imageprep first (missing $bench)" >&2; exit 1; }
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail not found (libvips-tools)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# run_measured OUT_PREFIX COMMAND...: writes wall ms and peak KB of one process.
if [ -x /usr/bin/time ]; then
    run_measured() {
        prefix=$1; shift
        start=$(date +%s%N)
        /usr/bin/time -v -o "$prefix.time" "$@" >/dev/null 2>"$prefix.err" || { cat "$prefix.err" >&2; exit 1; }
        end=$(date +%s%N)
        echo $(( (end - start) / 1000000 )) >"$prefix.ms"
        sed -n 's/.*Maximum resident set size (kbytes): //p' "$prefix.time" >"$prefix.kb"
    }
else
    # No GNU time: getrusage of the finished child, through Python.
    run_measured() {
        prefix=$1; shift
        python3 - "$prefix" "$@" <<'PY'
import resource, subprocess, sys, time
prefix, cmd = sys.argv[1], sys.argv[2:]
start = time.perf_counter()
subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
ms = int((time.perf_counter() - start) * 1000)
open(prefix + ".ms", "w").write(f"{ms}\n")
open(prefix + ".kb", "w").write(f"{resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}\n")
PY
    }
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-6s %-10s %10s %10s %9s\n' image tool "wall ms" "peak MB" ratio
for spec in 12MP:4000:3000 48MP:8000:6000; do
    name=${spec%%:*}; dims=${spec#*:}; w=${dims%%:*}; h=${dims#*:}
    src=$work/$name.jpg
    "$bench" make "$w" "$h" "$src"
    mkdir -p "$work/ours" "$work/vips"

    : >"$work/ours.all"; : >"$work/vips.all"; ours_kb=0; vips_kb=0
    # One untimed pass of each, so both start from a warm page cache.
    "$bench" prepare "$src" "$work/ours" >/dev/null
    vipsthumbnail "$src" -s 2560 -o "$work/vips/full.jpg[Q=88,strip]"
    i=0
    while [ $i -lt "$runs" ]; do
        run_measured "$work/o" "$bench" prepare "$src" "$work/ours"
        cat "$work/o.ms" >>"$work/ours.all"
        kb=$(cat "$work/o.kb"); [ "$kb" -gt "$ours_kb" ] && ours_kb=$kb

        run_measured "$work/v1" vipsthumbnail "$src" -s 2560 -o "$work/vips/full.jpg[Q=88,strip]"
        run_measured "$work/v2" vipsthumbnail "$src" -s 480 -o "$work/vips/thumb.jpg[Q=75,strip]"
        echo $(( $(cat "$work/v1.ms") + $(cat "$work/v2.ms") )) >>"$work/vips.all"
        for f in v1 v2; do kb=$(cat "$work/$f.kb"); [ "$kb" -gt "$vips_kb" ] && vips_kb=$kb; done
        i=$((i + 1))
    done
    ours_ms=$(median <"$work/ours.all"); vips_ms=$(median <"$work/vips.all")
    ratio=$(awk -v a="$ours_ms" -v b="$vips_ms" 'BEGIN { printf "%.2f", a / b }')
    printf '%-6s %-10s %10s %10s %9s\n' "$name" brelic "$ours_ms" "$(awk -v k="$ours_kb" 'BEGIN { printf "%.1f", k / 1024 }')" "$ratio"
    printf '%-6s %-10s %10s %10s %9s\n' "$name" vips "$vips_ms" "$(awk -v k="$vips_kb" 'BEGIN { printf "%.1f", k / 1024 }')" ""
    echo "       outputs: $("$bench" prepare "$src" "$work/ours")"
done
echo "targets: ratio under 1 at 12MP; brelic peak under 150 MB at 48MP (runs: $runs, median wall)"
