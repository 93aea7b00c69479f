#!/usr/bin/python3
"""Aligns the example pair from Python and writes the aligned network as GraphML for Cytoscape.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/align_from_python.py [--threads N]

reads examples/source.txt (G) and examples/target.sif (H), aligns G onto H for 10 seconds on
--threads worker threads (as zelka -t: 1 by default; -1 for every core, as scikit-learn's
n_jobs counts), prints the measures of the best alignment and writes results/aligned.graphml:
one node per aligned pair, named "H protein=G protein" as in zelka's _final_visualize.sif, one
per H protein left unmatched, and every interaction of either network marked conserved, G only
or H only (doc/output.md says how to style it in Cytoscape). Cytoscape opens it with
File > Import > Network from File.
"""

import argparse
import pathlib

import zelka

EXAMPLES = pathlib.Path(__file__).resolve().parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10.0, help="search time (default 10)")
    parser.add_argument("--threads", type=int, default=1,
                        help="worker threads (default 1, as zelka -t; -1 for every core)")
    parser.add_argument("--out", default="results/aligned.graphml", help="GraphML file to write")
    args = parser.parse_args()

    G = zelka.read_network(EXAMPLES / "source.txt")
    H = zelka.read_network(EXAMPLES / "target.sif")
    print(f"G: {len(G)} proteins, {G.number_of_edges()} interactions; "
          f"H: {len(H)} proteins, {H.number_of_edges()} interactions")

    def progress(row):
        print(f"  generation {row.generation}  {row.elapsed_seconds:5.1f}s  best S3 {row.best_s3:.4f}")

    result = zelka.align(G, H, measure="S3", seconds=args.seconds, n_jobs=args.threads, on_progress=progress)
    print(f"S3 {result.s3:.6f}  EC {result.ec:.6f}  ICS {result.ics:.6f}  "
          f"node correctness {result.node_correctness:.6f}  (seed {result.seed}, {result.generations} generations)")

    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    result.to_graphml(out)
    m = result.measures
    print(f"{m['conserved_edges']} conserved interactions, the largest conserved component of "
          f"{m['lccs_proteins']} proteins; the aligned network written to {out}")


if __name__ == "__main__":
    main()
