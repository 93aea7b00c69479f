"""zelka.evaluate gives the keys and values that zelka-eval prints."""

import random

import pytest

import zelka

from conftest import run

KEYS = ["source_edges", "conserved_edges", "induced_edges", "union_edges", "EC", "ICS", "S3", "node_score",
        "node_correctness"]


def eval_output(eval_binary, cwd, G_path, H_path, mapping, node_file=None):
    """The key value lines of zelka-eval for mapping, as a dict of their texts."""
    alignment = cwd / "alignment.txt"
    alignment.write_text("".join(f"{g} {h}\n" for g, h in mapping.items()))
    args = ["-G", G_path, "-H", H_path, "-A", str(alignment)] + (["-d", node_file] if node_file else [])
    status, out, err = run(eval_binary, args, cwd)
    assert status == 0, err
    return dict(line.split(" ", 1) for line in out.splitlines())


def as_printed(results):
    """The results as zelka-eval prints them: counts in decimal, the rest with %f."""
    return {key: str(value) if isinstance(value, int) else "%f" % value for key, value in results.items()}


def shuffled_mapping(G, H, seed):
    images = list(H.names)
    random.Random(seed).shuffle(images)
    return dict(zip(G.names, images))


@pytest.mark.parametrize("kind", ["true", "shuffled", "half true"])
def test_evaluate_equals_zelka_eval_on_the_example_pair(tmp_path, eval_binary, example_pair, example_networks, kind):
    G, H = example_networks
    mapping = {name: name for name in G.names}  # the example's true alignment: the same names
    if kind != "true":
        mapping = shuffled_mapping(G, H, 3)
    if kind == "half true":
        free = [h for h in H.names if h not in G.names[: len(G) // 2]]
        random.Random(4).shuffle(free)
        mapping = {g: (g if k < len(G) // 2 else free.pop()) for k, g in enumerate(G.names)}
    results = zelka.evaluate(G, H, mapping)
    assert list(results) == KEYS
    assert as_printed(results) == eval_output(eval_binary, tmp_path, *example_pair, mapping)
    if kind == "true":
        assert results["node_correctness"] == 1.0


def test_evaluate_with_a_similarity_file_or_dict_equals_zelka_eval_with_d(tmp_path, eval_binary, small_pair):
    g_path, h_path, G, H = small_pair
    rng = random.Random(9)
    cells = [[rng.randrange(1025) / 1024 for _ in H.names] for _ in G.names]  # exact in float
    matrix = tmp_path / "sim.txt"
    matrix.write_text(f"{len(G)} {len(H)}\n" + "".join(" ".join(map(str, row)) + "\n" for row in cells))
    as_dict = {(g, h): cells[i][j] for i, g in enumerate(G.names) for j, h in enumerate(H.names)}
    mapping = shuffled_mapping(G, H, 11)
    expected = eval_output(eval_binary, tmp_path, g_path, h_path, mapping, str(matrix))
    assert float(expected["node_score"]) > 0
    assert as_printed(zelka.evaluate(G, H, mapping, similarity=str(matrix))) == expected
    assert as_printed(zelka.evaluate(G, H, mapping, similarity=as_dict)) == expected


def test_a_similarity_dict_leaves_the_pairs_it_does_not_name_at_zero(small_pair):
    _, _, G, H = small_pair
    mapping = {f"g{k}": f"h{k}" for k in range(len(G))}
    results = zelka.evaluate(G, H, mapping, similarity={("g0", "h0"): 0.6, ("g1", "h2"): 1.0})
    assert results["node_score"] == pytest.approx(0.6 / len(G))


def test_evaluate_takes_any_iterable_of_pairs(example_networks):
    G, H = example_networks
    mapping = shuffled_mapping(G, H, 5)
    assert zelka.evaluate(G, H, list(mapping.items())) == zelka.evaluate(G, H, mapping)


def test_an_alignment_of_a_network_onto_itself_conserves_every_edge(example_networks):
    G, _ = example_networks
    results = zelka.evaluate(G, G, {name: name for name in G.names})
    assert results["conserved_edges"] == results["induced_edges"] == results["union_edges"] == len(G.edges)
    assert results["EC"] == results["ICS"] == results["S3"] == 1.0
