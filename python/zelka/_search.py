"""zelka.align and zelka.evaluate: the search and the scoring over the networks users have."""

import os

from . import _zelka
from ._network import as_network
from ._result import HistoryRow, Measures, Result


def cpu_count():
    """The cores this process may run on (its CPU affinity, as a Slurm job or taskset sets it)."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # no sched_getaffinity on this platform
        return os.cpu_count() or 1


def thread_count(n_jobs, threads):
    """Worker threads for n_jobs as scikit-learn counts them (1 by default, -1 for all cores, -2 for
    all but one, ...), or for the earlier threads (0 for all cores)."""
    if threads is not None:
        if n_jobs is not None:
            raise TypeError("give n_jobs or its earlier name threads, not both")
        if type(threads) is not int and not hasattr(threads, "__index__"):
            raise TypeError(f"threads must be an integer, not {type(threads).__name__}")
        threads = threads.__index__()
        if threads < 0:
            raise ValueError("threads must be 0 (all cores) or a count up to 4096")
        return cpu_count() if threads == 0 else threads
    n_jobs = 1 if n_jobs is None else n_jobs
    if isinstance(n_jobs, bool) or not hasattr(n_jobs, "__index__"):
        raise TypeError(f"n_jobs must be an integer, not {type(n_jobs).__name__}")
    n_jobs = n_jobs.__index__()
    if n_jobs == 0:
        raise ValueError("n_jobs must be a count of threads (1 or more) or -1 for all cores, -2 for all but one, ...")
    if n_jobs < 0:
        return max(1, cpu_count() + 1 + n_jobs)
    return n_jobs


def _texts_of_mapping(mapping, G, H, what):
    """A mapping {G name: H name} (or an iterable of pairs) in the texts of the core; a name of a
    kind the network does not hold is unknown to it."""
    items = mapping.items() if hasattr(mapping, "items") else mapping
    out = []
    for item in items:
        if isinstance(item, (str, bytes)) or not hasattr(item, "__len__") or len(item) != 2:
            out.append(item)  # the core refuses it with its message
            continue
        g, h = item
        tg, th = G._text(g), H._text(h)
        if tg is None:
            raise ValueError(f"Unknown source network vertex in {what}: {g}")
        if th is None:
            raise ValueError(f"Unknown target network vertex in {what}: {h}")
        out.append((tg, th))
    return out


def _texts_of_similarity(similarity, G, H):
    """A similarity dict {(g, h): score} in the texts of the core; a file name as it is. Pairs
    naming a kind of name a network does not hold cannot name its proteins: they keep a text no
    protein has, so that the core counts them with the others it ignores."""
    if not isinstance(similarity, dict) or (G._text_of is None and H._text_of is None):
        return similarity
    out = {}
    for key, score in similarity.items():
        if isinstance(key, (str, bytes)) or not hasattr(key, "__len__") or len(key) != 2:
            out[key] = score
            continue
        g, h = key
        tg, th = G._text(g), H._text(h)
        out[(_absent_text(G) if tg is None else tg, _absent_text(H) if th is None else th)] = score
    return out


def _texts_of_truth(truth, G, H):
    """A truth dict {G name: H name, or a list or set of H names} in the texts of the core, each
    value a list of texts; a name a network does not hold keeps a text no protein has, so that the
    core leaves the pair out and counts it with the others."""
    out = {}
    for g, partners in truth.items():
        tg = G._text(g)
        key = _absent_text(G) if tg is None else tg
        names = partners if isinstance(partners, (list, set, frozenset)) else [partners]
        texts = [_absent_text(H) if H._text(h) is None else H._text(h) for h in names]
        out.setdefault(key, []).extend(texts)
    return out


def _absent_text(network):
    """A text that names no vertex of network."""
    names = set(network._core.names)
    text = "\0"
    while text in names:
        text += "\0"
    return text


def _go_pair(go, G, H):
    """go as the core takes it: (G annotations, H annotations), each a file or a dict
    {protein: GO terms} in the core's texts. One file or dict stands for both networks."""
    if isinstance(go, (tuple, list)):
        if len(go) != 2:
            raise ValueError(f"go must be a file, a dict or a pair (G annotations, H annotations); got {len(go)} items")
        g_side, h_side = go
    else:
        g_side = h_side = go

    def side(annotations, network):
        if isinstance(annotations, dict) and network._text_of is not None:
            # Keys of a kind the network does not hold are proteins of another network: left out.
            return {network._text(k): v for k, v in annotations.items() if network._text(k) is not None}
        return annotations

    return side(g_side, G), side(h_side, H)


def evaluate(G, H, mapping, similarity=None, similarity_scale="max", truth=None, go=None, no_iea=False):
    """Scores a mapping of G's proteins onto H's as zelka-eval scores an alignment file.

    G, H:             the source and target networks: a Network, a network file (read with
                      read_network) or a networkx graph (G may not have more vertices than H).
    mapping:          {G name: H name} (or an iterable of pairs) naming every G protein once and
                      no H protein twice.
    similarity:       node data for node_score: None, a similarity table file ("G-name H-name
                      score" lines, as --similarity reads it) or a dict {(g, h): score}.
    similarity_scale: "max" (scores divided by the largest) or "none" (taken as they are, at most 1).
    truth:            None, a truth file ("G-name H-name" lines, as zelka-eval --truth reads it) or
                      a dict {G name: H name, or a list or set of H names for one-to-many
                      partners}: node correctness against it; pairs naming proteins missing from
                      G or H are left out with a warning, as in a file.
    go:               None, or GO annotations for GO consistency: a pair (G annotations,
                      H annotations), each a file (GAF 2.x or "protein GO:nnnnnnn [evidence]"
                      lines) or a dict {protein: set of GO IDs}; one file or dict for both.
    no_iea:           leave out annotations with evidence code IEA (needs go; files only).
    Returns a Measures dict of zelka-eval's keys in lower case: source_edges, conserved_edges,
    induced_edges, union_edges (int), ec, ics, s3, node_score, node_correctness (float),
    lccs_proteins, lccs_interactions (int); with truth truth_pairs, truth_correct (int),
    truth_node_correctness (float); with go go_annotated_pairs (int), go_consistency, go_sharing
    (float). The ratios are computed from the integer counts in double precision. Raises
    ValueError for a mapping that leaves a G protein out, names an unknown protein or names one
    twice.
    """
    G, H = as_network(G, "G"), as_network(H, "H")
    if isinstance(truth, dict):
        truth = _texts_of_truth(truth, G, H)
    if go is not None:
        go = _go_pair(go, G, H)
    return Measures(_zelka.evaluate(G._core, H._core, _texts_of_mapping(mapping, G, H, "mapping"),
                                    _texts_of_similarity(similarity, G, H), similarity_scale, truth, go, no_iea))


def align(G, H, measure="S3", seconds=60.0, n_jobs=None, seed=None, preset="memetic", similarity=None,
          alpha=1.0, on_progress=None, population=None, generations=None, similarity_scale="max", start=None,
          threads=None):
    """Aligns G onto H with zelka's search; returns a Result.

    G, H:             the source and target networks: a Network, a network file (read with
                      read_network) or a networkx graph (G may not have more vertices than H).
    measure:          the edge measure to optimise: "EC", "ICS" or "S3".
    seconds:          time of the whole search (> 0).
    n_jobs:           worker threads as scikit-learn counts them: 1 (the default, as zelka -t),
                      N, -1 for all the cores this process may use, -2 for all but one, ...
    seed:             0 to 2**32 - 1, as --seed; None draws one (Result.seed reports it).
    preset:           "memetic": zelka's --quality --time-limit seconds (the first generation, then
                      the rest of the time polishing); "ga": the genetic algorithm alone,
                      --time-limit seconds.
    similarity:       node data as --similarity reads it: None, a similarity table file ("G-name
                      H-name score" lines) or a dict {(g, h): score}; pairs not named score 0,
                      pairs naming proteins missing from G or H are ignored with a UserWarning.
    alpha:            weight of the edge measure against the node score, as -a (needs similarity
                      when not 1).
    on_progress:      called with the latest HistoryRow at most four times a second, during the
                      polish with a row of the best alignment so far.
    population:       population size P (default 50 for "memetic", 2000 for "ga").
    generations:      at most this many generations (default: until the time is up).
    similarity_scale: "max" (scores divided by the largest) or "none" (taken as they are, at most 1).
    start:            a mapping {G name: H name} of every G protein (a Result.mapping, say) to start
                      from, as --start: it takes the place of the worst member of the first
                      generation, so the search continues from it and ends no lower.
    threads:          the earlier name of n_jobs: worker threads, 0 for all cores.
    With a seed, preset="ga", a population and a generations bound (and seconds large enough),
    the search gives exactly what zelka gives for the same seed, -p, -n and -t. The GIL is
    released while the search runs; Ctrl-C stops it with KeyboardInterrupt, and an exception
    raised by on_progress stops it and is raised here.
    """
    G, H = as_network(G, "G"), as_network(H, "H")
    workers = thread_count(n_jobs, threads)
    if workers > 4096:
        raise ValueError("n_jobs must be at most 4096 threads")
    progress = None if on_progress is None else (lambda row: on_progress(HistoryRow._make(row)))
    if start is not None:
        start = _texts_of_mapping(start, G, H, "start")
    core = _zelka.align(G._core, H._core, measure, seconds, workers, seed, preset,
                        _texts_of_similarity(similarity, G, H), alpha, progress, population, generations,
                        similarity_scale, start)
    return Result(core, G, H)
