#!/usr/bin/env bash
# Builds and runs every benchmark, then prints one table.
# Usage: bench/run_all.sh [BUILD_DIR]   (default: build-bench, configured as Release)
# Needs an X server for the start-up and X11 benchmarks; starts Xvfb when DISPLAY is unset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
cd "$root"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
mapfile -t benches < <(ls bench/*_bench.cpp | xargs -n1 basename | sed 's/\.cpp$//')
# The X11 send benchmark delivers into the end-to-end tests' target program.
extra=()
if ninja -C "$build" -t targets all | grep '^tests/e2e/lumicue_e2e_target:' >/dev/null; then
    extra+=(lumicue_e2e_target)
fi
cmake --build "$build" --target lumicue "${benches[@]}" "${extra[@]}"

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

out="$build/bench-results"
mkdir -p "$out"
rm -f "$out"/*.json
for b in "${benches[@]}"; do
    echo "running $b ..." >&2
    if ! "$build/bench/$b" --benchmark_format=console --benchmark_out="$out/$b.json" \
        --benchmark_out_format=json >"$out/$b.txt" 2>&1; then
        echo "  $b failed; see $out/$b.txt" >&2
    fi
done

python3 "$root/bench/table.py" "$out"/*.json
