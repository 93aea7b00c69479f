"""zelka.align: the same search as the zelka binary, its result, history, progress and the GIL."""

import math
import random
import threading
import time

import pytest

import zelka

from conftest import run


def binary_run(zelka_binary, cwd, G_path, H_path, *, measure, population, generations, threads, seed, extra=()):
    """Runs zelka with a seed and a generation bound; returns its final statistics (texts by key),
    its final alignment and the rows of its history file (texts)."""
    args = ["-G", G_path, "-H", H_path, "-o", "run", "-m", measure, "-p", str(population), "-n", str(generations),
            "-f", "0", "-t", str(threads), "--seed", str(seed), "--history", "history.tsv", *extra]
    status, _, err = run(zelka_binary, args, cwd)
    assert status == 0, err
    stats = dict(line.split(" ", 1) for line in (cwd / "run_final_stats.txt").read_text().splitlines() if line)
    mapping = dict(line.split(" ") for line in (cwd / "run_final_alignment.txt").read_text().splitlines())
    lines = (cwd / "history.tsv").read_text().splitlines()
    # A run without a polish writes the columns before phase.
    assert tuple(lines[0].split("\t")) == zelka.HISTORY_COLUMNS[:-1]
    return stats, mapping, [line.split("\t") for line in lines[1:]]


def assert_same_run(result, stats, mapping, history):
    assert result.mapping == mapping
    measures = {"score": result.score, "node_score": result.node_score, "EC_score": result.ec,
                "ICS_score": result.ics, "S3_score": result.s3, "node_correctness": result.node_correctness}
    assert {key: "%f" % value for key, value in measures.items()} == {key: stats[key] for key in measures}
    assert len(result.history) == len(history)
    for row, line in zip(result.history, history):
        assert str(row.generation) == line[0]
        # Every column but the elapsed time, as the history file prints it.
        assert ["%f" % value for value in row[2:-1]] == line[2:]
        assert row.phase == "ga"


@pytest.mark.parametrize(
    "measure, population, generations, threads, seed",
    [("S3", 50, 30, 1, 11), ("EC", 40, 25, 3, 12), ("ICS", 30, 20, 2, 4294967295)],
)
def test_a_seeded_run_equals_the_binarys_measure_for_measure(tmp_path, zelka_binary, example_pair,
                                                            example_networks, measure, population, generations,
                                                            threads, seed):
    stats, mapping, history = binary_run(zelka_binary, tmp_path, *example_pair, measure=measure,
                                         population=population, generations=generations, threads=threads, seed=seed)
    G, H = example_networks
    result = zelka.align(G, H, measure=measure, seconds=600, threads=threads, seed=seed, preset="ga",
                         population=population, generations=generations)
    assert_same_run(result, stats, mapping, history)
    assert result.seed == seed
    assert result.generations == generations


def test_a_seeded_run_with_a_node_score_equals_the_binarys(tmp_path, zelka_binary, small_pair):
    g_path, h_path, G, H = small_pair
    rng = random.Random(2)
    scores = {(g, h): round(rng.uniform(0, 50), 2) for g in G.names for h in H.names if rng.random() < 0.2}
    table = tmp_path / "hits.tsv"
    table.write_text("".join(f"{g} {h} {score!r}\n" for (g, h), score in scores.items()))
    stats, mapping, history = binary_run(zelka_binary, tmp_path, g_path, h_path, measure="S3", population=20,
                                         generations=15, threads=2, seed=3,
                                         extra=["--similarity", str(table), "-a", "0.5"])
    assert float(stats["node_score"]) > 0
    for similarity in (str(table), scores):
        result = zelka.align(G, H, seconds=600, threads=2, seed=3, preset="ga", population=20, generations=15,
                             similarity=similarity, alpha=0.5)
        assert_same_run(result, stats, mapping, history)


def test_the_seed_of_an_unseeded_run_repeats_it(example_networks):
    G, H = example_networks
    settings = dict(seconds=600, threads=2, preset="ga", population=20, generations=10)
    first = zelka.align(G, H, **settings)
    again = zelka.align(G, H, seed=first.seed, **settings)
    assert again.mapping == first.mapping
    assert [row[2:] for row in again.history] == [row[2:] for row in first.history]
    assert 0 <= first.seed < 2**32


def test_the_memetic_preset_keeps_to_its_time_and_reports_the_polished_alignment(example_networks):
    G, H = example_networks
    start = time.monotonic()
    result = zelka.align(G, H, seconds=2, threads=2, seed=5)
    took = time.monotonic() - start
    assert 1.9 < took < 3.5
    # The result is the polished alignment, scored afresh: evaluate agrees with it.
    scores = zelka.evaluate(G, H, result.mapping)
    assert (scores["EC"], scores["ICS"], scores["S3"]) == (result.ec, result.ics, result.s3)
    assert result.score == result.s3
    assert result.s3 > result.history[0].best_S3
    assert sorted(result.mapping) == sorted(G.names)
    assert len(set(result.mapping.values())) == len(G)


def test_the_result_measures_are_those_evaluate_gives_its_mapping(example_networks):
    G, H = example_networks
    result = zelka.align(G, H, seconds=600, threads=2, seed=9, preset="ga", population=30, generations=10)
    assert result.measures == zelka.evaluate(G, H, result.mapping)
    assert result.measures["S3"] == result.s3


def test_a_search_started_from_a_mapping_continues_from_it(example_networks):
    G, H = example_networks
    first = zelka.align(G, H, seconds=600, threads=2, seed=3, preset="ga", population=30, generations=20)
    # No generation: the result is the start, which ranks first in the first generation.
    same = zelka.align(G, H, seconds=600, threads=2, seed=4, preset="ga", population=30, generations=0,
                       start=first.mapping)
    assert same.mapping == first.mapping
    assert same.history[0].best_score == first.score
    # A polish from it ends no lower.
    polished = zelka.align(G, H, seconds=0.5, threads=2, seed=5, start=first.mapping)
    assert polished.history[0].best_score == first.score
    assert polished.score >= first.score


def test_searches_on_two_python_threads_give_what_each_gives_alone(example_networks):
    G, H = example_networks
    settings = [dict(seed=21, threads=2), dict(seed=22, threads=1, measure="EC")]
    common = dict(seconds=600, preset="ga", population=30, generations=15)
    side_by_side = [None, None]

    def search(k):
        side_by_side[k] = zelka.align(G, H, **common, **settings[k])

    threads = [threading.Thread(target=search, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(2):
        alone = zelka.align(G, H, **common, **settings[k])
        assert side_by_side[k].mapping == alone.mapping
        assert side_by_side[k].measures == alone.measures


def test_all_cores_by_default(example_networks):
    G, H = example_networks
    result = zelka.align(G, H, seconds=600, preset="ga", population=10, generations=2, seed=1)
    assert result.generations == 2


def test_on_progress_gets_history_rows_a_few_times_a_second(example_networks):
    G, H = example_networks
    rows = []
    zelka.align(G, H, seconds=2, threads=2, preset="ga", population=50, seed=6,
                on_progress=lambda row: rows.append((time.monotonic(), row)))
    assert 2 <= len(rows) <= 9
    for (t0, a), (t1, b) in zip(rows, rows[1:]):
        assert t1 - t0 >= 0.24
        assert b.generation > a.generation
    assert isinstance(rows[0][1], zelka.HistoryRow)


def test_on_progress_follows_the_polish_with_its_best_so_far(example_networks):
    G, H = example_networks
    rows = []
    result = zelka.align(G, H, seconds=2, threads=2, seed=6, generations=1, on_progress=rows.append)
    polish_rows = [row for row in rows if row.phase == "polish"]
    assert all(math.isnan(row.mean_score) for row in polish_rows)
    assert len(polish_rows) >= 3
    assert all(row.generation == 1 for row in polish_rows)
    assert [row.best_score for row in polish_rows] == sorted(row.best_score for row in polish_rows)
    assert all(row.best_S3 == row.best_score for row in polish_rows)
    assert polish_rows[-1].best_S3 <= result.s3


@pytest.mark.parametrize("watched", [True, False])
def test_the_history_holds_every_row_on_progress_was_offered_in_both_phases(example_networks, watched):
    G, H = example_networks
    offered = []
    result = zelka.align(G, H, seconds=2, threads=2, seed=8, on_progress=offered.append if watched else None)
    history = result.history
    phases = [row.phase for row in history]
    # The generations first, then the polish at the pace of on_progress (a few rows a second).
    assert phases == ["ga"] * phases.count("ga") + ["polish"] * phases.count("polish")
    assert phases.count("ga") == result.generations + 1
    assert 3 <= phases.count("polish") <= 9
    assert all(isinstance(row, zelka.HistoryRow) for row in history)
    if watched:
        # Rows compared without mean_score, which is nan in the polish's rows.
        def key(row):
            return row._replace(mean_score=None)
        kept = {key(row) for row in history}
        assert offered and all(key(row) in kept for row in offered)
        assert [key(row) for row in history if row.phase == "polish"] == [
            key(row) for row in offered if row.phase == "polish"]


def test_an_exception_in_on_progress_stops_the_search_and_propagates(example_networks):
    G, H = example_networks

    def fail(row):
        raise ZeroDivisionError("from the callback")

    start = time.monotonic()
    with pytest.raises(ZeroDivisionError, match="from the callback"):
        zelka.align(G, H, seconds=30, threads=2, preset="ga", population=50, on_progress=fail)
    assert time.monotonic() - start < 2


def test_the_gil_is_released_while_the_search_runs(example_networks):
    G, H = example_networks

    def count_for(seconds):
        n, end = 0, time.monotonic() + seconds
        while time.monotonic() < end:
            n += 1
        return n

    alone = count_for(0.5)
    search = threading.Thread(target=zelka.align, args=(G, H),
                              kwargs=dict(seconds=1.5, threads=1, preset="ga", population=50, seed=8))
    search.start()
    time.sleep(0.1)
    beside = count_for(0.5)
    search.join()
    # Holding the GIL, the search would let this thread count only while it polls.
    assert beside > 0.3 * alone
