#!/usr/bin/env python3
"""Writes the example pair as the files users download: STRING-style links and a BLAST-style hit table.

    examples/string_style.py OUTDIR

OUTDIR/yeast.links.txt.gz and OUTDIR/human.links.txt.gz hold source.txt (G) and target.sif (H) the
way STRING distributes its networks: gzip-compressed, a header line "protein1 protein2
combined_score", every link listed in both directions with a score. OUTDIR/hits.tsv.gz is a
BLAST-style hit table ("qseqid sseqid bitscore", as blastp -outfmt "6 qseqid sseqid bitscore"
writes it): most G proteins hit their true partner (the H protein of the same name) and a few
others, some hits name proteins of neither network, and some proteins have no hit at all.
The same call always writes the same files (fixed seed; gzip without a time stamp).
Python 3 standard library only.
"""
import gzip
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_source():
    """The edges of the edge list source.txt."""
    edges = []
    with open(os.path.join(HERE, "source.txt")) as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and not words[0].startswith("#"):
                edges.append((words[0], words[1]))
    return edges


def read_target():
    """The edges of the SIF file target.sif."""
    edges = []
    with open(os.path.join(HERE, "target.sif")) as f:
        for line in f:
            words = line.split()
            if len(words) >= 3 and not words[0].startswith("#"):
                edges.extend((words[0], t) for t in words[2:])
    return edges


def write_gzip(path, lines):
    with open(path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as out:
            out.write("".join(lines).encode())


def links(edges, rng):
    """STRING's layout: a header, then each link in both directions with one combined score."""
    lines = ["protein1 protein2 combined_score\n"]
    for a, b in edges:
        score = rng.randint(150, 999)
        lines.append(f"{a} {b} {score}\n")
        lines.append(f"{b} {a} {score}\n")
    return lines


def hits(source_edges, target_edges, rng):
    g = sorted({v for e in source_edges for v in e})
    h = sorted({v for e in target_edges for v in e})
    lines = []
    for p in g:
        if rng.random() < 0.75:
            lines.append(f"{p}\t{p}\t{rng.uniform(150, 900):.1f}\n")
        for q in rng.sample(h, rng.randint(0, 3)):
            lines.append(f"{p}\t{q}\t{rng.uniform(30, 250):.1f}\n")
        if rng.random() < 0.05:
            lines.append(f"{p}\tQ{rng.randint(10000, 99999)}\t{rng.uniform(30, 120):.1f}\n")
    return lines


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(17)
    source = read_source()
    target = read_target()
    write_gzip(os.path.join(out, "yeast.links.txt.gz"), links(source, rng))
    write_gzip(os.path.join(out, "human.links.txt.gz"), links(target, rng))
    write_gzip(os.path.join(out, "hits.tsv.gz"), hits(source, target, rng))
    return 0


if __name__ == "__main__":
    sys.exit(main())
