"""zelka.align_many and zelka.MultiResult: several networks aligned at once (zelka-multi)."""

import os

from . import _zelka
from ._network import as_network
from ._result import _ratio
from ._search import _texts_of_similarity, thread_count


class MultiResult:
    """The best multiple alignment align_many found.

    networks: the networks, in the order given; slots: the slots that hold a protein, each a tuple
    of one name (or None) per network; measures: the measures of the whole alignment; pairs: every
    induced pair, with its counts, measures and mapping; score, seed, generations. write(prefix)
    writes the files zelka-multi writes.
    """

    __slots__ = ("_core", "networks", "_slots", "_pairs", "_measures")

    def __init__(self, core, networks):
        self._core = core
        self.networks = networks
        self._slots = None
        self._pairs = None
        self._measures = None

    @property
    def slots(self):
        """The slots that hold a protein: tuples of one name (or None) per network, names as the
        networks hold them."""
        if self._slots is None:
            self._slots = [tuple(None if text is None else network._name(text)
                                 for network, text in zip(self.networks, slot)) for slot in self._core.slots]
        return self._slots

    @property
    def pairs(self):
        """{(source, target): dict} for every pair of networks by their index in the list (the
        source is the one with fewer proteins; of two of the same size, the earlier): source_edges,
        conserved_edges, induced_edges, union_edges, aligned (int); ec, ics, s3 (from the counts in
        double precision), node_score, node_correctness, score (float); mapping {source name:
        target name} of the source proteins whose slot holds a target protein."""
        if self._pairs is None:
            self._pairs = {}
            for (s, t), core in self._core.pairs.items():
                pair = {key: core[key] for key in ("source_edges", "conserved_edges", "induced_edges", "union_edges",
                                                   "aligned")}
                pair["ec"] = _ratio(core["conserved_edges"], core["source_edges"])
                pair["ics"] = _ratio(core["conserved_edges"], core["induced_edges"])
                pair["s3"] = _ratio(core["conserved_edges"], core["union_edges"])
                pair["node_score"] = core["node_score"]
                pair["node_correctness"] = core["node_correctness"]
                pair["score"] = core["score"]
                source, target = self.networks[s], self.networks[t]
                pair["mapping"] = {source._name(a): target._name(b) for a, b in core["mapping"].items()}
                self._pairs[(s, t)] = pair
        return self._pairs

    @property
    def measures(self):
        """The measures of the whole alignment by zelka-multi's statistics keys in lower case:
        networks, slots, used_slots, coverage, conserved_2 .. conserved_k (int), score, mean_ec,
        mean_ics, mean_s3, mean_node_score (the means over the pairs) and conserved_share (float)."""
        if self._measures is None:
            self._measures = {key.lower(): value for key, value in self._core.measures.items()}
            pairs = self.pairs.values()
            for key in ("ec", "ics", "s3"):
                self._measures["mean_" + key] = sum(p[key] for p in pairs) / len(pairs)
        return self._measures

    @property
    def score(self):
        """The fitness: the mean over the pairs of each pair's fitness."""
        return self._core.score

    @property
    def seed(self):
        """The seed of the search (drawn when align_many was given none)."""
        return self._core.seed

    @property
    def generations(self):
        """Generations run."""
        return self._core.generations

    def write(self, prefix):
        """Writes <prefix>_multi_alignment.tsv and <prefix>_multi_stats.txt as zelka-multi writes
        them (the header names the networks as align_many's names do); returns their names.
        Raises OSError (FileNotFoundError for a missing folder) when a file cannot be written."""
        return self._core.write(prefix)

    def __repr__(self):
        m = self.measures
        return (f"<zelka.MultiResult: {m['networks']} networks, mean S3 {m['mean_s3']:.6f}, "
                f"coverage {m['coverage']}>")


MultiResult.__module__ = "zelka"


def align_many(networks, measure="S3", seconds=60.0, n_jobs=None, seed=None, names=None, slots=None,
               similarities=None, alpha=1.0, similarity_scale="max", population=None, generations=None):
    """Aligns several networks at once with zelka-multi's search; returns a MultiResult.

    networks:         two or more networks, each once: Network, network files (read with
                      read_network) or networkx graphs.
    measure:          the edge measure of every pair: "EC", "ICS" or "S3".
    seconds:          time of the whole search (> 0), as zelka-multi --quality --time-limit.
    n_jobs:           worker threads as align counts them: 1 (the default), N, -1 for all cores, ...
    seed:             0 to 2**32 - 1; None draws one (MultiResult.seed reports it).
    names:            the networks' names in the files' header (default: a file's name as given,
                      else N1, N2, ...).
    slots:            the number of slots (default: the largest network's size).
    similarities:     {(i, j): table} for pairs of networks by their index in the list: a
                      similarity table file (rows network i) or a dict {(i-name, j-name): score},
                      as align's similarity.
    alpha:            weight of the edge measure against the node score of the pairs with a table.
    similarity_scale: "max" or "none", as align's.
    population:       the first generation's size (default 50).
    generations:      generations before the polish (default 1).
    The GIL is released while the search runs; Ctrl-C stops it with KeyboardInterrupt.
    """
    given = list(networks)
    for a in range(len(given)):
        for b in range(a + 1, len(given)):
            x, y = given[a], given[b]
            paths = isinstance(x, (str, bytes, os.PathLike)) and isinstance(y, (str, bytes, os.PathLike))
            if x is y or (paths and os.path.exists(x) and os.path.exists(y) and os.path.samefile(x, y)):
                raise ValueError(f"The same network is given twice (networks {a} and {b}): give each network once")
    networks = [as_network(n, f"network {k}") for k, n in enumerate(given)]
    if names is None:
        names = [os.fsdecode(n) if isinstance(n, (str, bytes, os.PathLike)) else f"N{k + 1}"
                 for k, n in enumerate(given)]
    workers = thread_count(n_jobs, None)
    if workers > 4096:
        raise ValueError("n_jobs must be at most 4096 threads")
    if similarities is not None:
        similarities = {key: _texts_of_similarity(value, networks[key[0]], networks[key[1]])
                        if isinstance(key, tuple) and len(key) == 2 and all(isinstance(k, int) for k in key)
                        and all(0 <= k < len(networks) for k in key) else value
                        for key, value in similarities.items()}
    core = _zelka.align_many([n._core for n in networks], measure, seconds, workers, seed, names, slots,
                             similarities, alpha, similarity_scale, population, generations)
    return MultiResult(core, networks)
