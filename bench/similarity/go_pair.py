#!/usr/bin/python3
"""Makes a renamed network pair with synthetic GO annotations, for measuring zelka-eval --truth
--go and searches with a zelka-go-table similarity table.

usage: go_pair.py SOURCE SEED OUT_DIR [DROP_PERCENT]

SOURCE is an edge list (two names per line; a first line `Node1 Node2` is a header). H is SOURCE
as it is; G is SOURCE without DROP_PERCENT % (default 10) of its interactions, every protein renamed
g000001, g000002, ... in a random order. OUT_DIR receives
  g.txt, h.txt     the two edge lists
  truth.tsv        the renaming: one "G-name<TAB>H-name" line per protein of G
  g_go.txt         G's annotations, "protein GO:nnnnnnn evidence" lines
  h_go.gaf         H's annotations as GAF 2.2 (object ID H000001.. in column 2, the name in column 3)
The annotations follow the network: 400 random proteins seed modules, every protein takes the
module term of its nearest seed (breadth first), one or two terms of a pool of 3000, and a broad
term with probability 0.3. Each network keeps 80 % of the proteins annotated; G's copy of a term
is dropped with probability 0.2 and G gains a random term with probability 0.2; 30 % of the
lines carry evidence IEA.
"""
import collections
import os
import random
import sys


def read_edges(path):
    edges, seen, names, known = [], set(), [], set()
    with open(path) as f:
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
    return edges, names


def module_terms(edges, names, rng, modules=400):
    neighbours = collections.defaultdict(list)
    for a, b in edges:
        neighbours[a].append(b)
        neighbours[b].append(a)
    module = {}
    queue = collections.deque()
    for k, seed in enumerate(rng.sample(names, min(modules, len(names)))):
        module[seed] = k
        queue.append(seed)
    while queue:
        v = queue.popleft()
        for w in neighbours[v]:
            if w not in module:
                module[w] = module[v]
                queue.append(w)
    return {n: module.get(n, rng.randrange(modules)) for n in names}


def go_id(number):
    return f"GO:{number:07d}"


def main():
    if len(sys.argv) not in (4, 5):
        sys.stderr.write(__doc__)
        return 2
    source, seed, out = sys.argv[1:4]
    drop = float(sys.argv[4]) if len(sys.argv) == 5 else 10.0
    rng = random.Random(int(seed))
    edges, names = read_edges(source)
    os.makedirs(out, exist_ok=True)

    renamed = list(names)
    rng.shuffle(renamed)
    g_name = {h: f"g{k + 1:06d}" for k, h in enumerate(renamed)}
    kept = [e for e in edges if rng.random() >= drop / 100.0]
    with open(os.path.join(out, "h.txt"), "w") as f:
        f.writelines(f"{a}\t{b}\n" for a, b in edges)
    with open(os.path.join(out, "g.txt"), "w") as f:
        f.writelines(f"{g_name[a]}\t{g_name[b]}\n" for a, b in kept)
    # The truth of the proteins left in G (one whose every interaction was dropped is not).
    in_g = {n for e in kept for n in e}
    with open(os.path.join(out, "truth.tsv"), "w") as f:
        f.writelines(f"{g_name[h]}\t{h}\n" for h in names if h in in_g)

    module = module_terms(edges, names, rng)
    terms = {}
    for n in names:
        t = {100000 + module[n]}
        t.update(200000 + rng.randrange(3000) for _ in range(rng.randint(1, 2)))
        if rng.random() < 0.3:
            t.add(5515)
        terms[n] = sorted(t)

    def evidence():
        return "IEA" if rng.random() < 0.3 else rng.choice(["IDA", "IMP", "IPI", "ISS"])

    with open(os.path.join(out, "h_go.gaf"), "w") as f:
        f.write("!gaf-version: 2.2\n!synthetic annotations made by go_pair.py\n")
        for k, n in enumerate(names):
            if rng.random() >= 0.8:
                continue
            for t in terms[n]:
                f.write(f"SYN\tH{k + 1:06d}\t{n}\t\t{go_id(t)}\tREF:1\t{evidence()}\t\tP\t\t\tprotein\ttaxon:1\t20261224\tSYN\t\t\n")
    with open(os.path.join(out, "g_go.txt"), "w") as f:
        f.write("# protein term evidence\n")
        for n in names:
            if rng.random() >= 0.8:
                continue
            t = [x for x in terms[n] if rng.random() >= 0.2]
            if rng.random() < 0.2:
                t.append(200000 + rng.randrange(3000))
            f.writelines(f"{g_name[n]}\t{go_id(x)}\t{evidence()}\n" for x in t)
    print(f"G {len(in_g)} proteins, {len(kept)} interactions; H {len(names)} proteins, {len(edges)} interactions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
