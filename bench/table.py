#!/usr/bin/env python3
"""Prints one Markdown table from Google Benchmark JSON files.

Every benchmark gets a row with its time; where the project sets a budget the row shows the
time as a share of it, and the start-up row shows lumicue against the bare Qt window measured
in the same run. Ratios travel better than absolute times on noisy machines.
"""
import json
import re
import sys

# (pattern on the benchmark name, budget in ms, what the budget stands for)
BUDGETS = [
    (r"^BM_Import", 200.0, "import of 100 000 lines < 200 ms"),
    (r"^BM_(DecideTick|Tick_)", 1.0, "one tick well under 1 ms"),
    (r"^BM_(InjectText|WindowSend|X11SendBeyondWaits)", 10.0, "send beyond its waits < 10 ms"),
    (r"^BM_LongLine", 2000.0, "a step on a 10-million-character line < 2 s"),
]
# Counters that only restate the run's size.
QUIET = {"items_per_second", "bytes_per_second", "iterations"}
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}


# Fields every Google Benchmark entry carries; the rest are the benchmark's own counters.
KNOWN_KEYS = {"family_index", "per_family_instance_index", "repetitions", "repetition_index",
              "threads", "iterations", "real_time", "cpu_time"}


def budget_for(name):
    for pattern, limit, text in BUDGETS:
        if re.search(pattern, name):
            return limit, text
    return None, ""


def main(paths):
    rows = []
    context = None
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        context = context or data.get("context", {})
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            rows.append((path.rsplit("/", 1)[-1].removesuffix(".json"), b))

    print("| program | benchmark | time | budget | share of budget / ratio | counters |")
    print("|---|---|---|---|---|---|")
    for program, b in rows:
        name = b["name"] + (f" ({b['label']})" if b.get("label") else "")
        if b.get("error_occurred"):
            print(f"| {program} | {name} | error: {b.get('error_message', '')} | | | |")
            continue
        ms = b["real_time"] * TO_MS[b.get("time_unit", "ns")]
        time_text = (f"{ms * 1000:.1f} µs" if ms < 0.1 else
                     f"{ms:.3f} ms" if ms < 10 else f"{ms:.1f} ms")
        if "time_ratio" in b:
            print(f"| {program} | start-up to first paint | {b['lumicue_ms']:.0f} ms "
                  f"(bare Qt {b['bare_ms']:.0f} ms) | within 1.5 × | "
                  f"{b['time_ratio']:.2f} × | |")
            if "time_ratio_text_floor" in b:
                print(f"| {program} | start-up, against a bare window drawing one Japanese "
                      f"caption | {b['lumicue_ms']:.0f} ms (that floor {b['text_floor_ms']:.0f} ms)"
                      f" | | {b['time_ratio_text_floor']:.2f} × | |")
            print(f"| {program} | resident memory at first paint | "
                  f"{b['lumicue_rss_MB']:.1f} MB (bare Qt {b['bare_rss_MB']:.1f} MB) | "
                  f"within 1.5 × | {b['rss_ratio']:.2f} × | |")
            continue
        limit, text = budget_for(b["name"])
        share = f"{ms / limit:.1%}" if limit else ""
        counters = ", ".join(f"{k}={v:.4g}" for k, v in b.items()
                             if k not in KNOWN_KEYS and k not in QUIET
                             and isinstance(v, (int, float)) and not isinstance(v, bool))
        print(f"| {program} | {name} | {time_text} | {text} | {share} | {counters} |")
    if context:
        print()
        load = ", ".join(f"{x:.1f}" for x in context.get("load_avg", []))
        print(f"Machine: {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz, load average {load}; "
              f"{context.get('date', '')}")


if __name__ == "__main__":
    main(sys.argv[1:])
