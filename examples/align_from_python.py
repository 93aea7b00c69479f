#!/usr/bin/python3
"""Aligns the example pair from Python and writes the conserved interactions as GraphML.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/align_from_python.py

reads examples/source.txt (G) and examples/target.sif (H), aligns G onto H for 10 seconds,
prints the measures of the best alignment and writes results/conserved.graphml: one node per
aligned pair, labelled "H protein=G protein" as in zelka's _final_visualize.sif, and one edge per
interaction present in both networks. Cytoscape opens it with File > Import > Network from File.
"""

import argparse
import pathlib

import networkx as nx

import zelka

EXAMPLES = pathlib.Path(__file__).resolve().parent


def conserved_graph(G, H, mapping):
    """The interactions of G whose images are interactions of H, as a networkx graph."""
    h_edges = {frozenset(e) for e in H.edges}
    graph = nx.Graph()
    for a, b in G.edges:
        if frozenset((mapping[a], mapping[b])) in h_edges:
            ends = []
            for g in (a, b):
                node = f"{mapping[g]}={g}"
                graph.add_node(node, source=g, target=mapping[g])
                ends.append(node)
            graph.add_edge(*ends)
    return graph


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10.0, help="search time (default 10)")
    parser.add_argument("--out", default="results/conserved.graphml", help="GraphML file to write")
    args = parser.parse_args()

    G = zelka.read_network(EXAMPLES / "source.txt")
    H = zelka.read_network(EXAMPLES / "target.sif")
    print(f"G: {len(G)} proteins, {len(G.edges)} interactions; H: {len(H)} proteins, {len(H.edges)} interactions")

    def progress(row):
        print(f"  generation {row.generation}  {row.elapsed_seconds:5.1f}s  best S3 {row.best_S3:.4f}")

    result = zelka.align(G, H, measure="S3", seconds=args.seconds, on_progress=progress)
    print(f"S3 {result.s3:.6f}  EC {result.ec:.6f}  ICS {result.ics:.6f}  "
          f"node correctness {result.node_correctness:.6f}  (seed {result.seed}, {result.generations} generations)")

    graph = conserved_graph(G, H, result.mapping)
    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    nx.write_graphml(graph, out)
    print(f"{graph.number_of_edges()} conserved interactions among {graph.number_of_nodes()} pairs written to {out}")


if __name__ == "__main__":
    main()
