"""zelka.Network: a network as a Python container, names of any hashable kind, networkx both ways."""

import os
import warnings

from . import _zelka


class Network:
    """A network: named vertices (proteins) and undirected edges (interactions), a simple graph.

    Network(pairs) builds one from an iterable of (name, name) pairs; read_network reads one from a
    file and Network.from_networkx converts a networkx graph. Names may be str or any other
    hashable value (an int, say): such names are written to files and compared as str(name) and
    come back as they went in. Vertices are numbered by first appearance, as the edge-list reader
    numbers them; self-loops and repeated pairs are dropped.

    A Network is a read-only container of its names: len(network), name in network, iteration
    over the names in vertex-number order, network.degree(name), network.neighbors(name),
    network.number_of_edges(), network.names and network.edges.
    """

    __slots__ = ("_core", "_source", "_object_of", "_text_of", "_number_of", "_adjacency")

    def __init__(self, pairs=(), nodes=()):
        """A network from an iterable of (name, name) pairs.

        pairs: the edges, each a pair of names (str or any hashable value); vertices are
               numbered by first appearance, self-loops and repeated pairs are dropped.
        nodes: names numbered before those of the pairs (vertices without interactions stay).
        Raises TypeError for items that are not pairs, ValueError for pairs of another length and
        for two names that are alike as text (1 and "1").
        """
        pairs = pairs if isinstance(pairs, (list, tuple)) else list(pairs)
        nodes = nodes if isinstance(nodes, (list, tuple)) else list(nodes)
        if _all_str(pairs, nodes):
            self._setup(_zelka.Network(pairs, nodes), None, None, None)
            return
        names = _Texts()
        text_nodes = [names.text(node) for node in nodes]
        text_pairs = []
        for item in pairs:
            if isinstance(item, (str, bytes)) or not hasattr(item, "__len__") or len(item) != 2:
                # The core refuses it with its message.
                _zelka.Network([item])
            a, b = item
            text_pairs.append((names.text(a), names.text(b)))
        self._setup(_zelka.Network(text_pairs, text_nodes), None, names.object_of, names.text_of)

    def _setup(self, core, source, object_of, text_of):
        self._core = core
        self._source = source
        self._object_of = object_of  # text -> name, for names that are not str
        self._text_of = text_of  # name -> text, likewise
        self._number_of = None
        self._adjacency = None

    @classmethod
    def _from_core(cls, core, source=None):
        network = cls.__new__(cls)
        network._setup(core, source, None, None)
        return network

    @classmethod
    def from_networkx(cls, graph):
        """A network from a networkx graph.

        graph: a networkx Graph whose nodes are the names (str, int or any other hashable);
               isolated nodes are kept as vertices. A DiGraph or MultiGraph is read as a simple
               undirected graph (directions and repeated edges dropped) with a UserWarning.
        """
        if not hasattr(graph, "nodes") or not hasattr(graph, "edges"):
            raise TypeError("from_networkx takes a networkx graph (an object with .nodes and .edges)")
        kinds = [kind for kind, test in (("directed", "is_directed"), ("a multigraph", "is_multigraph"))
                 if getattr(graph, test, lambda: False)()]
        if kinds:
            warnings.warn(f"the networkx graph is {' and '.join(kinds)}; it is read as a simple undirected graph",
                          UserWarning, stacklevel=2)
        return cls(((a, b) for a, b, *_ in graph.edges), nodes=list(graph.nodes))

    def to_networkx(self):
        """The network as a networkx.Graph with the same names (needs networkx)."""
        nx = _import("networkx", "to_networkx", "python3-networkx")
        graph = nx.Graph()
        graph.add_nodes_from(self.names)
        graph.add_edges_from(self.edges)
        return graph

    # --- names as they went in, and their texts ----------------------------------------------------

    def _name(self, text):
        if self._object_of is None:
            return text
        return self._object_of.get(text, text)

    def _text(self, name):
        """The text of a name of this network, or None for a name of a kind it does not hold."""
        if self._text_of is not None:
            text = self._text_of.get(name)
            if text is not None:
                return text
            if type(name) is str and name not in self._object_of:
                return name
            return None
        return name if type(name) is str else None

    # --- the container -----------------------------------------------------------------------------

    @property
    def names(self):
        """The vertex names in vertex-number order."""
        texts = self._core.names
        return texts if self._object_of is None else [self._name(t) for t in texts]

    @property
    def edges(self):
        """The edges as (name, name) pairs, in increasing order of their vertex numbers."""
        pairs = self._core.edges
        if self._object_of is None:
            return pairs
        return [(self._name(a), self._name(b)) for a, b in pairs]

    def __len__(self):
        return len(self._core)

    def number_of_nodes(self):
        """The number of vertices (len(network))."""
        return len(self._core)

    def number_of_edges(self):
        """The number of edges."""
        return self._core.edge_count

    def _numbers(self):
        if self._number_of is None:
            self._number_of = {name: k for k, name in enumerate(self.names)}
        return self._number_of

    def __contains__(self, name):
        try:
            return name in self._numbers()
        except TypeError:  # an unhashable value names no vertex
            return False

    def __iter__(self):
        return iter(self.names)

    def _neighbours(self):
        if self._adjacency is None:
            numbers = self._numbers()
            adjacency = [[] for _ in range(len(numbers))]
            for a, b in self.edges:
                u, v = numbers[a], numbers[b]
                adjacency[u].append(v)
                adjacency[v].append(u)
            for row in adjacency:
                row.sort()
            self._adjacency = adjacency
        return self._adjacency

    def _number(self, name):
        try:
            return self._numbers()[name]
        except (KeyError, TypeError):
            raise KeyError(name) from None

    def degree(self, name):
        """The number of interactions of the vertex name (KeyError for a name not in the network)."""
        return len(self._neighbours()[self._number(name)])

    def neighbors(self, name):
        """The names of the vertices that share an edge with name, in vertex-number order
        (KeyError for a name not in the network)."""
        names = self.names
        return [names[k] for k in self._neighbours()[self._number(name)]]

    def __repr__(self):
        names = self.names[:3]
        shown = ", ".join(repr(n) for n in names) + (", ..." if len(self) > len(names) else "")
        source = f" from {os.fsdecode(self._source)!r}" if self._source is not None else ""
        return (f"<zelka.Network{source}: {len(self)} vertices, {self.number_of_edges()} edges"
                + (f" ({shown})" if names else "") + ">")


class _Texts:
    """The texts of names that are not all str: str names stand for themselves, any other name for
    str(name); two names alike as text are refused."""

    def __init__(self):
        self.object_of = {}  # text -> name that is not a str
        self.text_of = {}  # name that is not a str -> text
        self.plain = set()  # str names met

    def text(self, name):
        if type(name) is str:
            if name not in self.plain:
                if name in self.object_of:
                    raise ValueError(f"the names {self.object_of[name]!r} and {name!r} are alike as text")
                self.plain.add(name)
            return name
        text = self.text_of.get(name)
        if text is None:
            text = str(name)
            if text in self.plain or text in self.object_of:
                other = self.object_of.get(text, text)
                raise ValueError(f"the names {other!r} and {name!r} are alike as text")
            self.text_of[name] = text
            self.object_of[text] = name
        return text


def _all_str(pairs, nodes):
    """True when every name of pairs and nodes is a str, or when pairs hold something that is not
    a pair of names (which the core refuses with its message)."""
    try:
        return all(type(a) is str and type(b) is str for a, b in pairs) and all(type(n) is str for n in nodes)
    except (TypeError, ValueError):
        return True


def _import(module, what, package):
    """module, or an ImportError that says which Debian package brings it."""
    try:
        return __import__(module)
    except ImportError as error:
        raise ImportError(f"{what} needs {module} (Debian: apt-get install {package})") from error


def read_network(path, skip_header=False, **options):
    """Reads a network file with zelka's readers.

    path:        the file (str, bytes or os.PathLike); its name chooses the format: .gw (LEDA),
                 .sif, or an edge list for any other name (which also reads STRING, BioGRID
                 TAB3 and PSI-MITAB tables, and .csv files as comma-separated values); a final
                 .gz is gunzipped first.
    skip_header: skip the first line of an edge list or SIF file when it is a header (such as
                 Node1<TAB>Node2), as zelka's --skip-header does; .gw files are not affected.
    options:     further settings of the readers, by the names of the core's read_network:
                 min_score (read only the lines of an edge list scoring at least this in their
                 third column, STRING's combined_score: 400, 700, 900), biogrid_names ('symbol',
                 'systematic' or 'entrez') and experimental_system_type ('physical' or 'genetic')
                 for BioGRID tables, as --min-score, --biogrid-names, --experimental-system-type.
    Returns a Network, made simple. The notes zelka writes on standard error (repeated and
    self-interactions, a first line that looks like a header or skipped as one, what a table's
    layout or score cut left out, a network without interactions) are UserWarnings. Raises OSError
    (FileNotFoundError for a missing file) when the file cannot be read, FormatError when the
    reader refuses it.
    """
    return Network._from_core(_zelka.read_network(path, skip_header, **options), source=path)


def as_network(network, role):
    """A Network from what align and evaluate take for G and H: a Network, a file name (str, bytes
    or os.PathLike, read with read_network) or a networkx graph."""
    if isinstance(network, Network):
        return network
    if isinstance(network, (str, bytes, os.PathLike)):
        return read_network(network)
    if hasattr(network, "nodes") and hasattr(network, "edges") and hasattr(network, "adj"):
        return Network.from_networkx(network)
    raise TypeError(f"{role} must be a zelka.Network, a file name or a networkx graph, "
                    f"not {type(network).__name__}")
