#!/usr/bin/python3
"""zelka-multi on four networks whose best multiple alignment is known: yeast and three noisy
copies with 5%, 10% and 15% more random interactions (bench/search/known_pair.py, seeds 1, 2, 3;
names kept, so the truth puts every protein's four copies in one slot), against pairwise zelka
on each of the six pairs.

usage: known_answer.py --build BUILD_DIR --out OUTDIR [--ppi PPI_DIR] [--seeds 1,2,3]
                       [--seconds 300] [--threads 15] [--scorer SCORER] [--part all|multi|pairwise]

For each seed: `zelka-multi --quality --time-limit SECONDS -t THREADS --seed N --pairs` on the four,
each induced pair scored by the scorer (node correctness up to topological twins), and for every
pair `zelka -m S3 --quality --time-limit SECONDS/6 -t THREADS --seed N` (the machine's share of
one pair when six share it), scored the same way. Prints per pair the median over the seeds of both
node correctnesses up to twins, and the multiple alignment's mean pairwise S3 against the truth's
(zelka-eval --multi of the true alignment). Run it through quiet-run: it takes
len(seeds) x 2 x SECONDS.

A run whose result files are already in OUTDIR is not made again but scored from them, so the
measurement can be split: `--part multi` makes the zelka-multi runs only, `--part pairwise` the
pairwise runs only (each len(seeds) x SECONDS), and a last call with the default `--part all`
finds both and prints the table.

PPI_DIR defaults to ZELKA_PPI_DIR or ../shared/data/ppi beside the checkout; the scorer to
ZELKA_SCORER or ../shared/tools/score_alignment.py beside the checkout.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SHARED = os.path.join(os.path.dirname(ROOT), "shared")


def networks(ppi, out):
    """yeast.txt and the three copies, made in out when needed."""
    yeast = os.path.join(out, "yeast.txt")
    paths = [yeast]
    for percent, seed in (("5", 1), ("10", 2), ("15", 3)):
        h = os.path.join(out, f"yeast_plus{percent}.txt")
        if not os.path.exists(h):
            subprocess.run([sys.executable, os.path.join(ROOT, "bench/search/known_pair.py"),
                            os.path.join(ppi, "YeastNet.txt"), percent, str(seed), yeast, h],
                           check=True, stdout=subprocess.DEVNULL)
        paths.append(h)
    return paths


def truth_file(paths, out):
    """The true multiple alignment: every protein of yeast in one slot with its copies."""
    names = []
    seen = set()
    with open(paths[0]) as f:
        for line in f:
            for name in line.split()[:2]:
                if name not in seen:
                    seen.add(name)
                    names.append(name)
    path = os.path.join(out, "truth.tsv")
    with open(path, "w") as f:
        f.write("\t".join(os.path.basename(p) for p in paths) + "\n")
        f.writelines("\t".join([n] * len(paths)) + "\n" for n in names)
    return path


def keys(text):
    return dict(line.split(" ", 1) for line in text.splitlines() if " " in line)


def score(scorer, g, h, alignment):
    out = subprocess.run([sys.executable, scorer, g, h, alignment, "--json"], check=True,
                         capture_output=True, text=True).stdout
    d = json.loads(out)
    return d["S3"], d["NC_twins"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--ppi", default=os.environ.get("ZELKA_PPI_DIR", os.path.join(SHARED, "data", "ppi")))
    parser.add_argument("--seeds", default="1,2,3")
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--threads", type=int, default=15)
    parser.add_argument("--part", choices=("all", "multi", "pairwise"), default="all")
    parser.add_argument("--scorer", default=os.environ.get("ZELKA_SCORER",
                                                          os.path.join(SHARED, "tools", "score_alignment.py")))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    build = os.path.abspath(args.build)
    paths = networks(args.ppi, args.out)
    truth = truth_file(paths, args.out)
    evaluated = subprocess.run([os.path.join(build, "zelka-eval"), "--multi", truth, *paths], check=True,
                               capture_output=True, text=True).stdout
    truth_s3 = float(keys(evaluated)["mean_S3"])
    seeds = [int(s) for s in args.seeds.split(",")]
    pairs = [(i, j) for i in range(4) for j in range(i + 1, 4)]
    multi_twins = {p: [] for p in pairs}
    pair_twins = {p: [] for p in pairs}
    mean_s3 = []
    for seed in seeds:
        prefix = os.path.join(args.out, f"multi_{seed}")
        if args.part != "pairwise" and not os.path.exists(prefix + "_multi_stats.txt"):
            subprocess.run([os.path.join(build, "zelka-multi"), "-o", prefix, "--quality", "--time-limit",
                            str(args.seconds), "-t", str(args.threads), "--seed", str(seed), "--pairs",
                            "--no-progress", "--history", prefix + ".tsv", *paths], check=True,
                           stdout=subprocess.DEVNULL)
        for i, j in pairs:
            name = os.path.join(args.out, f"pair_{i + 1}_{j + 1}_{seed}")
            if args.part != "multi" and not os.path.exists(name + "_final_alignment.txt"):
                subprocess.run([os.path.join(build, "zelka"), "-G", paths[i], "-H", paths[j], "-o", name, "-m", "S3",
                                "-p", "50", "-n", "100000000", "-f", "0", "--quality", "--time-limit",
                                str(args.seconds / 6), "-t", str(args.threads), "--seed", str(seed),
                                "--no-progress"], check=True, stdout=subprocess.DEVNULL)
        if args.part != "all":
            continue
        stats = keys(open(prefix + "_multi_stats.txt").read())
        mean_s3.append(float(stats["mean_S3"]))
        for i, j in pairs:
            s3, twins = score(args.scorer, paths[i], paths[j], f"{prefix}_pair_{i + 1}_{j + 1}_alignment.txt")
            multi_twins[(i, j)].append(twins)
            name = os.path.join(args.out, f"pair_{i + 1}_{j + 1}_{seed}")
            s3, twins = score(args.scorer, paths[i], paths[j], name + "_final_alignment.txt")
            pair_twins[(i, j)].append(twins)
            print(f"seed {seed} pair {i + 1}-{j + 1}: multi NC up to twins {multi_twins[(i, j)][-1]:.4f}, "
                  f"pairwise {twins:.4f}", flush=True)
        print(f"seed {seed}: mean pairwise S3 {mean_s3[-1]:.4f} (truth {truth_s3:.4f})", flush=True)
    if args.part != "all":
        return 0
    print()
    print("| pair | NC up to twins, zelka-multi | NC up to twins, zelka on the pair (SECONDS / 6) |")
    print("|---|---|---|")
    names = [os.path.basename(p)[:-4] for p in paths]
    for p in pairs:
        print(f"| {names[p[0]]} - {names[p[1]]} | {statistics.median(multi_twins[p]):.4f} "
              f"({min(multi_twins[p]):.4f}-{max(multi_twins[p]):.4f}) | {statistics.median(pair_twins[p]):.4f} "
              f"({min(pair_twins[p]):.4f}-{max(pair_twins[p]):.4f}) |")
    median = statistics.median(mean_s3)
    print(f"\nmean pairwise S3: median {median:.4f} ({min(mean_s3):.4f}-{max(mean_s3):.4f}), truth {truth_s3:.4f}, "
          f"{100 * median / truth_s3:.2f}% of it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
