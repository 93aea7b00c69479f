"""A Result as users look at it: GraphML for Cytoscape, networkx graphs, a pandas DataFrame."""

import sys

import pytest

import zelka

from conftest import run

nx = pytest.importorskip("networkx")


@pytest.fixture(scope="module")
def result(example_networks):
    G, H = example_networks
    return zelka.align(G, H, seconds=600, preset="ga", population=30, generations=40, seed=3)


def test_the_graphml_reads_back_with_networkx_as_to_networkx_gives_it(tmp_path, result):
    path = tmp_path / "aligned.graphml"
    result.to_graphml(path)
    read = nx.read_graphml(path)
    graph = result.to_networkx()
    assert not read.is_directed()
    assert list(read.nodes) == list(graph.nodes)
    for key, data in graph.nodes(data=True):
        # An unmatched H protein has no g_protein there, None here.
        assert read.nodes[key] == {k: v for k, v in data.items() if v is not None}
    assert {frozenset(e): kind for *e, kind in read.edges(data="interaction")} == {
        frozenset(e): kind for *e, kind in graph.edges(data="interaction")}


def test_the_aligned_network_holds_every_protein_and_interaction_once(result):
    G, H, m = result.G, result.H, result.measures
    graph = result.to_networkx()
    assert graph.number_of_nodes() == len(H)
    kinds = [kind for _, _, kind in graph.edges(data="interaction")]
    assert kinds.count("conserved") == m["conserved_edges"]
    assert kinds.count("G only") == G.number_of_edges() - m["conserved_edges"]
    assert kinds.count("H only") == H.number_of_edges() - m["conserved_edges"]
    matched = {data["g_protein"]: (key, data) for key, data in graph.nodes(data=True) if data["g_protein"]}
    assert len(matched) == len(G)
    for g, h in result.mapping.items():
        key, data = matched[g]
        assert key == f"{h}={g}" and data["h_protein"] == h
        assert (data["g_degree"], data["h_degree"]) == (G.degree(g), H.degree(h))
    assert sum(in_lccs for _, in_lccs in graph.nodes(data="in_lccs")) == m["lccs_proteins"]
    lccs = graph.subgraph(key for key, in_lccs in graph.nodes(data="in_lccs") if in_lccs)
    conserved = [(a, b) for a, b, kind in lccs.edges(data="interaction") if kind == "conserved"]
    assert len(conserved) == m["lccs_interactions"]


def test_zelka_eval_writes_the_same_graphml(tmp_path, eval_binary, example_pair, result):
    alignment = tmp_path / "alignment.txt"
    alignment.write_text("".join(f"{g} {h}\n" for g, h in result.mapping.items()))
    status, _, err = run(eval_binary, ["-G", example_pair[0], "-H", example_pair[1], "-A", str(alignment),
                                       "--graphml", "eval.graphml"], tmp_path)
    assert status == 0, err
    result.to_graphml(tmp_path / "python.graphml")
    assert (tmp_path / "eval.graphml").read_bytes() == (tmp_path / "python.graphml").read_bytes()


def test_the_conserved_subgraph_is_the_sif_files_graph(tmp_path, result):
    result.write(tmp_path / "run")
    sif = nx.Graph()
    for line in (tmp_path / "run_final_visualize.sif").read_text().splitlines():
        a, _, b = line.split()
        sif.add_edge(a.split("=")[1], b.split("=")[1])
    graph = result.conserved_subgraph()
    assert set(graph.nodes) == set(sif.nodes)
    assert {frozenset(e) for e in graph.edges} == {frozenset(e) for e in sif.edges}
    assert all(data["image"] == result.mapping[g] for g, data in graph.nodes(data=True))
    assert max(len(c) for c in nx.connected_components(graph)) == result.measures["lccs_proteins"]


def test_the_alignment_frame_has_one_row_per_source_protein(result):
    pytest.importorskip("pandas")
    frame = result.alignment_frame()
    assert list(frame.columns) == ["g_protein", "h_protein", "g_degree", "h_degree", "conserved", "conserved_share",
                                   "in_lccs"]
    assert list(frame.g_protein) == result.G.names
    assert dict(zip(frame.g_protein, frame.h_protein)) == result.mapping
    assert frame.conserved.sum() == 2 * result.measures["conserved_edges"]
    assert frame.in_lccs.sum() == result.measures["lccs_proteins"]
    row = frame.iloc[0]
    assert row.conserved_share == row.conserved / row.g_degree


@pytest.mark.parametrize("module, method, package", [("pandas", "alignment_frame", "python3-pandas"),
                                                     ("networkx", "to_networkx", "python3-networkx"),
                                                     ("networkx", "conserved_subgraph", "python3-networkx")])
def test_without_its_library_a_method_says_what_to_install(monkeypatch, result, module, method, package):
    monkeypatch.setitem(sys.modules, module, None)  # import module raises ImportError
    with pytest.raises(ImportError, match=f"{method} needs {module} \\(Debian: apt-get install {package}\\)"):
        getattr(result, method)()


def test_to_graphml_into_a_missing_folder_raises_file_not_found(tmp_path, result):
    path = tmp_path / "missing" / "aligned.graphml"
    with pytest.raises(FileNotFoundError) as missing:
        result.to_graphml(path)
    assert missing.value.strerror == f"Couldn't open GraphML file: {path}"
