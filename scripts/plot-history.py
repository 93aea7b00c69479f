#!/usr/bin/env python3
"""Draws the convergence curve of a zelka run: best and mean score against generation.

usage: scripts/plot-history.py [--time] HISTORY.tsv OUT.svg [MORE.tsv ...]

HISTORY.tsv is the file written by `zelka --history`; with several files, each is drawn in its own
colour pair and labelled by its file name. With --time the horizontal axis is the elapsed time in
seconds instead of the generation, which compares runs whose generations cost differently. Only
the Python 3 standard library is used.
"""
import csv
import math
import os
import sys
from xml.sax.saxutils import escape

WIDTH, HEIGHT = 900, 520
LEFT, RIGHT, TOP, BOTTOM = 80, 240, 50, 70
COLOURS = [("#1f77b4", "#6baed6"), ("#d62728", "#fb6a4a"), ("#2ca02c", "#74c476"), ("#9467bd", "#9e9ac8")]
LEGEND_NAME = 16  # characters of a file name shown in the legend


def read_history(path, x_key="generation"):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    if not rows:
        sys.exit(f"{path}: no rows")
    for key in (x_key, "best_score", "mean_score"):
        if key not in rows[0]:
            sys.exit(f"{path}: missing column {key}")
    gens, best, mean = [], [], []
    for r in rows:
        try:
            g = int(r[x_key]) if x_key == "generation" else float(r[x_key])
            b, m = float(r["best_score"]), float(r["mean_score"])
        except ValueError:
            continue
        if math.isfinite(b) and math.isfinite(m):
            gens.append(g)
            best.append(b)
            mean.append(m)
    if not gens:
        sys.exit(f"{path}: no finite scores")
    return gens, best, mean


def nice_ticks(lo, hi, count=6, whole=False):
    """Ticks at a round step covering lo..hi; whole: the step is a whole number (generations)."""
    if hi <= lo:
        hi = lo + 1
    raw = (hi - lo) / count
    mag = 10 ** math.floor(math.log10(raw))
    step = min((s * mag for s in (1, 2, 2.5, 5, 10) if s * mag >= raw), default=10 * mag)
    if whole:
        step = max(1, round(step)) if step >= 1 else 1
    first = math.floor(lo / step + 1e-9)
    last = math.ceil(hi / step - 1e-9)
    if last <= first:
        last = first + 1
    return [round(k * step, 10) for k in range(first, last + 1)]


def tick_text(t):
    """A tick label: whole numbers with thousands separators (generations), others as %g."""
    if t == int(t):
        return f"{int(t):,}"
    return f"{t:g}"


def legend_name(path):
    name = os.path.basename(path)
    if len(name) > LEGEND_NAME:
        name = name[:LEGEND_NAME - 1] + "…"
    return escape(name)


def main(argv):
    by_time = len(argv) > 1 and argv[1] == "--time"
    if by_time:
        argv = argv[:1] + argv[2:]
    if len(argv) < 3:
        sys.exit(__doc__.strip())
    out = argv[2]
    x_key = "elapsed_seconds" if by_time else "generation"
    series = [(p, *read_history(p, x_key)) for p in [argv[1]] + argv[3:]]
    gmin = min(min(s[1]) for s in series)
    gmax = max(max(s[1]) for s in series)
    ymin = min(min(min(s[2]), min(s[3])) for s in series)
    ymax = max(max(max(s[2]), max(s[3])) for s in series)
    if ymax <= ymin:  # a flat curve sits in the middle of its axis
        pad = abs(ymin) * 0.1 or 0.1
        ymin, ymax = (max(0.0, ymin - pad) if ymin >= 0 else ymin - pad), ymax + pad
    xt = nice_ticks(gmin, gmax, whole=not by_time)
    yt = nice_ticks(ymin, ymax)
    x0, x1 = xt[0], xt[-1]
    y0, y1 = yt[0], yt[-1]
    pw, ph = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM
    title = "Convergence of " + (legend_name(series[0][0]) if len(series) == 1 else "the runs")

    def sx(v):
        return LEFT + (v - x0) / ((x1 - x0) or 1) * pw

    def sy(v):
        return TOP + ph - (v - y0) / ((y1 - y0) or 1) * ph

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
             f'font-family="sans-serif" font-size="13">',
             f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
             f'<text x="{LEFT + pw / 2}" y="28" text-anchor="middle" font-size="16">{title}</text>']
    for t in xt:
        parts.append(f'<line x1="{sx(t):.1f}" y1="{TOP}" x2="{sx(t):.1f}" y2="{TOP + ph}" stroke="#eee"/>')
        parts.append(f'<text x="{sx(t):.1f}" y="{TOP + ph + 20}" text-anchor="middle">{tick_text(t)}</text>')
    for t in yt:
        parts.append(f'<line x1="{LEFT}" y1="{sy(t):.1f}" x2="{LEFT + pw}" y2="{sy(t):.1f}" stroke="#eee"/>')
        parts.append(f'<text x="{LEFT - 8}" y="{sy(t) + 4:.1f}" text-anchor="end">{tick_text(t)}</text>')
    parts.append(f'<rect x="{LEFT}" y="{TOP}" width="{pw}" height="{ph}" fill="none" stroke="black"/>')
    parts.append(f'<text x="{LEFT + pw / 2}" y="{HEIGHT - 20}" text-anchor="middle">{"elapsed seconds" if by_time else "generation"}</text>')
    parts.append(f'<text transform="translate(22,{TOP + ph / 2}) rotate(-90)" text-anchor="middle">score</text>')
    ly = TOP + 10
    for k, (path, gens, best, mean) in enumerate(series):
        dark, light = COLOURS[k % len(COLOURS)]
        name = legend_name(path)
        for values, colour, label, dash in ((mean, light, "mean", ' stroke-dasharray="6,4"'),
                                            (best, dark, "best", "")):
            pts = " ".join(f"{sx(g):.1f},{sy(v):.1f}" for g, v in zip(gens, values))
            parts.append(f'<polyline points="{pts}" fill="none" stroke="{colour}" stroke-width="2"{dash}/>')
            if len(gens) == 1:  # a single row draws no line: mark its point
                parts.append(f'<circle cx="{sx(gens[0]):.1f}" cy="{sy(values[0]):.1f}" r="4" fill="{colour}"/>')
            parts.append(f'<line x1="{LEFT + pw + 15}" y1="{ly}" x2="{LEFT + pw + 40}" y2="{ly}" '
                         f'stroke="{colour}" stroke-width="2"{dash}/>')
            parts.append(f'<text x="{LEFT + pw + 46}" y="{ly + 4}">{label}'
                         f'{" — " + name if len(series) > 1 else ""}</text>')
            ly += 20
    parts.append("</svg>")
    with open(out, "w") as f:
        f.write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main(sys.argv)
