#!/bin/sh
# Image preparation beside libvips, as whole processes, on a 12 MP and a
# 48 MP camera-like JPEG and a 48 MP HEIC grid: wall time (median of RUNS)
# and peak memory. Ours makes both outputs (2560 px at q88 and 480 px at
# q75) in one process. Two anchors: vipsthumbnail, one process per output
# (the sum of the two times, the larger of the two peaks), and vips_anchor,
# libvips decoding once in one process and writing both.
#
#   bench/ImagePrep/run_bench.sh [BUILD_DIR] [RUNS]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${2:-5}
bench=$build/bench/ImagePrep/bench_imageprep
anchor=$build/bench/ImagePrep/vips_anchor
[ -x "$bench" ] || { echo "build bench_imageprep first (missing $bench)" >&2; exit 1; }
[ -x "$anchor" ] || echo "no vips_anchor (libvips-dev): the one-process anchor is left out" >&2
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
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-10s %-16s %10s %10s %12s\n' image tool "wall ms" "peak MB" "brelic/tool"
for spec in 12MP:4000:3000:jpg 48MP:8000:6000:jpg 48MP:8000:6000:heic; do
    name=${spec%%:*}; rest=${spec#*:}; w=${rest%%:*}; rest=${rest#*:}; h=${rest%%:*}; kind=${rest#*:}
    src=$work/$name.$kind
    if [ "$kind" = heic ]; then
        # A grid of 512-pixel tiles, as phone cameras store large photos.
        "$bench" make-heic "$w" "$h" 512 "$src"
    else
        "$bench" make "$w" "$h" "$src"
    fi
    label="$name $kind"
    mkdir -p "$work/ours" "$work/vips" "$work/one"

    : >"$work/ours.all"; : >"$work/vips.all"; : >"$work/one.all"; ours_kb=0; vips_kb=0; one_kb=0
    # One untimed pass of each, so all start from a warm page cache.
    "$bench" prepare "$src" "$work/ours" >/dev/null
    vipsthumbnail "$src" -s 2560 -o "$work/vips/full.jpg[Q=88,strip]"
    [ -x "$anchor" ] && "$anchor" "$src" "$work/one"
    i=0
    while [ $i -lt "$runs" ]; do
        run_measured "$work/o" "$bench" prepare "$src" "$work/ours"
        cat "$work/o.ms" >>"$work/ours.all"
        kb=$(cat "$work/o.kb"); [ "$kb" -gt "$ours_kb" ] && ours_kb=$kb

        run_measured "$work/v1" vipsthumbnail "$src" -s 2560 -o "$work/vips/full.jpg[Q=88,strip]"
        run_measured "$work/v2" vipsthumbnail "$src" -s 480 -o "$work/vips/thumb.jpg[Q=75,strip]"
        echo $(( $(cat "$work/v1.ms") + $(cat "$work/v2.ms") )) >>"$work/vips.all"
        for f in v1 v2; do kb=$(cat "$work/$f.kb"); [ "$kb" -gt "$vips_kb" ] && vips_kb=$kb; done

        if [ -x "$anchor" ]; then
            run_measured "$work/a" "$anchor" "$src" "$work/one"
            cat "$work/a.ms" >>"$work/one.all"
            kb=$(cat "$work/a.kb"); [ "$kb" -gt "$one_kb" ] && one_kb=$kb
        fi
        i=$((i + 1))
    done
    ours_ms=$(median <"$work/ours.all"); vips_ms=$(median <"$work/vips.all")
    printf '%-10s %-16s %10s %10s %12s\n' "$label" brelic "$ours_ms" "$(mb "$ours_kb")" ""
    printf '%-10s %-16s %10s %10s %12s\n' "$label" "vipsthumbnail x2" "$vips_ms" "$(mb "$vips_kb")" "$(ratio "$ours_ms" "$vips_ms")"
    if [ -x "$anchor" ]; then
        one_ms=$(median <"$work/one.all")
        printf '%-10s %-16s %10s %10s %12s\n' "$label" "libvips, 1 proc" "$one_ms" "$(mb "$one_kb")" "$(ratio "$ours_ms" "$one_ms")"
    fi
    echo "           outputs: $("$bench" prepare "$src" "$work/ours")"
done
echo "targets: ratio under 1 at 12MP; brelic peak under 150 MB at 48MP (runs: $runs, median wall)"
