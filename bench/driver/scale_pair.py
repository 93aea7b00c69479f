#!/usr/bin/env python3
"""Writes a large network pair for the scale run: G as an edge list, H as SIF.

H has exactly --h-vertices vertices and --h-edges edges: a random path through all its vertices
(so none is isolated and the formats keep every vertex), topped up with Chung-Lu edges whose end
probabilities fall with the vertex rank as rank^-0.5 (a few hubs, a long tail of low degrees, as
in protein interaction networks). G takes --g-vertices of H's vertices with their names: a random
path through them, nine in ten of H's edges among them, then Chung-Lu edges among them up to
exactly --g-edges. No self-loops and no repeated edges; lines are shuffled so that vertex numbers
(by first appearance) differ between the files. The same arguments give the same files.
Python 3 standard library only.
"""

import argparse
import itertools
import random


def chung_lu_fill(vertices, edges, target, rng):
    """Adds random edges among vertices (rank-weighted ends) to the set edges until it has target."""
    weights = [(rank + 1) ** -0.5 for rank in range(len(vertices))]
    cumulative = list(itertools.accumulate(weights))
    while len(edges) < target:
        need = target - len(edges)
        ends = rng.choices(vertices, cum_weights=cumulative, k=2 * need + 1024)
        for a, b in zip(ends[0::2], ends[1::2]):
            if a != b:
                edges.add((a, b) if a < b else (b, a))
                if len(edges) == target:
                    break


def random_path(vertices, rng):
    order = list(vertices)
    rng.shuffle(order)
    return {(a, b) if a < b else (b, a) for a, b in zip(order, order[1:])}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("g_file")
    parser.add_argument("h_file")
    parser.add_argument("--g-vertices", type=int, default=50000)
    parser.add_argument("--g-edges", type=int, default=1000000)
    parser.add_argument("--h-vertices", type=int, default=60000)
    parser.add_argument("--h-edges", type=int, default=1200000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if not 2 <= args.g_vertices <= args.h_vertices:
        parser.error("need 2 <= g-vertices <= h-vertices")
    for n, m in ((args.g_vertices, args.g_edges), (args.h_vertices, args.h_edges)):
        if not n - 1 <= m <= n * (n - 1) // 4:
            parser.error("edge counts must lie between n - 1 and a quarter of the vertex pairs")
    rng = random.Random(args.seed)

    # Vertex ranks are shuffled against the names, so hubs are spread over the name order.
    h_vertices = list(range(args.h_vertices))
    rng.shuffle(h_vertices)
    h_edges = random_path(h_vertices, rng)
    chung_lu_fill(h_vertices, h_edges, args.h_edges, rng)

    g_vertices = h_vertices[: args.g_vertices]
    g_set = set(g_vertices)
    g_edges = random_path(g_vertices, rng)
    for e in h_edges:
        if len(g_edges) >= args.g_edges:
            break
        if e[0] in g_set and e[1] in g_set and rng.random() < 0.9:
            g_edges.add(e)
    chung_lu_fill(g_vertices, g_edges, args.g_edges, rng)

    def name(v):
        return "P%06d" % v

    lines = ["%s %s\n" % (name(a), name(b)) for a, b in g_edges]
    rng.shuffle(lines)
    with open(args.g_file, "w") as out:
        out.writelines(lines)

    targets = {}
    for a, b in h_edges:
        targets.setdefault(a, []).append(b)
    lines = ["%s pp %s\n" % (name(a), " ".join(name(b) for b in bs)) for a, bs in targets.items()]
    rng.shuffle(lines)
    with open(args.h_file, "w") as out:
        out.writelines(lines)


if __name__ == "__main__":
    main()
