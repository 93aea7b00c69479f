#!/usr/bin/python3
"""The quality of the --quality preset over threads, ranks, budget and seed, scored independently.

usage: quality_grid.py --build BUILD_DIR [--ppi PPI_DIR] [--scorer SCRIPT] --out OUTDIR [--pairs P,...]
                       [--layouts L,...] [--budgets S,...] [--seeds N,...] [--cores N] [--table]

Runs `zelka -m S3 -p 50 -n 100000000 -f 0 --quality --time-limit S -t T --seed N` (and, for a
layout RxT with R > 1, the same through `mpirun -np R zelka-mpi`) for every pair, layout, budget
and seed, then scores each final alignment independently: S3, node correctness (NC) and, on
known-answer pairs, node correctness up to topological twins, and counts G's interactions it
loses. A budget S/K is a run of S seconds with checkpoints every 5 s (or K/3), stopped by SIGTERM after K
seconds and resumed from its last checkpoint (--resume) for the rest of its budget.

The networks (YeastNet.txt, HumanNet.txt) come from --ppi, else from the folder named by
ZELKA_PPI_DIR, else from ../shared/data/ppi beside the checkout. The scorer is the script named by
--scorer, else by ZELKA_SCORER, else ../shared/tools/score_alignment.py beside the checkout when
present (`SCRIPT G H ALIGNMENT --json`, printing S3, NC and NC_twins); without one, or with
`--scorer zelka-eval`, BUILD_DIR's zelka-eval scores S3 and NC (no NC up to twins). It prints one row per run, then the table: per pair, layout
and budget the median over the seeds with the spread (lowest-highest).

Pairs: `human` is YeastNet -> HumanNet; `knownP` is yeast onto yeast plus P% random interactions
(bench/search/known_pair.py, seed 1; the truth is the identity). Layouts are RxT (ranks x threads;
a bare T means 1xT). Runs whose cores together fit in --cores (default: all) run side by side, so
single-thread runs share the machine and a 15-thread run has it alone. Every run's files stay in
OUTDIR and its scores are appended to OUTDIR/results.tsv; a run already there is not repeated,
so a long grid can be split over several calls, and --table prints the table of what is there.
"""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SHARED = os.path.join(os.path.dirname(ROOT), "shared")
FIELDS = ["pair", "layout", "budget", "seed", "S3", "NC", "NC_twins", "lost", "load", "seconds"]


def layout_of(text):
    ranks, _, threads = text.rpartition("x")
    return int(ranks or 1), int(threads)


def make_pairs(names, ppi, out):
    """The networks of each pair as (G, H) paths, made in out when needed."""
    pairs = {}
    yeast = os.path.join(out, "yeast.txt")
    human = os.path.join(out, "human.txt")
    for src, dst in ((os.path.join(ppi, "YeastNet.txt"), yeast), (os.path.join(ppi, "HumanNet.txt"), human)):
        if not os.path.exists(dst):
            with open(src) as f, open(dst, "w") as g:
                next(f)  # the header line
                g.writelines(f)
    for name in names:
        if name == "human":
            pairs[name] = (yeast, human)
        elif name.startswith("known"):
            g = os.path.join(out, f"{name}_g.txt")
            h = os.path.join(out, f"{name}_h.txt")
            if not (os.path.exists(g) and os.path.exists(h)):
                subprocess.run([sys.executable, os.path.join(ROOT, "bench/search/known_pair.py"),
                                os.path.join(ppi, "YeastNet.txt"), name[5:], "1", g, h],
                               check=True, stdout=subprocess.DEVNULL)
            pairs[name] = (g, h)
        else:
            sys.exit(f"quality_grid.py: unknown pair {name}")
    return pairs


def budget_of(text):
    """A budget "S" (seconds), or "S/K": a run of S seconds stopped by SIGTERM after K seconds and
    resumed from its last checkpoint (--resume) for the rest of its budget."""
    total, _, stop = str(text).partition("/")
    return int(total), int(stop) if stop else None


def run_name(out, pair, layout, budget, seed):
    total, stop = budget_of(budget)
    stopped = "" if stop is None else f"_stopped{stop}s"
    return os.path.join(out, f"{pair}_{layout}_{total}s{stopped}_seed{seed}")


def command(build, g, h, name, layout, budget, seed):
    ranks, threads = layout_of(layout)
    total, stop = budget_of(budget)
    options = ["-G", g, "-H", h, "-o", name, "-m", "S3", "-p", "50", "-n", "100000000", "-f", "0",
               "-t", str(threads), "--seed", str(seed), "--no-progress", "--quality",
               "--time-limit", str(total), "--history", name + ".tsv"]
    if ranks == 1:
        run = [os.path.join(build, "zelka")] + options
    else:
        run = ["mpirun", "--allow-run-as-root", "--oversubscribe", "--bind-to", "none", "-np", str(ranks),
               os.path.join(build, "zelka-mpi")] + options
    if stop is None:
        return run
    every = max(1, min(5, stop // 3))
    first = ["timeout", "--preserve-status", "-s", "TERM", str(stop)] + run + ["--checkpoint", str(every)]
    again = run + ["--resume", name + "_checkpoint_state.txt"]
    return ["bash", "-c", " ".join(shlex.quote(w) for w in first) + " && " +
            " ".join(shlex.quote(w) for w in again)]


def default_scorer():
    """The scorer script from the environment or beside the checkout, else zelka-eval."""
    if os.environ.get("ZELKA_SCORER"):
        return os.environ["ZELKA_SCORER"]
    script = os.path.join(SHARED, "tools", "score_alignment.py")
    return script if os.path.exists(script) else "zelka-eval"


def score(scorer, build, g, h, alignment, known):
    if scorer == "zelka-eval":
        out = subprocess.run([os.path.join(build, "zelka-eval"), "-G", g, "-H", h, "-A", alignment, "--json"],
                             check=True, capture_output=True, text=True).stdout
        d = json.loads(out)
        return d["S3"], d["node_correctness"] if known else None, None, d["source_edges"] - d["conserved_edges"]
    out = subprocess.run([sys.executable, scorer, g, h, alignment, "--json"], check=True,
                         capture_output=True, text=True).stdout
    d = json.loads(out)
    return d["S3"], d["NC"] if known else None, d.get("NC_twins") if known else None, d["G_edges"] - d["conserved"]


def read_results(path):
    rows = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                if line.startswith("pair\t"):
                    continue
                rows.append(dict(zip(FIELDS, line.rstrip("\n").split("\t"))))
    return rows


def fmt(v):
    return "" if v is None else f"{v:.4f}"


def run_grid(args, pairs, results):
    done = {(r["pair"], r["layout"], r["budget"], r["seed"]) for r in read_results(results)}
    jobs = []
    for budget in args.budgets:
        for pair in args.pairs:
            for layout in args.layouts:
                for seed in args.seeds:
                    key = (pair, layout, str(budget), str(seed))
                    if key not in done:
                        jobs.append(key)
    running = []  # (process, key, cores, started, load, log)
    if not os.path.exists(results):
        with open(results, "w") as f:
            f.write("\t".join(FIELDS) + "\n")

    def finish(entry):
        proc, key, _, started, load, log = entry
        log.close()
        pair, layout, budget, seed = key
        name = run_name(args.out, pair, layout, budget, seed)
        g, h = pairs[pair]
        if proc.returncode != 0:
            print(f"{pair} {layout} {budget}s seed {seed}: exit status {proc.returncode} (see {name}.log)")
            return
        s3, nc, twins, lost = score(args.scorer, args.build, g, h, name + "_final_alignment.txt",
                                    pair.startswith("known"))
        elapsed = time.time() - started
        row = [pair, layout, budget, seed, fmt(s3), fmt(nc), fmt(twins), str(lost), load, f"{elapsed:.0f}"]
        with open(results, "a") as f:
            f.write("\t".join(row) + "\n")
        print(f"{pair:8} {layout:5} {budget:>5}s seed {seed}  S3 {fmt(s3)}  NC {fmt(nc)}  NC twins {fmt(twins)}"
              f"  lost {lost}  load {load}  {elapsed:.0f}s", flush=True)

    while jobs or running:
        for entry in list(running):
            if entry[0].poll() is not None:
                running.remove(entry)
                finish(entry)
        used = sum(e[2] for e in running)
        started_one = False
        for key in list(jobs):
            ranks, threads = layout_of(key[1])
            cores = ranks * threads
            if used + cores <= args.cores or not running:
                jobs.remove(key)
                pair, layout, budget, seed = key
                name = run_name(args.out, pair, layout, budget, seed)
                g, h = pairs[pair]
                load = open("/proc/loadavg").read().split()[0]
                log = open(name + ".log", "w")
                proc = subprocess.Popen(command(args.build, g, h, name, layout, budget, seed), stdout=log,
                                        stderr=subprocess.STDOUT, cwd=args.out)
                running.append((proc, key, cores, time.time(), load, log))
                used += cores
                started_one = True
        if not started_one:
            time.sleep(0.5)


def table(results, pairs_order):
    rows = read_results(results)
    groups = {}
    for r in rows:
        groups.setdefault((r["pair"], r["layout"], r["budget"]), []).append(r)

    def summary(values):
        values = [float(v) for v in values if v]
        if not values:
            return ""
        return f"{statistics.median(values):.3f} ({min(values):.3f}-{max(values):.3f})"

    def lost_summary(values):
        values = sorted(int(v) for v in values if v)
        return "" if not values else f"{int(statistics.median(values))} ({values[0]}-{values[-1]})"

    def order(key):
        pair, layout, budget = key
        ranks, threads = layout_of(layout)
        rank = pairs_order.index(pair) if pair in pairs_order else len(pairs_order)
        total, stop = budget_of(budget)
        return (rank, pair, ranks > 1, threads, ranks, total, -1 if stop is None else stop)

    print("| pair | ranks x threads | seconds | seeds | S3 median (spread) | NC | NC up to twins | lost | load |")
    print("|---|---|---|---|---|---|---|---|---|")
    for key in sorted(groups, key=order):
        g = groups[key]
        loads = sorted(float(r["load"]) for r in g)
        print(f"| {key[0]} | {key[1]} | {key[2]} | {len(g)} | {summary(r['S3'] for r in g)} | "
              f"{summary(r['NC'] for r in g)} | {summary(r['NC_twins'] for r in g)} | "
              f"{lost_summary(r.get('lost', '') for r in g)} | {loads[0]:.0f}-{loads[-1]:.0f} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--ppi", default=os.environ.get("ZELKA_PPI_DIR") or os.path.join(SHARED, "data", "ppi"))
    parser.add_argument("--scorer", default=default_scorer())
    parser.add_argument("--out", required=True)
    parser.add_argument("--pairs", default="known10,human")
    parser.add_argument("--layouts", default="1,15")
    parser.add_argument("--budgets", default="60,300")
    parser.add_argument("--seeds", default="1,2,3")
    parser.add_argument("--cores", type=int, default=os.cpu_count())
    parser.add_argument("--table", action="store_true", help="print the table of OUTDIR's results only")
    args = parser.parse_args()
    args.pairs = args.pairs.split(",")
    args.layouts = args.layouts.split(",")
    args.budgets = args.budgets.split(",")
    args.seeds = [int(s) for s in args.seeds.split(",")]
    args.build = os.path.abspath(args.build)
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)
    results = os.path.join(args.out, "results.tsv")
    if not args.table:
        if not os.path.isfile(os.path.join(args.ppi, "YeastNet.txt")):
            sys.exit(f"quality_grid.py: no YeastNet.txt in {args.ppi}; name the folder of the networks with --ppi "
                     "or ZELKA_PPI_DIR")
        pairs = make_pairs(args.pairs, os.path.abspath(args.ppi), args.out)
        run_grid(args, pairs, results)
    table(results, args.pairs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
