"""examples/align_from_python.py runs and writes the conserved interactions as GraphML."""

import re
import subprocess
import sys

import pytest

import zelka

from conftest import EXAMPLES


def test_the_example_aligns_and_writes_graphml(tmp_path, example_networks):
    nx = pytest.importorskip("networkx")
    out = tmp_path / "conserved.graphml"
    done = subprocess.run([sys.executable, str(EXAMPLES / "align_from_python.py"), "--seconds", "1", "--out", str(out)],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    measures = re.search(r"^S3 ([0-9.]+)  EC ([0-9.]+)  ICS ([0-9.]+)", done.stdout, re.M)
    assert measures, done.stdout
    graph = nx.read_graphml(out)
    G, H = example_networks
    # EC is conserved over G's interactions: the graph holds exactly the conserved ones.
    assert graph.number_of_edges() == round(float(measures.group(2)) * len(G.edges))
    assert f"{graph.number_of_edges()} conserved interactions" in done.stdout
    mapping = {data["source"]: data["target"] for _, data in graph.nodes(data=True)}
    h_edges = {frozenset(e) for e in H.edges}
    for a, b in graph.edges:
        assert frozenset((graph.nodes[a]["target"], graph.nodes[b]["target"])) in h_edges
        assert a == f"{mapping[graph.nodes[a]['source']]}={graph.nodes[a]['source']}"
