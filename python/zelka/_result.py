"""zelka.Result, the measures dict and the history rows: what a search and a scoring hand back."""

import collections
import math

from . import _zelka
from ._network import _import

HISTORY_COLUMNS = ("generation", "elapsed_seconds", "best_score", "mean_score", "best_ec", "best_ics",
                   "best_s3", "best_node_score", "phase")

# Spellings of earlier versions, kept working: history columns and measure keys.
_OLD_COLUMNS = {"best_EC": "best_ec", "best_ICS": "best_ics", "best_S3": "best_s3"}
_OLD_KEYS = {"EC": "ec", "ICS": "ics", "S3": "s3"}


class HistoryRow(collections.namedtuple("HistoryRow", HISTORY_COLUMNS)):
    """One row of a search's history (Result.history, on_progress).

    generation       the generation the row follows (0: the first generation; in the polish, the
                     last generation run)
    elapsed_seconds  seconds since the search started
    best_score       fitness of the best alignment so far
    mean_score       mean fitness of the population (nan in the rows of the polish)
    best_ec, best_ics, best_s3, best_node_score
                     the measures of the best alignment so far
    phase            "ga" for a generation, "polish" for a row of the annealing polish

    The columns are those of zelka's --history file up to its phase column, in lower case (the
    file's best_EC, best_ICS and best_S3 also work here as names of best_ec, best_ics, best_s3).
    """

    __slots__ = ()

    best_EC = property(lambda self: self.best_ec, doc="best_ec by its earlier name.")
    best_ICS = property(lambda self: self.best_ics, doc="best_ics by its earlier name.")
    best_S3 = property(lambda self: self.best_s3, doc="best_s3 by its earlier name.")

    def _replace(self, **changes):
        return super()._replace(**{_OLD_COLUMNS.get(k, k): v for k, v in changes.items()})


HistoryRow.__module__ = "zelka"


class Measures(dict):
    """The counts and measures of an alignment, by zelka-eval's keys in lower case: source_edges,
    conserved_edges, induced_edges, union_edges, ec, ics, s3, node_score, node_correctness,
    lccs_proteins, lccs_interactions, and the truth and GO keys when given. measures["EC"],
    ["ICS"] and ["S3"] (the earlier keys) give ec, ics and s3."""

    __slots__ = ()

    def __missing__(self, key):
        new = _OLD_KEYS.get(key)
        if new is None or new not in self:
            raise KeyError(key)
        return self[new]

    def __contains__(self, key):
        return dict.__contains__(self, key) or dict.__contains__(self, _OLD_KEYS.get(key, key))

    def get(self, key, default=None):
        return self[key] if key in self else default


Measures.__module__ = "zelka"


def _ratio(part, whole):
    return part / whole if whole else (math.nan if part == 0 else math.inf)


class Result:
    """The best alignment a search (align) found.

    mapping: {G name: H name}; score (the fitness), ec, ics, s3, node_score, node_correctness: its
    measures, computed from the integer counts in double precision; measures: the dict evaluate
    gives for mapping; generations: generations run; seed: the seed used; history: the rows of
    the search (HistoryRow); G and H: the networks. write(prefix) writes the result files zelka
    writes; conserved_subgraph() and to_networkx() give networkx graphs, to_graphml(path) the
    aligned network for Cytoscape, alignment_frame() a pandas DataFrame.
    """

    __slots__ = ("_core", "G", "H", "_mapping", "_measures", "_history")

    def __init__(self, core, G, H):
        self._core = core
        self.G = G
        self.H = H
        self._mapping = None
        self._measures = None
        self._history = None

    @property
    def mapping(self):
        """The best alignment: {G name: H name}, names as the networks hold them."""
        if self._mapping is None:
            self._mapping = {self.G._name(g): self.H._name(h) for g, h in self._core.mapping.items()}
        return self._mapping

    @property
    def measures(self):
        """The counts and measures of the best alignment (Measures), as evaluate gives them."""
        if self._measures is None:
            self._measures = Measures(self._core.measures)
        return self._measures

    @property
    def score(self):
        """The fitness: alpha x the edge measure + (1 - alpha) x the node score."""
        return self._core.score

    ec = property(lambda self: self.measures["ec"], doc="Edge correctness: conserved edges / edges of G.")
    ics = property(lambda self: self.measures["ics"],
                   doc="Induced conserved structure: conserved edges / edges of H between the images.")
    s3 = property(lambda self: self.measures["s3"],
                  doc="Symmetric substructure score: conserved edges / edges of the union of both on the image.")
    node_score = property(lambda self: self.measures["node_score"],
                          doc="Mean similarity of each G protein and its image (0 without similarity).")
    node_correctness = property(lambda self: self.measures["node_correctness"],
                                doc="Share of G proteins mapped onto the H protein of the same name.")

    @property
    def seed(self):
        """The seed of the search (drawn when align was given none)."""
        return self._core.seed

    @property
    def generations(self):
        """Generations run."""
        return self._core.generations

    @property
    def history(self):
        """The search's rows (HistoryRow): one per generation (phase "ga", from generation 0), then
        the rows of the polish (phase "polish") at the pace of on_progress, a few a second; every
        row handed to on_progress is among them. pandas.DataFrame(result.history) makes a table."""
        if self._history is None:
            self._history = [HistoryRow._make(row) for row in self._core.history]
        return self._history

    def write(self, prefix):
        """Writes the files zelka writes at the end of a run, for this result.

        prefix: the prefix of the file names (str or os.PathLike); its folder must exist.
        Writes <prefix>_final_stats.txt (the statistics block, generation -1),
        <prefix>_final_alignment.txt (one "G-name H-name" line per G protein) and
        <prefix>_final_visualize.sif (the conserved common subgraph), byte for byte as zelka
        writes them for the same alignment, measure, alpha and similarity. Returns the three file
        names. Raises OSError (FileNotFoundError for a missing folder) when a file cannot be
        created or written.
        """
        return self._core.write(prefix)

    # --- the aligned network ---------------------------------------------------------------------

    def _aligned(self):
        """(ids, nodes, edges) of the aligned network: nodes with names as the networks hold them."""
        ids, nodes, edges = _zelka.aligned_network(self.G._core, self.H._core, self._core.mapping)
        nodes = [(None if g is None else self.G._name(g), self.H._name(h), *rest) for g, h, *rest in nodes]
        return ids, nodes, edges

    def to_networkx(self):
        """The aligned network as a networkx.Graph, as to_graphml writes it.

        Nodes: each G protein with its image, keyed "H-name=G-name" (as the conserved-subgraph SIF
        file names an aligned pair), and each H protein nothing maps onto, keyed by its name;
        attributes g_protein (None for an unmatched H protein), h_protein (names as the networks
        hold them), g_degree, h_degree, conserved (its conserved interactions) and in_lccs (in the
        largest connected component of the conserved subgraph). Edges: every interaction of either
        network once, with interaction "conserved", "G only" or "H only". Needs networkx.
        """
        nx = _import("networkx", "to_networkx", "python3-networkx")
        ids, nodes, edges = self._aligned()
        graph = nx.Graph()
        for key, (g, h, g_degree, h_degree, conserved, in_lccs) in zip(ids, nodes):
            graph.add_node(key, g_protein=g, h_protein=h, g_degree=g_degree, h_degree=h_degree,
                           conserved=conserved, in_lccs=in_lccs)
        graph.add_edges_from((ids[a], ids[b], {"interaction": kind}) for a, b, kind in edges)
        return graph

    def to_graphml(self, path):
        """Writes the aligned network (to_networkx) as GraphML for Cytoscape and Gephi, as
        zelka-eval --graphml writes it.

        path: the file (str or os.PathLike), written whole through a temporary.
        Raises OSError (FileNotFoundError for a missing folder) when it cannot be written.
        """
        _zelka.write_graphml(self.G._core, self.H._core, self._core.mapping, path)

    def conserved_subgraph(self):
        """The conserved common subgraph as a networkx.Graph: the G proteins that a conserved
        interaction touches (keyed by their names, attribute image: the H protein) and the
        conserved interactions, as the _final_visualize.sif file holds them. Needs networkx."""
        nx = _import("networkx", "conserved_subgraph", "python3-networkx")
        _, nodes, edges = self._aligned()
        graph = nx.Graph()
        for a, b, kind in edges:
            if kind == "conserved":
                for k in (a, b):
                    graph.add_node(nodes[k][0], image=nodes[k][1])
                graph.add_edge(nodes[a][0], nodes[b][0])
        return graph

    def alignment_frame(self):
        """The alignment as a pandas.DataFrame, one row per G protein in G's vertex order:
        g_protein, h_protein, g_degree, h_degree, conserved (its conserved interactions),
        conserved_share (conserved / g_degree, nan for a protein without interactions) and in_lccs.
        Needs pandas (ImportError otherwise)."""
        pandas = _import("pandas", "alignment_frame", "python3-pandas")
        _, nodes, _ = self._aligned()
        rows = [(g, h, gd, hd, c, _ratio(c, gd) if gd else math.nan, lccs)
                for g, h, gd, hd, c, lccs in nodes if g is not None]
        return pandas.DataFrame.from_records(
            rows, columns=["g_protein", "h_protein", "g_degree", "h_degree", "conserved", "conserved_share",
                           "in_lccs"])

    def __repr__(self):
        return (f"<zelka.Result: S3 {self.s3:.6f}, EC {self.ec:.6f}, ICS {self.ics:.6f}, "
                f"{self.generations} generations, seed {self.seed}>")
