"""zelka-report: the report of a zelka run as one self-contained HTML page.

    zelka-report PREFIX [-o FILE] [--history FILE] [--params FILE] [-G FILE -H FILE]
                 [--truth FILE] [--go G_ANNOTATIONS H_ANNOTATIONS [--no-iea]] [--top N] [--draw N]

finds the run by its prefix (zelka -o PREFIX): PREFIX_final_alignment.txt and
PREFIX_final_stats.txt, the history (--history FILE, else PREFIX_history.tsv, else the file its
--params record names) and the --params record (--params FILE, else PREFIX.params), which names
the networks; -G and -H name them instead. It writes PREFIX_report.html (or FILE): the measures,
the run's settings and how it ended, S3 and the fitness against time with the phases marked, the
conserved share of each G protein's interactions against its degree, a drawing of the largest
conserved component (its densest part when it is large) and the top of the alignment. The page
needs no network access: its images are inline.
"""

import argparse
import base64
import html
import math
import os
import sys
import warnings

from . import _zelka
from ._network import read_network
from ._search import _texts_of_mapping
from . import plots

DRAW_LIMIT = 150  # proteins of the largest conserved component drawn whole
TOP_ROWS = 30  # rows of the alignment table
LABEL_LIMIT = 60  # proteins drawn with their names


class ReportError(Exception):
    """A run that cannot be reported; the message says why and what to do."""


# --- The run's files ---------------------------------------------------------------------------------


def read_params(path):
    """The "key = value" lines of a --params record, in their order."""
    params = {}
    with open(path) as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition(" = ")
            if sep:
                params[key.strip()] = value
    return params


def read_stats(path):
    """The "key value" lines of a statistics block (the final one: generation -1)."""
    stats = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                stats[parts[0]] = parts[1]
    return stats


def read_alignment(path):
    """The pairs of an alignment file, one "G-name H-name" line each (as zelka writes it)."""
    pairs = []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for number, line in enumerate(f, 1):
            parts = line.split()
            if not parts:
                continue
            if len(parts) < 2:
                raise ReportError(f"{path}: line {number} holds one name, not a pair")
            pairs.append((parts[0], parts[1]))
    return pairs


class Run:
    """The files of one run: alignment, stats, params (dict or None), history (History or None)
    and their names."""

    def __init__(self, prefix, history_file=None, params_file=None):
        self.prefix = os.fspath(prefix)
        self.alignment_file = self.prefix + "_final_alignment.txt"
        self.stats_file = self.prefix + "_final_stats.txt"
        for path, what in ((self.alignment_file, "final alignment"), (self.stats_file, "final statistics")):
            if not os.path.isfile(path):
                raise ReportError(f"no {what} {path}: give the prefix the run wrote (zelka -o PREFIX)")
        self.params_file = params_file or self.prefix + ".params"
        if params_file and not os.path.isfile(params_file):
            raise ReportError(f"no run record {params_file}")
        self.params = read_params(self.params_file) if os.path.isfile(self.params_file) else None
        candidates = [history_file] if history_file else [self.prefix + "_history.tsv"]
        if not history_file and self.params and self.params.get("history"):
            candidates.append(self.params["history"])
        if history_file and not os.path.isfile(history_file):
            raise ReportError(f"no history {history_file}")
        self.history_file = next((c for c in candidates if os.path.isfile(c)), None)
        self.history = plots.read_history(self.history_file) if self.history_file else None
        self.stats = read_stats(self.stats_file)
        self.pairs = read_alignment(self.alignment_file)


def _network_file(run, option, key, what):
    if option:
        return option
    if run.params is None:
        raise ReportError(f"no run record {run.params_file} to name the {what} network: "
                          f"give -G and -H, or run zelka with --params {run.params_file}")
    path = run.params.get(key)
    if not path:
        raise ReportError(f"the run record {run.params_file} names no {what} network ({key})")
    if not os.path.exists(path):
        raise ReportError(f"the {what} network {path} of {run.params_file} is not found from here: run zelka-report "
                          f"in the folder the run started in, or name it with {'-G' if what == 'source' else '-H'}")
    return path


def _read(path, skip_header):
    """A network read with the notes of the readers on standard error, as zelka writes them."""
    with warnings.catch_warnings(record=True) as notes:
        warnings.simplefilter("always")
        network = read_network(path, skip_header=skip_header)
    for note in notes:
        print(str(note.message).replace("skip_header=True", "--skip-header"), file=sys.stderr)
    return network


# --- How the run ended ---------------------------------------------------------------------------------


def _seconds(text):
    try:
        value = float(text)
        return value if math.isfinite(value) else None
    except (TypeError, ValueError):
        return None


def how_it_ended(params, history):
    """A sentence on how the run ended, from its record and its history."""
    if history is None:
        return "Not known: the run wrote no history (zelka --history FILE)."
    params = params or {}
    ga = [k for k, p in enumerate(history.phase) if p == "ga"]
    polish = [k for k, p in enumerate(history.phase) if p == "polish"]
    last_generation = history.generation[ga[-1]] if ga else 0
    ga_seconds = history.elapsed[ga[-1]] if ga else 0.0
    end = max((t for t in history.elapsed if math.isfinite(t)), default=0.0)
    limit = _seconds(params.get("time_limit"))
    planned = params.get("number_of_generations")
    text = f"The genetic algorithm ran {last_generation:,} generation{'s' if last_generation != 1 else ''}"
    text += f" in {ga_seconds:.3g} s"
    if polish:
        text += f", then the annealing polish ran {end - ga_seconds:.3g} s"
    text += f"; the run ended at {end:.3g} s"
    if params.get("polish_moves") and polish:
        return text + ", when the polish had made its moves (--polish-moves)."
    if limit is not None and end >= 0.97 * limit:
        return text + f", at its time limit of {limit:g} s."
    if not polish and planned and planned.isdigit() and last_generation >= int(planned):
        return text + f", after all {int(planned):,} generations it was given."
    if limit is not None or polish:
        budget = f"its time limit of {limit:g} s" if limit is not None else "its polish"
        return text + f", before {budget}: it was stopped (a signal, such as Ctrl-C or a job's end)."
    return text + "."


# --- The page ---------------------------------------------------------------------------------------


def _image(figure, alt):
    data = base64.b64encode(plots.figure_bytes(figure, "png")).decode("ascii")
    return f'<img src="data:image/png;base64,{data}" alt="{html.escape(alt)}">'


def _table(header, rows, numeric=()):
    head = "".join(f"<th>{html.escape(h)}</th>" for h in header)
    body = []
    for row in rows:
        cells = "".join(f'<td class="{"num" if k in numeric else ""}">{html.escape(str(v))}</td>'
                        for k, v in enumerate(row))
        body.append(f"<tr>{cells}</tr>")
    return f"<table><thead><tr>{head}</tr></thead><tbody>{''.join(body)}</tbody></table>"


def _ratio_text(value):
    return "nan" if value is None or (isinstance(value, float) and math.isnan(value)) else f"{value:.6f}"


def _settings_html(run):
    """The run record as a table of two settings a row (half the height), and its command line."""
    if not run.params:
        return f'<p class="note">No run record {html.escape(run.params_file)} (zelka --params FILE writes one).</p>'
    settings = [(k, v) for k, v in run.params.items() if k != "command_line"]
    half = (len(settings) + 1) // 2
    rows = [(*settings[k], *(settings[k + half] if k + half < len(settings) else ("", ""))) for k in range(half)]
    text = _table(("setting", "value", "setting", "value"), rows)
    if "command_line" in run.params:
        text += f"<p>Command line: <code>{html.escape(run.params['command_line'])}</code></p>"
    return text


STYLE = """
body { font-family: system-ui, sans-serif; margin: 2em auto; max-width: 60em; color: #222; padding: 0 1em; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 2em; border-bottom: 1px solid #ddd; }
table { border-collapse: collapse; margin: 0.5em 0; font-size: 0.9em; }
th, td { border: 1px solid #ddd; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }
th { background: #f4f4f4; } td.num { text-align: right; font-variant-numeric: tabular-nums; }
figure { margin: 1em 0; } figure img { max-width: 100%; height: auto; border: 1px solid #eee; }
figcaption { font-size: 0.9em; color: #555; } code { font-size: 0.85em; word-break: break-all; }
.note { color: #555; font-size: 0.9em; }
"""


def build_report(run, G, H, truth=None, go=None, no_iea=False, top=TOP_ROWS, draw=DRAW_LIMIT):
    """The report page of run (a Run) over the networks G and H, as HTML text."""
    mapping = run.pairs
    extra = {}
    if truth is not None:
        extra["truth"] = truth
    if go is not None:
        extra["go"] = tuple(go)
        extra["no_iea"] = no_iea
    with warnings.catch_warnings(record=True) as notes:
        warnings.simplefilter("always")
        texts = _texts_of_mapping(mapping, G, H, "alignment")
        measures = _zelka.evaluate(G._core, H._core, texts, None, "max", extra.get("truth"), extra.get("go"),
                                   extra.get("no_iea", False))
    for note in notes:
        print(str(note.message), file=sys.stderr)
    ids, nodes, edges = _zelka.aligned_network(G._core, H._core, texts)
    prefix = html.escape(run.prefix)
    parts = [f"<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
             f"<title>ZELKA++ run report: {prefix}</title><style>{STYLE}</style></head><body>",
             f"<h1>ZELKA++ run report: {prefix}</h1>"]
    g_name = html.escape(os.fspath(G._source) if G._source is not None else "G")
    h_name = html.escape(os.fspath(H._source) if H._source is not None else "H")
    parts.append(f"<p>{g_name} ({len(G):,} proteins, {G.number_of_edges():,} interactions) aligned onto "
                 f"{h_name} ({len(H):,} proteins, {H.number_of_edges():,} interactions).</p>")

    # Measures.
    m = measures
    rows = [("S3", _ratio_text(m["s3"]), f"{m['conserved_edges']:,} conserved of {m['union_edges']:,} interactions "
             "in the union of both on the image"),
            ("EC", _ratio_text(m["ec"]), f"{m['conserved_edges']:,} conserved of G's {m['source_edges']:,}"),
            ("ICS", _ratio_text(m["ics"]), f"{m['conserved_edges']:,} conserved of the {m['induced_edges']:,} H "
             "interactions between the images"),
            ("LCCS", f"{m['lccs_proteins']:,} proteins", f"{m['lccs_interactions']:,} interactions in the largest "
             "connected component of the conserved subgraph")]
    if any(g in H for g in G.names):
        rows.append(("node correctness", _ratio_text(m["node_correctness"]),
                     "share of G proteins mapped onto the H protein of the same name"))
    if "score" in run.stats:
        rows.append(("fitness", run.stats["score"], "the run's own score of this alignment (its statistics block)"))
    if run.stats.get("node_score") not in (None, "0.000000"):
        rows.append(("node score", run.stats["node_score"], "mean similarity of each G protein and its image"))
    if "truth_pairs" in m:
        rows.append(("node correctness (truth)", _ratio_text(m["truth_node_correctness"]),
                     f"{m['truth_correct']:,} of the {m['truth_pairs']:,} G proteins of the truth file on their partner"))
    if "go_annotated_pairs" in m:
        rows.append(("GO consistency", _ratio_text(m["go_consistency"]),
                     f"mean Jaccard index of the GO terms of {m['go_annotated_pairs']:,} pairs annotated on both sides"))
        rows.append(("GO sharing", _ratio_text(m["go_sharing"]), "share of those pairs that share a term"))
    parts.append("<h2>Measures</h2>" + _table(("measure", "value", "what"), rows, numeric=(1,)))

    parts.append(f"<h2>How the run ended</h2><p>{html.escape(how_it_ended(run.params, run.history))}</p>")

    # Convergence.
    parts.append("<h2>Convergence</h2>")
    if run.history is not None:
        same = all(a == b or (math.isnan(a) and math.isnan(b)) for a, b in zip(run.history.best, run.history.s3))
        curves, names = (("s3",), {"s3": "S3 (the fitness)"}) if same else (("s3", "best"), {"best": "fitness"})
        figure = plots.history_figure([run.history], by_time=True, curves=curves, names=names)
        parts.append(f"<figure>{_image(figure, 'S3 and fitness against time')}<figcaption>S3 and the fitness of the "
                     f"best alignment so far against the elapsed time ({html.escape(run.history_file)}), the genetic "
                     "algorithm and the polish shaded.</figcaption></figure>")
    else:
        parts.append('<p class="note">No history: run zelka with --history FILE (or give zelka-report '
                     "--history FILE) to see the convergence.</p>")

    # Conserved share against degree.
    g_nodes = [n for n in nodes if n[0] is not None]
    figure = plots.degree_figure([n[2] for n in g_nodes], [n[4] for n in g_nodes], [n[5] for n in g_nodes])
    parts.append("<h2>Conserved interactions by degree</h2>")
    parts.append(f"<figure>{_image(figure, 'conserved share against degree')}<figcaption>Each point is a G protein: "
                 "the share of its interactions that the alignment conserves against its degree in G.</figcaption>"
                 "</figure>")

    # The largest conserved component.
    parts.append("<h2>The largest conserved component</h2>")
    members = [k for k, n in enumerate(nodes) if n[5]]
    if members:
        conserved_edges = [(a, b) for a, b, kind in edges if kind == "conserved" and nodes[a][5] and nodes[b][5]]
        shown = plots.densest_part(members, conserved_edges, draw)
        chosen = set(shown)
        drawn_edges = [(a, b, kind) for a, b, kind in edges if a in chosen and b in chosen]
        labels = {k: str(nodes[k][0]) for k in shown} if len(shown) <= LABEL_LIMIT else None
        if len(shown) == len(members):
            caption = f"All {len(members):,} proteins of the component"
        else:
            caption = (f"The densest {len(shown):,} of its {len(members):,} proteins (grown from the protein with the "
                       "most conserved interactions, taking next always the one with the most conserved interactions "
                       "into those taken)")
        counts = {kind: sum(1 for *_, k in drawn_edges if k == kind) for kind in plots.KIND_COLOURS}
        caption += (f", with the interactions among them: {counts['conserved']:,} conserved, {counts['G only']:,} in "
                    f"G only and {counts['H only']:,} in H only (between their images).")
        figure = plots.component_figure(shown, drawn_edges, labels=labels,
                                        title=f"Largest conserved component ({len(members):,} proteins)")
        parts.append(f"<figure>{_image(figure, 'the largest conserved component')}<figcaption>{caption}</figcaption>"
                     "</figure>")
    else:
        parts.append('<p class="note">Nothing is conserved: the alignment maps no interaction onto an interaction.'
                     "</p>")

    # The top of the alignment.
    order = sorted(range(len(g_nodes)), key=lambda k: (-g_nodes[k][4], -g_nodes[k][2], k))[:top]
    rows = [(g, h, gd, hd, c, _ratio_text(c / gd) if gd else "nan", "yes" if lccs else "")
            for g, h, gd, hd, c, lccs in (g_nodes[k] for k in order)]
    parts.append(f"<h2>The top of the alignment</h2><p>The {len(rows)} G proteins with the most conserved "
                 f"interactions, of {len(g_nodes):,} (all of them in {html.escape(run.alignment_file)}).</p>")
    parts.append(_table(("G protein", "H protein", "degree in G", "degree in H", "conserved", "share", "in LCCS"),
                        rows, numeric=(2, 3, 4, 5)))
    kinds = {kind: sum(1 for *_, k in edges if k == kind) for kind in plots.KIND_COLOURS}
    parts.append(f"<p class=\"note\">The aligned network holds {len(nodes):,} nodes and {len(edges):,} interactions: "
                 f"{kinds['conserved']:,} conserved, {kinds['G only']:,} in G only, {kinds['H only']:,} in H only "
                 "(zelka-eval --graphml FILE writes it for Cytoscape).</p>")
    parts.append("<h2>The run's settings</h2>" + _settings_html(run))
    parts.append(f"<p class=\"note\">Made by zelka-report {html.escape(_zelka.__version__)}.</p></body></html>\n")
    return "\n".join(parts)


def _write_whole(path, text):
    """Writes text into path through a temporary in the same folder, so that a reader sees the old
    page or the new one, never half of one."""
    temporary = os.path.join(os.path.dirname(os.path.abspath(path)), f".{os.path.basename(path)}.{os.getpid()}.tmp")
    try:
        with open(temporary, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        print(f"zelka-report: {message}", file=sys.stderr)
        sys.exit(1)


def main(argv=None):
    """The command zelka-report; returns its exit status."""
    parser = _Parser(prog="zelka-report", description=__doc__.split("\n\n")[0],
                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("prefix", metavar="PREFIX", help="the run's -o PREFIX")
    parser.add_argument("-o", dest="out", metavar="FILE", help="the page to write (default PREFIX_report.html)")
    parser.add_argument("--history", metavar="FILE", help="the run's --history file (default PREFIX_history.tsv)")
    parser.add_argument("--params", metavar="FILE", help="the run's --params record (default PREFIX.params)")
    parser.add_argument("-G", dest="source", metavar="FILE", help="the source network (default: the record's)")
    parser.add_argument("-H", dest="target", metavar="FILE", help="the target network (default: the record's)")
    parser.add_argument("--skip-header", action="store_true",
                        help="skip the networks' first line (default: as the run did)")
    parser.add_argument("--truth", metavar="FILE", help="reference mapping for node correctness against it")
    parser.add_argument("--go", nargs=2, metavar=("G_ANNOTATIONS", "H_ANNOTATIONS"),
                        help="GO annotations of both networks' proteins for GO consistency")
    parser.add_argument("--no-iea", action="store_true", help="leave out annotations with evidence code IEA")
    parser.add_argument("--top", type=int, default=TOP_ROWS, metavar="N", help=f"rows of the alignment table "
                        f"(default {TOP_ROWS})")
    parser.add_argument("--draw", type=int, default=DRAW_LIMIT, metavar="N",
                        help=f"proteins of the largest conserved component drawn (default {DRAW_LIMIT})")
    parser.add_argument("--version", action="version", version=f"zelka-report {_zelka.__version__}")
    args = parser.parse_args(argv)
    if args.no_iea and not args.go:
        parser.error("--no-iea needs --go G_ANNOTATIONS H_ANNOTATIONS")
    if args.top < 1 or args.draw < 1:
        parser.error("--top and --draw take a count of 1 or more")
    out = args.out or args.prefix + "_report.html"
    try:
        run = Run(args.prefix, args.history, args.params)
        skip = args.skip_header or (run.params or {}).get("skip_header") == "yes"
        G = _read(_network_file(run, args.source, "source_graph_file", "source"), skip)
        H = _read(_network_file(run, args.target, "target_graph_file", "target"), skip)
        page = build_report(run, G, H, truth=args.truth, go=args.go, no_iea=args.no_iea, top=args.top,
                            draw=args.draw)
        _write_whole(out, page)
    except OSError as error:
        # zelka's readers name the file in their message; Python's own errors in filename.
        text = f"{error.strerror}: {error.filename}" if error.filename else (error.strerror or str(error))
        print(f"zelka-report: {text}", file=sys.stderr)
        return 1
    except (ReportError, ValueError, ImportError) as error:
        print(f"zelka-report: {error}", file=sys.stderr)
        return 1
    print(f"Report saved to {out}")
    return 0


__all__ = ["Run", "build_report", "how_it_ended", "main", "read_alignment", "read_params", "read_stats"]
