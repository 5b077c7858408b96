#!/usr/bin/env python3
"""Speed of our blits over their anchors from one bench_pixels or
bench_pixels_fills run.

    build/bench/bench_pixels --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true --benchmark_format=json > run.json
    bench/pixels/ratios.py run.json

Each line is anchor time / our time (medians when the run repeated), so
1.2 means ours takes 1/1.2 of the anchor's time.
"""
import json
import sys

PAIRS = [
    ("BM_InnerAlphaBlt/sprite/2", "BM_PixmanMaskedOver/sprite"),
    ("BM_InnerAlphaBlt/mixed/2", "BM_PixmanMaskedOver/mixed"),
    ("BM_InnerAlphaBlt/sprite/2", "BM_SdlAlphaBlit/sprite"),
    ("BM_InnerAlphaBlt/mixed/2", "BM_SdlAlphaBlit/mixed"),
    ("BM_BlendBlt/2", "BM_PixmanSolidOver"),
    ("BM_BlendBltInPlace/2", "BM_PixmanSolidOver"),
    ("BM_BlendBlt/2", "BM_SdlAlphaModBlit"),
    ("BM_ZoomAlphaBlt/1/512", "BM_PixmanBilinearOver/512"),
    ("BM_ZoomAlphaBlt/2/512", "BM_PixmanBilinearOver/512"),
    ("BM_ZoomAlphaBlt/1/600", "BM_PixmanBilinearOver/600"),
    ("BM_ZoomAlphaBlt/2/600", "BM_PixmanBilinearOver/600"),
    ("BM_ZoomAlphaBlt/1/768", "BM_PixmanBilinearOver/768"),
    ("BM_ZoomAlphaBlt/2/768", "BM_PixmanBilinearOver/768"),
    ("BM_ZoomAlphaBlt/1/1536", "BM_PixmanBilinearOver/1536"),
    ("BM_ZoomAlphaBlt/2/1536", "BM_PixmanBilinearOver/1536"),
    ("BM_ZoomAlphaBlt/1/2386", "BM_PixmanBilinearOver/2386"),
    ("BM_ZoomAlphaBlt/2/2386", "BM_PixmanBilinearOver/2386"),
    ("BM_ZoomBitBltAlpha/1/512", "BM_PixmanBilinearOver/512"),
    ("BM_ZoomBitBltAlpha/2/512", "BM_PixmanBilinearOver/512"),
    ("BM_ZoomBitBltAlpha/1/600", "BM_PixmanBilinearOver/600"),
    ("BM_ZoomBitBltAlpha/2/600", "BM_PixmanBilinearOver/600"),
    ("BM_ZoomBitBltAlpha/1/768", "BM_PixmanBilinearOver/768"),
    ("BM_ZoomBitBltAlpha/2/768", "BM_PixmanBilinearOver/768"),
    ("BM_ZoomBitBltAlpha/1/1536", "BM_PixmanBilinearOver/1536"),
    ("BM_ZoomBitBltAlpha/2/1536", "BM_PixmanBilinearOver/1536"),
    ("BM_ZoomBitBltAlpha/1/2386", "BM_PixmanBilinearOver/2386"),
    ("BM_ZoomBitBltAlpha/2/2386", "BM_PixmanBilinearOver/2386"),
    ("BM_MaskBlend/2", "BM_PixmanMaskedOver/mixed"),
    ("BM_Fill", "BM_Fill_Pixman"),
    ("BM_Tint", "BM_Tint_Pixman"),
    ("BM_SnowFlakes", "BM_SnowFlakes_Pixman"),
    ("BM_Leaves", "BM_Leaves_Pixman"),
]


def main(path):
    runs = json.load(open(path))["benchmarks"]
    times = {}
    for b in runs:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        times.setdefault(b["run_name"], []).append(b["cpu_time"] * scale)
    median = {k: sorted(v)[len(v) // 2] for k, v in times.items()}
    for ours, anchor in PAIRS:
        if ours in median and anchor in median:
            print(f"{ours:28s} vs {anchor:28s} {median[anchor] / median[ours]:5.2f}x"
                  f"  ({median[ours] / 1e3:7.0f} us vs {median[anchor] / 1e3:7.0f} us)")


if __name__ == "__main__":
    main(sys.argv[1])
