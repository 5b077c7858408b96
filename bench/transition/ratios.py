#!/usr/bin/env python3
"""Transition frames against their pixman anchors from one bench_transition
run (see TransitionBench.cpp for the command line).

Each line: our median frame time, and for the cross-fade and the masked
transitions the anchor's time over ours (1.2 means ours takes 1/1.2 of
pixman's time). The noise fade and the ripple do more than a blend (the
noise, the block moves), so they have no anchor of their own.
"""
import json
import sys

SOLID = "BM_PixmanSolidOver"
MASKED = "BM_PixmanMaskedOver"
ANCHOR = {
    "BM_Cross": SOLID,
    "BM_ImageCross": MASKED,
    "BM_ImageCrossDirection/0": MASKED,
    "BM_ImageCrossDirection/1": MASKED,
    "BM_ImageBlind/0": MASKED,
    "BM_ImageBlind/1": MASKED,
    "BM_Circle/0": MASKED,
    "BM_Circle/1": MASKED,
}


def main(path):
    runs = json.load(open(path))["benchmarks"]
    times = {}
    for b in runs:
        if b.get("run_type") == "aggregate":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
    median = {k: sorted(v)[len(v) // 2] for k, v in times.items()}
    for name, t in median.items():
        if name.startswith("BM_Pixman"):
            continue
        line = f"{name:28s} {t / 1e6:6.3f} ms"
        anchor = ANCHOR.get(name)
        if anchor in median:
            line += f"   {median[anchor] / t:5.2f}x {anchor} ({median[anchor] / 1e6:.3f} ms)"
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
