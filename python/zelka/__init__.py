"""ZELKA++: align two protein-interaction networks.

The search is a genetic algorithm over permutations with an annealing polish, the search of the
zelka program. Read networks with read_network (or build them with Network, or hand align a
networkx graph or a file name), search with align, score any mapping with evaluate. A Result gives
its alignment as a dict, a networkx graph, GraphML for Cytoscape or a pandas DataFrame; zelka.report
writes the HTML report of a run. Failures are exceptions: OSError for files that cannot be read,
FormatError for files a reader refuses, ValueError and TypeError for bad arguments; the readers'
notes are UserWarnings.

Names are lower snake case throughout; the spellings of earlier versions (the history's best_EC,
the measures' "EC", align's threads) still work.
"""

from ._zelka import FormatError, __version__
from ._network import Network, read_network
from ._result import HISTORY_COLUMNS, HistoryRow, Measures, Result
from ._search import align, evaluate

__all__ = ["FormatError", "HISTORY_COLUMNS", "HistoryRow", "Measures", "Network", "Result", "__version__",
           "align", "evaluate", "read_network"]
