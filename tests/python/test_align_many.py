"""zelka.align_many: a multiple alignment of several networks, its slots, measures and induced
pairs, its files as zelka-multi writes them, its refusals and Ctrl-C."""

import os
import random
import signal
import threading
import time

import pytest

import zelka

from conftest import random_edges, run, write_edge_list


@pytest.fixture
def three(tmp_path):
    """Three random networks of 30, 36 and 24 proteins (files and networks)."""
    rng = random.Random(11)
    paths = [write_edge_list(tmp_path / f"n{k}.txt", random_edges(rng, size, 2 * size + 10, f"p"))
             for k, size in enumerate((30, 36, 24))]
    return paths, [zelka.read_network(p) for p in paths]


def test_slots_hold_every_protein_once_and_pairs_follow_from_them(three):
    _, networks = three
    result = zelka.align_many(networks, seconds=1, n_jobs=2, seed=3)
    assert result.seed == 3
    for k, network in enumerate(networks):
        placed = [slot[k] for slot in result.slots if slot[k] is not None]
        assert sorted(placed) == sorted(network.names)
    m = result.measures
    assert m["networks"] == 3 and m["slots"] == 36
    assert m["used_slots"] == len(result.slots)
    assert m["coverage"] == sum(all(name is not None for name in slot) for slot in result.slots)
    assert set(result.pairs) == {(0, 1), (2, 0), (2, 1)}  # the smaller network is each pair's source
    for (source, target), pair in result.pairs.items():
        expected = {slot[source]: slot[target] for slot in result.slots
                    if slot[source] is not None and slot[target] is not None}
        assert pair["mapping"] == expected
        assert pair["aligned"] == len(expected)
    assert result.score == pytest.approx(sum(p["score"] for p in result.pairs.values()) / 3, rel=1e-6)
    assert result.score > 0.2


def test_written_files_score_as_the_result_says(three, tmp_path, eval_binary):
    paths, networks = three
    # Networks as files: their names in the header are the files'.
    result = zelka.align_many(paths, seconds=1, n_jobs=2, seed=4)
    alignment, stats = result.write(tmp_path / "run")
    status, out, err = run(eval_binary, ["--multi", alignment, *paths], tmp_path)
    assert status == 0, err
    assert out == open(stats).read()
    keys = dict(line.split(" ") for line in out.splitlines())
    assert float(keys["mean_S3"]) == pytest.approx(result.measures["mean_s3"], abs=2e-6)
    assert float(keys["pair_3_1_EC"]) == pytest.approx(result.pairs[(2, 0)]["ec"], abs=2e-6)
    assert int(keys["coverage"]) == result.measures["coverage"]


def test_two_networks_score_as_evaluate_scores_the_induced_mapping(example_networks):
    G, H = example_networks
    result = zelka.align_many([H, G], seconds=1, n_jobs=2, seed=5)
    pair = result.pairs[(1, 0)]
    assert len(pair["mapping"]) == len(G)
    scored = zelka.evaluate(G, H, pair["mapping"])
    for key in ("conserved_edges", "induced_edges", "union_edges", "ec", "ics", "s3"):
        assert scored[key] == pair[key], key
    assert result.measures["mean_s3"] == scored["s3"]


def test_refusals(three):
    paths, networks = three
    cases = [
        (ValueError, dict(networks=networks[:1])),
        (ValueError, dict(networks=[networks[0], networks[1], networks[0]])),
        (ValueError, dict(networks=[paths[0], paths[1], "./" + os.path.relpath(paths[0])])),
        (ValueError, dict(networks=networks, similarities={(0, 3): {}})),
        (ValueError, dict(networks=networks, similarities={(1, 1): {}})),
        (ValueError, dict(networks=networks, alpha=0.5)),
        (ValueError, dict(networks=networks, slots=10)),
        (ValueError, dict(networks=networks, names=["a", "b"])),
        (TypeError, dict(networks=[networks[0], 7])),
    ]
    for error, arguments in cases:
        with pytest.raises(error):
            zelka.align_many(seconds=1, n_jobs=1, **arguments)


def test_similarities_feed_the_node_score_of_their_pair(three):
    _, networks = three
    a, b = networks[0].names, networks[1].names
    table = {(x, x): 1.0 for x in a if x in b}
    result = zelka.align_many(networks, seconds=1, n_jobs=2, seed=6, similarities={(1, 0): table}, alpha=0.0)
    assert result.pairs[(0, 1)]["node_score"] > 0.5
    assert result.pairs[(2, 0)]["node_score"] == 0.0


def test_ctrl_c_ends_a_search_within_a_second(example_networks):
    G, H = example_networks
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(1.0, interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            zelka.align_many([G, H], seconds=30, n_jobs=2)
        assert time.monotonic() - sent[0] < 1.0
    finally:
        timer.cancel()
