#!/usr/bin/python3
"""zelka-multi at scale: ten synthetic networks of 2,000 to 10,000 proteins (the H networks of
bench_write_pair at ten scales), a --quality run of SECONDS at THREADS threads, per seed its peak
memory (/usr/bin/time) and its history's mean pairwise S3 at the start of the multiple polish and
at its end.

usage: scale.py --build BUILD_DIR --out OUTDIR [--seeds 1,2,3] [--seconds 300] [--threads 15]

Run it through quiet-run: it takes len(seeds) x SECONDS.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys


def networks(build, out):
    paths = []
    for k in range(10):
        size = 2000 + k * 8000 // 9
        path = os.path.join(out, f"net_{size}.txt")
        if not os.path.exists(path):
            subprocess.run([os.path.join(build, "bench", "bench_write_pair"), str(size / 9000.0),
                            os.path.join(out, "unused_g.txt"), path], check=True, stdout=subprocess.DEVNULL)
        paths.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--seeds", default="1,2,3")
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--threads", type=int, default=15)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    build = os.path.abspath(args.build)
    paths = networks(build, args.out)
    peaks, firsts, lasts = [], [], []
    for seed in [int(s) for s in args.seeds.split(",")]:
        prefix = os.path.join(args.out, f"scale_{seed}")
        done = subprocess.run(["/usr/bin/time", "-v", os.path.join(build, "zelka-multi"), "-o", prefix, "--quality",
                               "--time-limit", str(args.seconds), "-t", str(args.threads), "--seed", str(seed),
                               "--no-progress", "--history", prefix + ".tsv", *paths],
                              check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1)) / 1024.0
        rows = [line.split("\t") for line in open(prefix + ".tsv").read().splitlines()[1:]]
        polish = [r for r in rows if r[8] == "polish"]
        s3 = [float(r[6]) for r in polish]
        rising = sum(b > a for a, b in zip(s3, s3[1:]))
        print(f"seed {seed}: peak memory {peak:.0f} MB; mean pairwise S3 {float(rows[0][6]):.4f} at the start, "
              f"{s3[0]:.4f} at the first polish row ({polish[0][1]} s), {s3[-1]:.4f} at the end ({polish[-1][1]} s); "
              f"{rising} of {len(s3) - 1} rows rise, none falls: {all(b >= a for a, b in zip(s3, s3[1:]))}",
              flush=True)
        peaks.append(peak)
        firsts.append(s3[0])
        lasts.append(s3[-1])
    print(f"\npeak memory median {statistics.median(peaks):.0f} MB (max {max(peaks):.0f}); mean pairwise S3 from "
          f"{statistics.median(firsts):.4f} to {statistics.median(lasts):.4f} (medians)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
