"""examples/align_from_python.py runs on the threads it is given and writes the aligned network."""

import re
import subprocess
import sys

import pytest

from conftest import EXAMPLES


@pytest.mark.parametrize("threads", ["1", "2", "-1"])
def test_the_example_aligns_and_writes_the_aligned_network(tmp_path, example_networks, threads):
    nx = pytest.importorskip("networkx")
    out = tmp_path / "aligned.graphml"
    done = subprocess.run([sys.executable, str(EXAMPLES / "align_from_python.py"), "--seconds", "1", "--threads",
                           threads, "--out", str(out)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    measures = re.search(r"^S3 ([0-9.]+)  EC ([0-9.]+)  ICS ([0-9.]+)", done.stdout, re.M)
    assert measures, done.stdout
    graph = nx.read_graphml(out)
    G, H = example_networks
    assert graph.number_of_nodes() == len(H)
    conserved = [(a, b) for a, b, kind in graph.edges(data="interaction") if kind == "conserved"]
    # EC is conserved over G's interactions.
    assert len(conserved) == round(float(measures.group(2)) * G.number_of_edges())
    assert f"{len(conserved)} conserved interactions" in done.stdout
    h_edges = {frozenset(e) for e in H.edges}
    for a, b in conserved:
        assert frozenset((graph.nodes[a]["h_protein"], graph.nodes[b]["h_protein"])) in h_edges
        assert a == f"{graph.nodes[a]['h_protein']}={graph.nodes[a]['g_protein']}"

