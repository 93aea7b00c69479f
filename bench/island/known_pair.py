#!/usr/bin/python3
"""Writes a known-answer network pair from one edge list: G is the network itself (its header
line, if any, dropped), H is G plus a share of random extra interactions between G's proteins, with
the names kept, so the true alignment is the identity by name and zelka's node_correctness measures
how much of it a run found.

usage: bench/island/known_pair.py NETWORK G_OUT H_OUT [SHARE [SEED]]   (SHARE 0.10, SEED 7)
"""
import random
import sys


def main():
    if len(sys.argv) not in (4, 5, 6):
        sys.exit(__doc__)
    source, g_out, h_out = sys.argv[1:4]
    share = float(sys.argv[4]) if len(sys.argv) > 4 else 0.10
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 7
    edges = []
    seen = set()
    with open(source) as f:
        for number, line in enumerate(f):
            words = line.rstrip("\n").split("\t")
            if number == 0 and words == ["Node1", "Node2"]:
                continue  # the header of the PPI files
            a, b = words[0], words[1]
            key = (min(a, b), max(a, b))
            if a == b or key in seen:
                continue
            seen.add(key)
            edges.append((a, b))
    names = sorted({n for e in edges for n in e})
    rng = random.Random(seed)
    extra = []
    wanted = round(share * len(edges))
    while len(extra) < wanted:
        a, b = rng.sample(names, 2)
        key = (min(a, b), max(a, b))
        if key in seen:
            continue
        seen.add(key)
        extra.append((a, b))
    with open(g_out, "w") as f:
        f.writelines(f"{a}\t{b}\n" for a, b in edges)
    with open(h_out, "w") as f:
        f.writelines(f"{a}\t{b}\n" for a, b in edges + extra)
    print(f"G {len(names)} proteins {len(edges)} interactions; H {len(edges) + len(extra)} interactions")


if __name__ == "__main__":
    main()
