"""The figures of a zelka run, drawn with matplotlib: its convergence from the --history file, the
conserved share of each protein's interactions against its degree, and the largest conserved
component drawn with a networkx layout.

This file imports nothing of the compiled package, so that scripts/plot-history.py can load it
from a checkout that has not been built.
"""

import csv
import io
import math
import os

# Colours of the interaction kinds and of the two phases, shared by every figure.
KIND_COLOURS = {"conserved": "#1b7837", "G only": "#2166ac", "H only": "#969696"}
PHASE_COLOURS = {"ga": "#fdb863", "polish": "#b2abd2"}
CURVE_COLOURS = [("#1f77b4", "#6baed6"), ("#d62728", "#fb6a4a"), ("#2ca02c", "#74c476"), ("#9467bd", "#9e9ac8")]


def _pyplot():
    """matplotlib's pyplot on the Agg backend (no display needed), or an ImportError that says
    which Debian package brings it."""
    try:
        import matplotlib
    except ImportError as error:
        raise ImportError("the figures need matplotlib (Debian: apt-get install python3-matplotlib)") from error
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    # Text stays text in SVG files, so that they can be searched and restyled.
    matplotlib.rcParams["svg.fonttype"] = "none"
    matplotlib.rcParams["svg.hashsalt"] = "zelka"  # the same ids on every run
    return plt


class HistoryError(ValueError):
    """A history file that cannot be drawn: its message names the file and the fault."""


class History:
    """The rows of one --history file, by column: generation (int), elapsed_seconds, best_score,
    mean_score, best_S3 (float; nan where a row has none) and phase ("ga" or "polish"; "ga" in a
    file without a phase column)."""

    def __init__(self, path, rows):
        self.path = path
        self.name = os.path.basename(os.fspath(path))
        self.generation = [int(r["generation"]) for r in rows]
        self.elapsed = [_number(r["elapsed_seconds"]) for r in rows]
        self.best = [_number(r["best_score"]) for r in rows]
        self.mean = [_number(r["mean_score"]) for r in rows]
        self.s3 = [_number(r.get("best_S3", "nan")) for r in rows]
        self.phase = [r.get("phase") or "ga" for r in rows]

    @property
    def has_polish(self):
        return "polish" in self.phase

    def __len__(self):
        return len(self.generation)


def _number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return math.nan


def read_history(path):
    """The History of a file that zelka --history wrote; HistoryError when it has no rows or
    lacks a column the figures need."""
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    if not rows:
        raise HistoryError(f"{os.fspath(path)}: no rows")
    for key in ("generation", "elapsed_seconds", "best_score", "mean_score"):
        if key not in rows[0]:
            raise HistoryError(f"{os.fspath(path)}: missing column {key}")
    try:
        history = History(path, rows)
    except ValueError as error:
        raise HistoryError(f"{os.fspath(path)}: {error}") from None
    if not any(math.isfinite(b) for b in history.best):
        raise HistoryError(f"{os.fspath(path)}: no finite scores")
    return history


def _finite(xs, ys):
    pairs = [(x, y) for x, y in zip(xs, ys) if math.isfinite(x) and math.isfinite(y)]
    return [p[0] for p in pairs], [p[1] for p in pairs]


def _shade_phases(axes, history):
    """The spans of the genetic algorithm and of the polish along the time axis, labelled."""
    times = [t for t in history.elapsed if math.isfinite(t)]
    if not times:
        return
    polish = [t for t, p in zip(history.elapsed, history.phase) if p == "polish" and math.isfinite(t)]
    # The polish starts when the last generation has ended: at its row.
    generations = [t for t, p in zip(history.elapsed, history.phase) if p == "ga" and math.isfinite(t)]
    ga_end = max(generations) if generations else min(times)
    spans = [("ga", "genetic algorithm", min(times), ga_end)]
    if polish:
        spans.append(("polish", "polish", ga_end, max(polish)))
    for phase, label, start, end in spans:
        axes.axvspan(start, end if end > start else start + 1e-9, color=PHASE_COLOURS[phase], alpha=0.25, lw=0,
                     label=label)
    if polish:
        # A genetic algorithm of a moment (a --quality run) leaves its span too thin to see.
        axes.axvline(ga_end, color="#542788", lw=1, ls=":", label=f"polish from {ga_end:.3g} s")


def history_figure(histories, by_time=None, curves=("best", "mean"), names=None):
    """The convergence of one or more runs: for each History the curves named in curves ("best":
    the best fitness, "mean": the mean fitness, "s3": the best alignment's S3) against the elapsed
    time or the generation, labelled by names {curve: label} (default "best score", "mean score",
    "S3"). by_time None takes the time whenever a history holds polish rows (which all follow the
    last generation), else the generation. With one history drawn by time, the spans of the
    genetic algorithm and of the polish are shaded. Returns a matplotlib Figure."""
    plt = _pyplot()
    if by_time is None:
        by_time = any(h.has_polish for h in histories)
    figure, axes = plt.subplots(figsize=(9, 5.2), dpi=100)
    names = {"best": "best score", "mean": "mean score", "s3": "S3", **(names or {})}
    for k, history in enumerate(histories):
        dark, light = CURVE_COLOURS[k % len(CURVE_COLOURS)]
        xs = history.elapsed if by_time else history.generation
        for curve in curves:
            ys = {"best": history.best, "mean": history.mean, "s3": history.s3}[curve]
            # S3 dotted beside the best score, which it often equals; solid alone.
            colour, style = {"best": (dark, "-"), "mean": (light, "--"),
                             "s3": (dark, ":" if "best" in curves else "-")}[curve]
            fx, fy = _finite(xs, ys)
            if not fx:
                continue
            label = names[curve] + (f" — {history.name}" if len(histories) > 1 else "")
            (line,) = axes.plot(fx, fy, style, color=colour, lw=2, label=label, marker="o" if len(fx) == 1 else None)
            line.set_gid(f"curve-{curve}-{k}")
    if by_time and len(histories) == 1:
        _shade_phases(axes, histories[0])
    axes.set_xlabel("elapsed seconds" if by_time else "generation")
    axes.set_ylabel("score")
    title = histories[0].name if len(histories) == 1 else "the runs"
    axes.set_title(f"Convergence of {title}")
    axes.grid(True, color="#eeeeee")
    axes.legend(loc="lower right", fontsize="small")
    figure.tight_layout()
    return figure


def degree_figure(degrees, conserved, in_lccs):
    """The share of each G protein's interactions that the alignment conserves against its degree
    in G (proteins without interactions left out), one point per protein, the proteins of the
    largest conserved component in their own colour, and the mean share at each degree."""
    plt = _pyplot()
    figure, axes = plt.subplots(figsize=(9, 4.6), dpi=100)
    points = [(d, c / d, lccs) for d, c, lccs in zip(degrees, conserved, in_lccs) if d > 0]
    for flag, colour, label in ((False, "#6baed6", "other proteins"), (True, KIND_COLOURS["conserved"],
                                                                       "in the largest conserved component")):
        xs = [d for d, _, lccs in points if lccs == flag]
        ys = [s for _, s, lccs in points if lccs == flag]
        if xs:
            axes.scatter(xs, ys, s=9, alpha=0.45, color=colour, label=label, linewidths=0)
    by_degree = {}
    for d, share, _ in points:
        by_degree.setdefault(d, []).append(share)
    if by_degree:
        xs = sorted(by_degree)
        axes.plot(xs, [sum(by_degree[x]) / len(by_degree[x]) for x in xs], color="black", lw=1.2,
                  label="mean at each degree")
        if max(xs) >= 30:
            from matplotlib.ticker import ScalarFormatter

            axes.set_xscale("log")
            axes.xaxis.set_major_formatter(ScalarFormatter())
    axes.set_xlabel("degree in G (interactions of the protein)")
    axes.set_ylabel("share of its interactions conserved")
    axes.set_ylim(-0.03, 1.03)
    axes.set_title("Conserved interactions of each G protein")
    axes.grid(True, color="#eeeeee")
    axes.legend(loc="lower right", fontsize="small")
    figure.tight_layout()
    return figure


def densest_part(nodes, edges, limit):
    """The nodes of a dense, connected part of the connected graph (nodes, edges) with at most limit
    nodes, in nodes' order: grown from the node of highest degree by taking next, each time, the
    node with the most edges into the part (the first such in nodes' order). All of them when
    there are no more than limit."""
    nodes = list(nodes)
    if len(nodes) <= limit:
        return nodes
    order = {n: k for k, n in enumerate(nodes)}
    neighbours = {n: [] for n in nodes}
    for a, b in edges:
        neighbours[a].append(b)
        neighbours[b].append(a)
    import heapq

    start = min(nodes, key=lambda n: (-len(neighbours[n]), order[n]))
    part = {start}
    links = {}  # edges from each node outside the part into it
    heap = []
    for m in neighbours[start]:
        links[m] = links.get(m, 0) + 1
    for m, count in links.items():
        heapq.heappush(heap, (-count, order[m], m))
    while heap and len(part) < limit:
        count, _, n = heapq.heappop(heap)
        if n in part or -count != links[n]:
            continue  # taken already, or a stale entry
        part.add(n)
        for m in neighbours[n]:
            if m not in part:
                links[m] = links.get(m, 0) + 1
                heapq.heappush(heap, (-links[m], order[m], m))
    return [n for n in nodes if n in part]


def component_figure(nodes, edges, labels=None, title="", seed=1):
    """A drawing of a part of the aligned network: nodes (keys), edges (a, b, kind) with kind
    "conserved", "G only" or "H only", coloured by kind; labels {node: text} drawn when given. The
    layout is networkx's spring layout over the conserved interactions with a fixed seed."""
    plt = _pyplot()
    try:
        import networkx as nx
    except ImportError as error:
        raise ImportError("the drawing needs networkx (Debian: apt-get install python3-networkx)") from error
    graph = nx.Graph()
    graph.add_nodes_from(nodes)
    graph.add_edges_from((a, b) for a, b, kind in edges if kind == "conserved")
    positions = nx.spring_layout(graph, seed=seed, iterations=300)
    figure, axes = plt.subplots(figsize=(9, 7.5), dpi=100)
    # Thinner and lighter lines where there are many, the conserved ones above and darkest, so that
    # the kinds still show; the legend shows each kind at full strength.
    from matplotlib.lines import Line2D

    crowd = math.sqrt(max(1.0, len(edges) / 400.0))
    legend = []
    for kind, width, style, least in (("H only", 0.9, "dashed", 0.2), ("G only", 1.4, "solid", 0.2),
                                      ("conserved", 2.0, "solid", 0.6)):
        chosen = [(a, b) for a, b, k in edges if k == kind]
        if chosen:
            nx.draw_networkx_edges(graph, positions, edgelist=chosen, edge_color=KIND_COLOURS[kind],
                                   width=max(0.5, width / crowd), alpha=max(least, 1.0 / crowd), style=style, ax=axes)
            legend.append(Line2D([], [], color=KIND_COLOURS[kind], lw=width, ls=style, label=f"{kind} ({len(chosen)})"))
    nx.draw_networkx_nodes(graph, positions, node_size=60 if len(graph) > 60 else 120, node_color="#fdb863",
                           edgecolors="#7f3b08", linewidths=0.6, ax=axes)
    if labels:
        nx.draw_networkx_labels(graph, positions, labels=labels, font_size=7, ax=axes)
    axes.set_title(title)
    if legend:
        axes.legend(handles=legend, loc="lower right", fontsize="small")
    axes.set_axis_off()
    figure.tight_layout()
    return figure


def _metadata(image_format):
    """No date in the file, so that the same run draws the same bytes."""
    return {"Date": None} if image_format in ("svg", "pdf") else None


def figure_bytes(figure, image_format="png"):
    """The figure as PNG (or SVG) bytes; the figure is closed."""
    plt = _pyplot()
    out = io.BytesIO()
    figure.savefig(out, format=image_format, metadata=_metadata(image_format))
    plt.close(figure)
    return out.getvalue()


def save_figure(figure, path):
    """Writes the figure into path, its format chosen by the ending (.svg, .png, .pdf); closed."""
    plt = _pyplot()
    image_format = os.path.splitext(os.fspath(path))[1].lstrip(".").lower() or "png"
    figure.savefig(path, format=image_format, metadata=_metadata(image_format))
    plt.close(figure)
