"""zelka.align: the same search as the zelka binary, its result, history, progress and the GIL."""

import math
import pathlib
import random
import threading
import time

import pytest

import zelka

from conftest import as_printed, cpu_count_of_this_process, run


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
    # A run without a polish writes the columns before phase (their names in upper case there).
    assert tuple(lines[0].lower().split("\t")) == zelka.HISTORY_COLUMNS[:-1]
    return stats, mapping, [line.split("\t") for line in lines[1:]]


def assert_score(value, text, blended):
    """The fitness in double precision against the binary's single-precision text: the same text
    when it is an edge measure, within the single-precision sum's rounding when it is blended."""
    if blended:
        assert value == pytest.approx(float(text), abs=1e-6)
    else:
        assert as_printed(value) == text


def assert_same_run(result, stats, mapping, history, blended=False):
    assert result.mapping == mapping
    # The measures in double precision, rounded to single as the binary has them.
    measures = {"node_score": result.node_score, "EC_score": result.ec, "ICS_score": result.ics,
                "S3_score": result.s3, "node_correctness": result.node_correctness}
    assert {key: as_printed(value) for key, value in measures.items()} == {key: stats[key] for key in measures}
    assert_score(result.score, stats["score"], blended)
    assert len(result.history) == len(history)
    for row, line in zip(result.history, history):
        assert str(row.generation) == line[0]
        # Every column but the elapsed time, as the history file prints it.
        assert_score(row.best_score, line[2], blended)
        assert "%f" % row.mean_score == line[3]
        assert [as_printed(value) for value in row[4:-1]] == line[4:]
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
    result = zelka.align(G, H, measure=measure, seconds=600, n_jobs=threads, seed=seed, preset="ga",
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
        result = zelka.align(G, H, seconds=600, n_jobs=2, seed=3, preset="ga", population=20, generations=15,
                             similarity=similarity, alpha=0.5)
        assert_same_run(result, stats, mapping, history, blended=True)


def test_the_seed_of_an_unseeded_run_repeats_it(example_networks):
    G, H = example_networks
    settings = dict(seconds=600, n_jobs=2, preset="ga", population=20, generations=10)
    first = zelka.align(G, H, **settings)
    again = zelka.align(G, H, seed=first.seed, **settings)
    assert again.mapping == first.mapping
    assert [row[2:] for row in again.history] == [row[2:] for row in first.history]
    assert 0 <= first.seed < 2**32


def test_the_memetic_preset_keeps_to_its_time_and_reports_the_polished_alignment(example_networks):
    G, H = example_networks
    start = time.monotonic()
    result = zelka.align(G, H, seconds=2, n_jobs=2, seed=5)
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
    result = zelka.align(G, H, seconds=600, n_jobs=2, seed=9, preset="ga", population=30, generations=10)
    assert result.measures == zelka.evaluate(G, H, result.mapping)
    assert result.measures["S3"] == result.s3


def test_a_search_started_from_a_mapping_continues_from_it(example_networks):
    G, H = example_networks
    first = zelka.align(G, H, seconds=600, n_jobs=2, seed=3, preset="ga", population=30, generations=20)
    # No generation: the result is the start, which ranks first in the first generation.
    same = zelka.align(G, H, seconds=600, n_jobs=2, seed=4, preset="ga", population=30, generations=0,
                       start=first.mapping)
    assert same.mapping == first.mapping
    assert same.history[0].best_score == first.score
    # A polish from it ends no lower.
    polished = zelka.align(G, H, seconds=0.5, n_jobs=2, seed=5, start=first.mapping)
    assert polished.history[0].best_score == first.score
    assert polished.score >= first.score


def test_searches_on_two_python_threads_give_what_each_gives_alone(example_networks):
    G, H = example_networks
    settings = [dict(seed=21, n_jobs=2), dict(seed=22, n_jobs=1, measure="EC")]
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


@pytest.mark.parametrize(
    "arguments, threads",
    [({}, 1), ({"n_jobs": 1}, 1), ({"n_jobs": 3}, 3), ({"n_jobs": -1}, "all"), ({"n_jobs": -2}, "all but one"),
     ({"threads": 2}, 2), ({"threads": 0}, "all")],
    ids=lambda a: str(a))
def test_n_jobs_counts_threads_as_scikit_learn_does(example_networks, arguments, threads):
    # The thread count changes the random streams: a seeded search on as many threads gives
    # the same alignment.
    cores = cpu_count_of_this_process()
    count = {"all": cores, "all but one": max(1, cores - 1)}.get(threads, threads)
    G, H = example_networks
    settings = dict(seconds=600, preset="ga", population=10, generations=3, seed=1)
    assert zelka.align(G, H, **settings, **arguments).mapping == zelka.align(G, H, **settings, n_jobs=count).mapping


def test_n_jobs_refuses_zero_and_both_spellings():
    G = zelka.Network([("a", "b")])
    with pytest.raises(ValueError, match="n_jobs"):
        zelka.align(G, G, seconds=1, n_jobs=0)
    with pytest.raises(TypeError, match="n_jobs or its earlier name threads"):
        zelka.align(G, G, seconds=1, n_jobs=2, threads=2)
    with pytest.raises(TypeError, match="n_jobs"):
        zelka.align(G, G, seconds=1, n_jobs=1.5)


def test_on_progress_gets_history_rows_a_few_times_a_second(example_networks):
    G, H = example_networks
    rows = []
    zelka.align(G, H, seconds=2, n_jobs=2, preset="ga", population=50, seed=6,
                on_progress=lambda row: rows.append((time.monotonic(), row)))
    assert 2 <= len(rows) <= 9
    for (t0, a), (t1, b) in zip(rows, rows[1:]):
        assert t1 - t0 >= 0.24
        assert b.generation > a.generation
    assert isinstance(rows[0][1], zelka.HistoryRow)


def test_on_progress_follows_the_polish_with_its_best_so_far(example_networks):
    G, H = example_networks
    rows = []
    result = zelka.align(G, H, seconds=2, n_jobs=2, seed=6, generations=1, on_progress=rows.append)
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
    result = zelka.align(G, H, seconds=2, n_jobs=2, seed=8, on_progress=offered.append if watched else None)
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
        zelka.align(G, H, seconds=30, n_jobs=2, preset="ga", population=50, on_progress=fail)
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
                              kwargs=dict(seconds=1.5, n_jobs=1, preset="ga", population=50, seed=8))
    search.start()
    time.sleep(0.1)
    beside = count_for(0.5)
    search.join()
    # Holding the GIL, the search would let this thread count only while it polls.
    assert beside > 0.3 * alone


def test_align_takes_file_names_path_objects_and_networks_alike(example_pair, example_networks):
    G, H = example_networks
    settings = dict(seconds=600, preset="ga", population=10, generations=3, seed=4)
    expected = zelka.align(G, H, **settings).mapping
    g_path, h_path = example_pair
    for g, h in [(g_path, h_path), (pathlib.Path(g_path), pathlib.Path(h_path)), (g_path.encode(), H)]:
        result = zelka.align(g, h, **settings)
        assert result.mapping == expected
        assert isinstance(result.G, zelka.Network) and len(result.G) == len(G)
    with pytest.raises(TypeError, match="G must be a zelka.Network, a file name or a networkx graph, not int"):
        zelka.align(5, H, seconds=1)


def test_align_takes_networkx_graphs_and_hands_their_names_back_as_they_went_in(example_networks):
    nx = pytest.importorskip("networkx")
    G, H = example_networks
    # The example pair with every protein numbered in the order of its name (so that the numbers
    # as text sort as the names do, and the search runs the same): G's from 100000, H's from 200000.
    g_number = {name: 100000 + k for k, name in enumerate(sorted(G.names))}
    h_number = {name: 200000 + k for k, name in enumerate(sorted(H.names))}
    named_g, named_h = G.to_networkx(), H.to_networkx()
    g, h = nx.relabel_nodes(named_g, g_number), nx.relabel_nodes(named_h, h_number)
    settings = dict(seconds=600, preset="ga", population=10, generations=3, seed=4)
    by_name = zelka.align(named_g, named_h, **settings)
    by_number = zelka.align(g, h, **settings)
    assert all(type(k) is int and type(v) is int for k, v in by_number.mapping.items())
    assert by_number.mapping == {g_number[a]: h_number[b] for a, b in by_name.mapping.items()}
    assert by_number.measures == by_name.measures
    # Numbers go back in as they came out: a start, a similarity dict, evaluate.
    again = zelka.align(g, h, seconds=600, preset="ga", population=10, generations=0, seed=5,
                        start=by_number.mapping, similarity={(100000, 200000): 1.0, (100001, 200002): 1.0})
    assert again.score >= by_number.score  # the start is in its first generation
    hits = (again.mapping[100000] == 200000) + (again.mapping[100001] == 200002)
    assert again.node_score == pytest.approx(hits / len(G))
    assert zelka.evaluate(g, h, by_number.mapping)["s3"] == by_name.s3
    for wrong, words in [({"P00001": 200000}, "source network vertex in mapping: P00001"),
                         ({100000: "P00001"}, "target network vertex in mapping: P00001")]:
        with pytest.raises(ValueError, match="Unknown " + words):
            zelka.evaluate(g, h, {**by_number.mapping, **wrong})
    # And the other way round: a number is no name of a network of names.
    with pytest.raises(ValueError, match="Unknown source network vertex in mapping: 100000"):
        zelka.evaluate(G, H, {100000: "P00001"})


def test_the_measures_are_the_counts_divided_in_double_precision(example_networks):
    G, H = example_networks
    result = zelka.align(G, H, seconds=600, preset="ga", population=10, generations=3, seed=4)
    m = result.measures
    assert result.ec == m["conserved_edges"] / m["source_edges"]
    assert result.ics == m["conserved_edges"] / m["induced_edges"]
    assert result.s3 == m["conserved_edges"] / m["union_edges"] == result.score
    same = sum(g == h for g, h in result.mapping.items())
    assert result.node_correctness == same / len(G)
    row = result.history[-1]
    assert (row.best_ec, row.best_ics, row.best_s3, row.best_score) == (result.ec, result.ics, result.s3, result.s3)
