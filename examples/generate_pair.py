#!/usr/bin/env python3
"""Makes a pair of PPI-like networks whose true alignment is known.

The target network H grows by duplication and divergence, the way protein interaction networks
are thought to evolve: a random protein is copied, the copy keeps each interaction of the
original with probability --retain and binds the original with probability --self-link. The
source network G is a connected piece of H (--keep of its vertices, gathered breadth first from
a random protein) with noise: a fraction --remove of its induced edges dropped and a fraction
--add of new random edges added. Both networks share the protein names, so an aligner's node
correctness (the share of G proteins mapped onto the H protein of the same name) tells how much
of the true mapping it recovered.

H is written as SIF ("source pp target target ...") and G as an edge list ("a b" per line).
Vertices left without any edge are dropped, since neither format can hold them. Python 3
standard library only; the same arguments always give the same files.
"""

import argparse
import random
import sys
from collections import deque


def duplication_divergence(n, retain, self_link, rng):
    """Adjacency sets of an n-vertex duplication-divergence network, from a single edge."""
    adj = [{1}, {0}]
    while len(adj) < n:
        original = rng.randrange(len(adj))
        copy = len(adj)
        links = {u for u in adj[original] if rng.random() < retain}
        if rng.random() < self_link or not links:
            links.add(original)  # a copy that kept nothing still binds its original
        adj.append(links)
        for u in links:
            adj[u].add(copy)
    return adj


def breadth_first_piece(adj, size, rng):
    """size vertices gathered breadth first from random starts (neighbours in random order)."""
    chosen, order = set(), []
    candidates = list(range(len(adj)))
    rng.shuffle(candidates)
    for start in candidates:
        if len(order) >= size:
            break
        if start in chosen:
            continue
        chosen.add(start)
        order.append(start)
        queue = deque([start])
        while queue and len(order) < size:
            v = queue.popleft()
            neighbours = sorted(adj[v] - chosen)
            rng.shuffle(neighbours)
            for u in neighbours:
                if len(order) >= size:
                    break
                chosen.add(u)
                order.append(u)
                queue.append(u)
    return order


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vertices", type=int, default=1000, help="vertices of H before isolated ones are dropped")
    parser.add_argument("--retain", type=float, default=0.45, help="chance that a copy keeps an interaction")
    parser.add_argument("--self-link", type=float, default=0.3, help="chance that a copy binds its original")
    parser.add_argument("--keep", type=float, default=0.6, help="share of H's vertices taken into G")
    parser.add_argument("--remove", type=float, default=0.1, help="share of G's induced edges dropped")
    parser.add_argument("--add", type=float, default=0.05, help="new random G edges, as a share of G's edges")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator")
    parser.add_argument("--target", default="target.sif", help="H output file (SIF)")
    parser.add_argument("--source", default="source.txt", help="G output file (edge list)")
    args = parser.parse_args(argv)
    if args.vertices < 2 or not 0 < args.keep <= 1:
        parser.error("need --vertices >= 2 and 0 < --keep <= 1")

    rng = random.Random(args.seed)
    adj = duplication_divergence(args.vertices, args.retain, args.self_link, rng)
    names = [f"P{i + 1:05d}" for i in range(len(adj))]

    h_edges = sorted((u, v) for u in range(len(adj)) for v in adj[u] if u < v)

    piece = breadth_first_piece(adj, max(2, round(args.keep * len(adj))), rng)
    inside = set(piece)
    induced = [(u, v) for (u, v) in h_edges if u in inside and v in inside]
    kept = [e for e in induced if rng.random() >= args.remove]
    present = set(kept)
    wanted = round(args.add * len(induced))
    added = []
    while len(added) < wanted:
        u, v = sorted(rng.sample(piece, 2))
        if (u, v) not in present:
            present.add((u, v))
            added.append((u, v))
    g_edges = kept + added
    rng.shuffle(g_edges)  # G's vertex numbers (by first appearance) then differ from H's

    with open(args.target, "w") as out:
        for u in range(len(adj)):
            later = sorted(v for v in adj[u] if v > u)
            if later:
                out.write(f"{names[u]} pp {' '.join(names[v] for v in later)}\n")
    with open(args.source, "w") as out:
        for u, v in g_edges:
            a, b = (names[u], names[v]) if rng.random() < 0.5 else (names[v], names[u])
            out.write(f"{a} {b}\n")

    g_vertices = {x for e in g_edges for x in e}
    print(f"H: {len(adj)} vertices, {len(h_edges)} edges -> {args.target}", file=sys.stderr)
    print(
        f"G: {len(g_vertices)} vertices, {len(g_edges)} edges ({len(induced)} induced, "
        f"{len(induced) - len(kept)} removed, {len(added)} added) -> {args.source}",
        file=sys.stderr,
    )


if __name__ == "__main__":
    main()
