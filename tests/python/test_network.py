"""zelka.Network: from files through zelka's readers, from name pairs, from and to networkx."""

import gzip
import os
import threading
import warnings

import pytest

import zelka

from conftest import run

GW = "LEDA.GRAPH\nstring\nshort\n-2\n3\n|{a}|\n|{b}|\n|{c}|\n2\n1 2 0 |{}|\n2 3 0 |{}|\n"
SIF = "a pp b c\n# comment\nc pd d\n"
EDGE_LIST = "a b\nb c\n\nc d extra words\n"


@pytest.mark.parametrize(
    "name, text, names, edges",
    [
        ("net.gw", GW, ["a", "b", "c"], [("a", "b"), ("b", "c")]),
        ("net.sif", SIF, ["a", "b", "c", "d"], [("a", "b"), ("a", "c"), ("c", "d")]),
        ("net.txt", EDGE_LIST, ["a", "b", "c", "d"], [("a", "b"), ("b", "c"), ("c", "d")]),
        # The ending is case-sensitive: net.GW is an edge list (of its first words).
        ("net.GW", "x y\n", ["x", "y"], [("x", "y")]),
    ],
)
def test_read_network_reads_each_format_by_its_ending(tmp_path, name, text, names, edges):
    path = tmp_path / name
    path.write_text(text)
    network = zelka.read_network(str(path))
    assert len(network) == len(names)
    assert network.names == names
    assert network.edges == edges


def test_read_network_counts_as_the_binary_announces(tmp_path, zelka_binary, example_pair):
    # zelka prints "Graph <file> read. <n> vertices, <m> edges." for each network it reads.
    status, out, _ = run(zelka_binary, ["-G", example_pair[0], "-H", example_pair[1], "-o", "x", "-m", "S3",
                                        "-p", "2", "-n", "0", "-f", "0", "--seed", "1"], tmp_path)
    assert status == 0
    for path in example_pair:
        network = zelka.read_network(path)
        assert f"Graph {path} read. {len(network)} vertices, {len(network.edges)} edges." in out


def test_read_network_takes_path_objects_and_prints_nothing(tmp_path, capfd):
    path = tmp_path / "net.txt"
    path.write_text(EDGE_LIST)
    assert zelka.read_network(path).names == ["a", "b", "c", "d"]
    out, err = capfd.readouterr()
    assert (out, err) == ("", "")


@pytest.mark.parametrize("name, text", [("net.txt", "Node1\tNode2\na b\nb c\n"), ("net.sif", "Node1 pp Node2\na pp b\nb pp c\n")])
def test_skip_header_passes_over_the_first_line_and_the_binarys_header_note_is_a_warning(tmp_path, zelka_binary,
                                                                                        name, text):
    path = tmp_path / name
    path.write_text(text)
    with pytest.warns(UserWarning) as skipped:
        assert zelka.read_network(str(path), skip_header=True).edges == [("a", "b"), ("b", "c")]
    assert [str(w.message) for w in skipped] == [f"{path}: the first line (Node1 Node2) looks like a header; it is skipped."]
    with pytest.warns(UserWarning) as warned:
        assert "Node1" in zelka.read_network(str(path)).names
    status, _, err = run(zelka_binary, ["-G", str(path), "-H", str(path), "-o", "x", "-m", "S3", "-p", "2", "-n",
                                        "0", "-f", "0", "--seed", "1"], tmp_path)
    assert status == 0
    # The binary's note in Python's words.
    note = f"{path}: the first line (Node1 Node2) looks like a header; use {{}} to skip it."
    assert err.splitlines()[0] == note.format("--skip-header")
    assert [str(w.message) for w in warned] == [note.format("skip_header=True")]


def test_skip_header_leaves_gw_files_as_they_are(tmp_path):
    path = tmp_path / "net.gw"
    path.write_text(GW)
    assert zelka.read_network(str(path), skip_header=True).edges == zelka.read_network(str(path)).edges


def test_compressed_networks_are_read_by_the_name_without_gz(tmp_path):
    path = tmp_path / "net.sif.gz"
    with gzip.open(path, "wt") as f:
        f.write(SIF)
    assert zelka.read_network(path).edges == [("a", "b"), ("a", "c"), ("c", "d")]


def test_a_network_from_pairs_numbers_vertices_by_first_appearance():
    network = zelka.Network([("b", "a"), ("a", "c"), ["c", "d"]])
    assert network.names == ["b", "a", "c", "d"]
    assert network.edges == [("b", "a"), ("a", "c"), ("c", "d")]
    assert len(network) == 4
    assert repr(network) == "<zelka.Network: 4 vertices, 3 edges ('b', 'a', 'c', ...)>"


def test_a_network_from_pairs_is_a_simple_graph():
    # Repeats in either orientation and self-loops are dropped; the looping vertex stays.
    network = zelka.Network([("a", "b"), ("b", "a"), ("a", "b"), ("c", "c"), ("b", "c")])
    assert network.names == ["a", "b", "c"]
    assert network.edges == [("a", "b"), ("b", "c")]


def test_a_network_from_pairs_matches_the_reader_of_the_same_edge_list(example_pair):
    read = zelka.read_network(example_pair[0])
    built = zelka.Network(line.split()[:2] for line in open(example_pair[0]) if line.strip())
    assert built.names == read.names
    assert sorted(built.edges) == sorted(read.edges)


@pytest.mark.parametrize("name, text", [("net.txt", "a b\nb a\na a\nb c\na b\n"), ("net.sif", "a pp b a b\nb pp a c\n")])
def test_repeats_and_self_interactions_are_dropped_with_the_binarys_notice_as_a_warning(tmp_path, zelka_binary,
                                                                                       name, text):
    path = tmp_path / name
    path.write_text(text)
    with pytest.warns(UserWarning) as warned:
        network = zelka.read_network(str(path))
    assert network.edges == [("a", "b"), ("b", "c")]
    status, _, err = run(zelka_binary, ["-G", str(path), "-H", str(path), "-o", "x", "-m", "S3", "-p", "2", "-n",
                                        "0", "-f", "0", "--seed", "1"], tmp_path)
    assert status == 0
    assert [str(w.message) for w in warned] == [err.splitlines()[0]]
    assert "self-interactions ignored" in err


def test_a_simple_file_reads_without_a_warning(tmp_path):
    path = tmp_path / "net.txt"
    path.write_text(EDGE_LIST)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        zelka.read_network(str(path))


def test_names_that_are_not_utf8_survive_as_surrogate_escapes(tmp_path):
    path = tmp_path / "net.txt"
    path.write_bytes(b"caf\xe9 b\n")
    network = zelka.read_network(str(path))
    assert network.names[0].encode("utf-8", "surrogateescape") == b"caf\xe9"
    assert zelka.Network(network.edges).names == network.names


@pytest.mark.parametrize(
    "pairs, error",
    [
        ([("a", "b", "c")], ValueError),
        ([("a",)], ValueError),
        (["ab"], TypeError),
        ([5], TypeError),
        ([("a", [1])], TypeError),  # a list is no name: it cannot be hashed
        ([(1, "1")], ValueError),  # two names alike as text
    ],
)
def test_a_network_from_bad_pairs_is_refused(pairs, error):
    with pytest.raises(error):
        zelka.Network(pairs)


def test_networkx_round_trip_keeps_nodes_and_edges():
    nx = pytest.importorskip("networkx")
    g = nx.Graph()
    g.add_edges_from([("a", "b"), ("b", "c"), ("c", "a"), ("c", "d")])
    g.add_node("lonely")  # a vertex without interactions survives the trip
    g.add_edge("d", "d")  # a self-loop does not: networks are simple graphs
    network = zelka.Network.from_networkx(g)
    assert network.names == ["a", "b", "c", "d", "lonely"]
    assert len(network.edges) == 4
    back = network.to_networkx()
    assert isinstance(back, nx.Graph)
    assert sorted(back.nodes) == sorted(g.nodes)
    g.remove_edge("d", "d")
    assert {frozenset(e) for e in back.edges} == {frozenset(e) for e in g.edges}


def test_networkx_multigraphs_and_digraphs_become_simple_graphs_with_a_warning():
    nx = pytest.importorskip("networkx")
    cases = [(nx.MultiGraph([("a", "b"), ("a", "b"), ("b", "c")]), "a multigraph"),
             (nx.DiGraph([("a", "b"), ("b", "a"), ("b", "c")]), "directed"),
             (nx.MultiDiGraph([("a", "b"), ("b", "a"), ("b", "c")]), "directed and a multigraph")]
    for g, kind in cases:
        with pytest.warns(UserWarning, match=f"the networkx graph is {kind}; it is read as a simple undirected graph"):
            assert zelka.Network.from_networkx(g).edges == [("a", "b"), ("b", "c")]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        zelka.Network.from_networkx(nx.Graph([("a", "b")]))


def test_networkx_nodes_of_any_kind_come_back_as_they_went_in():
    nx = pytest.importorskip("networkx")
    g = nx.Graph([(1, 2), (2, (3, "x")), ((3, "x"), 1)])
    g.add_node(7.5)
    network = zelka.Network.from_networkx(g)
    assert network.names == [1, 2, (3, "x"), 7.5]
    assert sorted(map(frozenset, network.edges), key=str) == sorted(map(frozenset, g.edges), key=str)
    back = network.to_networkx()
    assert set(back.nodes) == set(g.nodes) and {frozenset(e) for e in back.edges} == {frozenset(e) for e in g.edges}
    with pytest.raises(TypeError):
        zelka.Network.from_networkx([("a", "b")])


def test_a_network_is_a_container_of_its_names():
    network = zelka.Network([("a", "b"), ("b", "c"), ("c", "a"), ("c", "d")], nodes=["lonely"])
    assert len(network) == network.number_of_nodes() == 5
    assert network.number_of_edges() == 4
    assert list(network) == ["lonely", "a", "b", "c", "d"]
    assert "a" in network and "x" not in network and 1 not in network and ["a"] not in network
    assert [network.degree(n) for n in network] == [0, 2, 2, 3, 1]
    assert network.neighbors("c") == ["a", "b", "d"]
    assert network.neighbors("lonely") == []
    for missing in ("x", 1):
        with pytest.raises(KeyError):
            network.degree(missing)
        with pytest.raises(KeyError):
            network.neighbors(missing)


def test_names_that_are_not_strings_keep_their_kind_and_are_written_as_text():
    network = zelka.Network([(1, 2), (2, 3), (3, "four")])
    assert network.names == [1, 2, 3, "four"]
    assert network.edges == [(1, 2), (2, 3), (3, "four")]
    assert 2 in network and "2" not in network and "four" in network
    assert network.degree(3) == 2 and network.neighbors(3) == [2, "four"]
    assert repr(network) == "<zelka.Network: 4 vertices, 3 edges (1, 2, 3, ...)>"


def test_a_network_read_from_a_file_names_it_in_its_repr(tmp_path):
    path = tmp_path / "net.txt"
    path.write_text(EDGE_LIST)
    assert repr(zelka.read_network(path)) == f"<zelka.Network from {str(path)!r}: 4 vertices, 3 edges ('a', 'b', 'c', ...)>"


def test_a_network_of_the_example_pair_aligns_after_a_networkx_round_trip(example_networks):
    pytest.importorskip("networkx")
    G, H = example_networks
    again = zelka.Network.from_networkx(G.to_networkx())
    assert again.names == G.names
    assert sorted(map(frozenset, again.edges)) == sorted(map(frozenset, G.edges))
    identity = {name: name for name in G.names}
    assert zelka.evaluate(again, H, identity) == zelka.evaluate(G, H, identity)


@pytest.mark.parametrize("lines", [3, 300, 3000])  # under and over the 4096 bytes of stdio's first read
def test_read_network_reads_a_pipe_as_it_reads_the_file(tmp_path, lines):
    text = "".join(f"Q{k:05d}\tQ{k + 1:05d}\n" for k in range(lines))
    path = tmp_path / "net.txt"
    path.write_text(text)
    read_fd, write_fd = os.pipe()

    def feed():
        with os.fdopen(write_fd, "w") as pipe:
            pipe.write(text)

    writer = threading.Thread(target=feed)
    writer.start()
    try:
        piped = zelka.read_network(f"/dev/fd/{read_fd}")
    finally:
        writer.join()
        os.close(read_fd)
    from_file = zelka.read_network(str(path))
    assert (piped.names, piped.edges) == (from_file.names, from_file.edges)
    assert len(piped) == lines + 1


STRING_LINKS = "protein1 protein2 combined_score\n" + "".join(
    f"4932.{a} 4932.{b} {s}\n4932.{b} 4932.{a} {s}\n"
    for a, b, s in [("YAL001C", "YBR160W", 742), ("YBR160W", "YGR218W", 905), ("YGR218W", "YDL140C", 412)])
TAB3_HEADER = ("#BioGRID Interaction ID\tEntrez Gene Interactor A\tEntrez Gene Interactor B\tBioGRID ID Interactor A\t"
               "BioGRID ID Interactor B\tSystematic Name Interactor A\tSystematic Name Interactor B\t"
               "Official Symbol Interactor A\tOfficial Symbol Interactor B\tSynonyms Interactor A\t"
               "Synonyms Interactor B\tExperimental System\tExperimental System Type\n")
TAB3 = TAB3_HEADER + (
    "103\t851322\t854029\t1\t2\tYLR418C\tYOL139C\tCDC73\tCDC33\t-\t-\tTwo-hybrid\tphysical\n"
    "301\t854290\t852576\t3\t4\tYOR123C\tYBR279W\tLEO1\tPAF1\t-\t-\tSynthetic Lethality\tgenetic\n")
MITAB = "#ID(s) interactor A\tID(s) interactor B\n" + "".join(
    "\t".join([a, b] + ["-"] * 13) + "\n"
    for a, b in [("uniprotkb:P49418", "uniprotkb:O43426"), ("uniprotkb:O43426", "intact:EBI-7121639")])


@pytest.mark.parametrize("name, text, options, names, edges", [
    ("links.txt", STRING_LINKS, {"skip_header": True, "min_score": 700},
     ["4932.YAL001C", "4932.YBR160W", "4932.YGR218W"], 2),
    ("yeast.tab3.txt", TAB3, {}, ["CDC73", "CDC33", "LEO1", "PAF1"], 2),
    ("yeast.tab3.txt", TAB3, {"experimental_system_type": "physical", "biogrid_names": "systematic"},
     ["YLR418C", "YOL139C"], 1),
    ("intact.txt", MITAB, {}, ["P49418", "O43426", "EBI-7121639"], 2),
    ("net.csv", '"ADE5,7",CDC28\nCDC28,CLN2\n', {}, ["ADE5,7", "CDC28", "CLN2"], 2),
])
def test_read_network_reads_the_tables_of_the_databases(tmp_path, name, text, options, names, edges):
    path = tmp_path / name
    path.write_text(text)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the notes of the layouts, tested with the readers
        network = zelka.read_network(path, **options)
    assert network.names == names
    assert len(network.edges) == edges


def test_read_network_refuses_table_options_it_cannot_take(tmp_path):
    path = tmp_path / "net.txt"
    path.write_text("a b 900\n")
    for options in [{"min_score": float("nan")}, {"biogrid_names": "Symbol"}, {"experimental_system_type": "x"}]:
        with pytest.raises(ValueError):
            zelka.read_network(path, **options)
