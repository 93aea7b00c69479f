#!/usr/bin/python3
"""Makes a network pair whose best alignment is known: G is a network read from an edge list,
H is G with PERCENT % more interactions between random non-adjacent pairs of G's proteins, the
names kept. The true mapping is the identity by name (zelka-eval's node_correctness), and its S3,
|E(G)| / |E(H)|, is the optimum under S3.

usage: known_pair.py SOURCE PERCENT SEED G_OUT H_OUT

SOURCE is an edge list (two names per line, split on white space); a first line `Node1 Node2`
is a header and skipped, as are self-interactions and repeated pairs. Both outputs are edge lists.
"""
import random
import sys


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    source, percent, seed, g_out, h_out = sys.argv[1:]
    rng = random.Random(int(seed))
    edges = []
    seen = set()
    names = []
    known = set()
    with open(source) as f:
        for number, line in enumerate(f):
            words = line.split()
            if len(words) < 2 or (number == 0 and words[:2] == ["Node1", "Node2"]):
                continue
            a, b = words[0], words[1]
            key = (min(a, b), max(a, b))
            if a == b or key in seen:
                continue
            seen.add(key)
            edges.append((a, b))
            for n in (a, b):
                if n not in known:
                    known.add(n)
                    names.append(n)
    extra = round(len(edges) * float(percent) / 100.0)
    added = []
    while len(added) < extra:
        a, b = rng.choice(names), rng.choice(names)
        key = (min(a, b), max(a, b))
        if a == b or key in seen:
            continue
        seen.add(key)
        added.append((a, b))
    with open(g_out, "w") as f:
        f.writelines(f"{a}\t{b}\n" for a, b in edges)
    h_edges = edges + added
    rng.shuffle(h_edges)
    with open(h_out, "w") as f:
        f.writelines(f"{a}\t{b}\n" for a, b in h_edges)
    print(f"G {len(names)} vertices {len(edges)} edges; H {len(names)} vertices {len(h_edges)} edges; "
          f"optimum S3 {len(edges) / len(h_edges):.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
