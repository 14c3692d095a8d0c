#!/usr/bin/env python3
"""Reads the JSON of zufft_bench (--benchmark_format=json) and prints a table:
per case and N, ZUFFT's processor time and its ratio to each peer's (above
1: ZUFFT is slower). Processor time, not wall time, so that a busy machine
disturbs the ratios less. With repetitions, only the medians are used."""
import json
import sys


def main():
    data = json.load(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
    times = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        lib, rest = b.get("run_name", b["name"]).split("/", 1)
        case, n = rest.rsplit("/", 1)
        times[(case, int(n), lib)] = b["cpu_time"]  # ns of processor time
    cases = sorted({(c, n) for c, n, _ in times}, key=lambda k: (k[0], k[1]))
    print("| case | N | ZUFFT ns | FFTW ns | KissFFT ns | ZUFFT/FFTW | ZUFFT/KissFFT |")
    print("|---|---|---|---|---|---|---|")
    for case, n in cases:
        z = times.get((case, n, "zufft"))
        f = times.get((case, n, "fftw"))
        k = times.get((case, n, "kiss"))
        cell = lambda v: f"{v:.0f}" if v else "-"
        ratio = lambda a, b: f"{a / b:.2f}" if a and b else "-"
        print(f"| {case} | {n} | {cell(z)} | {cell(f)} | {cell(k)} | {ratio(z, f)} | {ratio(z, k)} |")


if __name__ == "__main__":
    main()
