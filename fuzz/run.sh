#!/usr/bin/env bash
# Runs every fuzzer in a build for a while, each from its committed seeds.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# New inputs go to a scratch corpus under BUILD_DIR, never back into the repo; a crash leaves
# its input in BUILD_DIR/fuzz-findings and makes the script fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for d in "$here"/corpus/*/; do targets+=("$(basename "$d")"); done
fi
mkdir -p "$build/fuzz-findings"
status=0
for t in "${targets[@]}"; do
    work="$build/fuzz-corpus/$t"
    mkdir -p "$work"
    echo "== $t (${seconds}s)"
    if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$t-" \
        "$work" "$here/corpus/$t" >"$build/fuzz-findings/$t.log" 2>&1; then
        tail -n 40 "$build/fuzz-findings/$t.log"
        status=1
    fi
    grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added' \
        "$build/fuzz-findings/$t.log" | sed 's/^/   /' || true
done
exit $status
