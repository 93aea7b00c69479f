"""zelka-report: the HTML page of a run, checked as text and in headless Chromium, and its refusals."""

import math
import re
import shutil
import sys

import pytest

import zelka
from zelka import plots, report

from conftest import EXAMPLES, SOURCE_DIR, run

pytest.importorskip("matplotlib")
pytest.importorskip("networkx")


def chromium_look():
    """scripts/headless_chromium.py's look, or a skip without chromium."""
    scripts = str(SOURCE_DIR / "scripts")
    if scripts not in sys.path:
        sys.path.append(scripts)
    import headless_chromium as module
    if module.find_chromium() is None:
        pytest.skip("no chromium (Debian: apt-get install chromium; or ZELKA_CHROMIUM)")
    return module.look


@pytest.fixture(scope="module")
def quality_run(tmp_path_factory):
    """A --quality run of the example pair with its history and run record, started in its own
    folder: (folder, prefix)."""
    import os

    binary = os.environ.get("ZELKA_BINARY")
    if not binary:
        pytest.skip("ZELKA_BINARY is not set (ctest sets it)")
    folder = tmp_path_factory.mktemp("run")
    for name in ("source.txt", "target.sif"):
        shutil.copy(EXAMPLES / name, folder / name)
    (folder / "out").mkdir()
    status, _, err = run(binary, ["-G", "source.txt", "-H", "target.sif", "-o", "out/q", "-m", "S3", "-p", "50", "-n",
                                  "100000000", "-f", "0", "-t", "2", "--quality", "--time-limit", "1.5", "--seed", "3",
                                  "--history", "out/q_history.tsv", "--params", "out/q.params"], folder)
    assert status == 0, err
    return folder, "out/q"


def make_report(report_program, folder, *args):
    return run(report_program, list(args), folder)


def test_the_report_is_one_page_with_the_measures_settings_and_figures(quality_run, report_program):
    folder, prefix = quality_run
    status, out, err = make_report(report_program, folder, prefix)
    assert status == 0, err
    assert out == f"Report saved to {prefix}_report.html\n"
    page = (folder / f"{prefix}_report.html").read_text()
    # Self-contained: no resource outside the page.
    assert not re.search(r'(src|href)="(?!data:)', page)
    assert "<script" not in page and "<link" not in page
    assert len(re.findall(r'<img src="data:image/png;base64,', page)) == 3
    # The measures are those of evaluate on the final alignment.
    G, H = zelka.read_network(folder / "source.txt"), zelka.read_network(folder / "target.sif")
    pairs = report.read_alignment(folder / f"{prefix}_final_alignment.txt")
    measures = zelka.evaluate(G, H, dict(pairs))
    for name, key in (("S3", "s3"), ("EC", "ec"), ("ICS", "ics"), ("node correctness", "node_correctness")):
        assert f"<td class=\"\">{name}</td><td class=\"num\">{measures[key]:.6f}</td>" in page, name
    assert f"{measures['lccs_proteins']:,} proteins" in page
    # The settings of the run record and how it ended.
    assert "<td class=\"\">time_limit</td><td class=\"\">1.5</td>" in page
    assert re.search(r"then the annealing polish ran [0-9.]+ s; the run ended at [0-9.]+ s, at its time limit of "
                     r"1.5 s\.", page), page
    assert "command_line" not in page and "Command line: <code>" in page
    assert "The 30 G proteins with the most conserved interactions, of 593" in page
    # A component of more than 150 proteins (--draw) is drawn by its densest part.
    lccs = measures["lccs_proteins"]
    if lccs > 150:
        assert f"The densest 150 of its {lccs:,} proteins" in page
    else:
        assert f"All {lccs:,} proteins of the component" in page
    status, _, err = make_report(report_program, folder, prefix, "--draw", "5", "-o", "small.html")
    assert status == 0, err
    assert f"The densest 5 of its {lccs:,} proteins" in (folder / "small.html").read_text()


def test_headless_chromium_shows_every_figure_and_no_console_error(quality_run, report_program):
    look = chromium_look()
    folder, prefix = quality_run
    status, _, err = make_report(report_program, folder, prefix)
    assert status == 0, err
    seen = look(folder / f"{prefix}_report.html")
    assert seen["title"] == f"ZELKA++ run report: {prefix}"
    assert [image["alt"] for image in seen["images"]] == ["S3 and fitness against time",
                                                           "conserved share against degree",
                                                           "the largest conserved component"]
    for image in seen["images"]:
        assert image["complete"], image
        assert min(image["natural"]) > 0 and min(image["shown"]) > 0, image
    assert seen["console"] == []


def test_a_broken_image_and_a_console_error_are_seen(tmp_path):
    # The check above would see what it is there to see.
    look = chromium_look()
    page = tmp_path / "broken.html"
    page.write_text('<!DOCTYPE html><html><head><title>t</title></head><body>'
                    '<img src="data:image/png;base64,AAAA" alt="broken"><script>console.error("bad")</script>'
                    '</body></html>')
    seen = look(page)
    assert seen["images"][0]["natural"] == [0, 0]
    assert {"level": "error", "text": "bad"} in seen["console"]


def test_the_report_takes_the_files_and_networks_it_is_given(quality_run, report_program, tmp_path):
    folder, prefix = quality_run
    # Everything somewhere else: the history and record by option, the networks by -G and -H.
    for name in ("q_final_alignment.txt", "q_final_stats.txt"):
        shutil.copy(folder / "out" / name, tmp_path / name.replace("q_", "moved_"))
    shutil.copy(folder / "out" / "q_history.tsv", tmp_path / "h.tsv")
    truth = tmp_path / "truth.txt"
    names = zelka.read_network(folder / "source.txt").names
    truth.write_text("".join(f"{g}\t{g}\n" for g in names))
    go = tmp_path / "go.txt"
    go.write_text("".join(f"{g}\tGO:{k % 4:07d}\n" for k, g in enumerate(names)))
    status, out, err = make_report(report_program, tmp_path, "moved", "--history", "h.tsv", "-G",
                                   str(folder / "source.txt"), "-H", str(folder / "target.sif"), "--truth",
                                   "truth.txt", "--go", "go.txt", "go.txt", "-o", "page.html", "--top", "5", "--draw",
                                   "1000")
    assert status == 0, err
    page = (tmp_path / "page.html").read_text()
    assert "node correctness (truth)" in page and "GO consistency" in page and "GO sharing" in page
    assert "No run record moved.params" in page
    assert "The 5 G proteins with the most conserved interactions" in page
    assert re.search(r"All [0-9,]+ proteins of the component", page)
    # Without a history the convergence is left out with a note.
    status, _, err = make_report(report_program, tmp_path, "moved", "-G", str(folder / "source.txt"), "-H",
                                 str(folder / "target.sif"), "-o", "bare.html")
    assert status == 0, err
    bare = (tmp_path / "bare.html").read_text()
    assert "No history: run zelka with --history FILE" in bare and bare.count("<img ") == 2


@pytest.mark.parametrize(
    "args, message",
    [
        (["nothing"], "zelka-report: no final alignment nothing_final_alignment.txt: give the prefix the run wrote "
                      "(zelka -o PREFIX)\n"),
        (["out/q", "--history", "none.tsv"], "zelka-report: no history none.tsv\n"),
        (["out/q", "--params", "none.params"], "zelka-report: no run record none.params\n"),
        (["out/q", "-G", "missing.txt"], "zelka-report: Couldn't open network file: missing.txt\n"),
        (["out/q", "--no-iea"], "zelka-report: --no-iea needs --go G_ANNOTATIONS H_ANNOTATIONS\n"),
        (["out/q", "--top", "0"], "zelka-report: --top and --draw take a count of 1 or more\n"),
    ],
)
def test_refusals_say_what_is_missing_and_end_with_status_one(quality_run, report_program, args, message):
    folder, _ = quality_run
    status, out, err = make_report(report_program, folder, *args)
    assert status == 1
    assert out == ""
    assert err.endswith(message), err


def test_networks_of_the_record_must_be_found_from_where_the_report_runs(quality_run, report_program, tmp_path):
    folder, prefix = quality_run
    status, _, err = make_report(report_program, tmp_path, str(folder / prefix))
    assert status == 1
    assert err == (f"zelka-report: the source network source.txt of {folder / prefix}.params is not found from here: run "
                   "zelka-report in the folder the run started in, or name it with -G\n")
    for name in ("q_final_alignment.txt", "q_final_stats.txt"):
        shutil.copy(folder / "out" / name, tmp_path / name)
    status, _, err = make_report(report_program, tmp_path, "q")
    assert status == 1
    assert err == ("zelka-report: no run record q.params to name the source network: give -G and -H, or run zelka "
                   "with --params q.params\n")


class FakeHistory:
    def __init__(self, rows):
        self.generation = [r[0] for r in rows]
        self.elapsed = [r[1] for r in rows]
        self.phase = [r[2] for r in rows]


@pytest.mark.parametrize(
    "params, rows, ending",
    [
        ({"time_limit": "10"}, [(0, 0.1, "ga"), (1, 0.2, "ga"), (1, 9.9, "polish")],
         "then the annealing polish ran 9.7 s; the run ended at 9.9 s, at its time limit of 10 s."),
        ({"time_limit": "10"}, [(0, 0.1, "ga"), (1, 0.2, "ga"), (1, 4.0, "polish")],
         "the run ended at 4 s, before its time limit of 10 s: it was stopped (a signal, such as Ctrl-C or a job's "
         "end)."),
        ({"time_limit": "none", "number_of_generations": "3"}, [(0, 0.1, "ga"), (3, 0.4, "ga")],
         "ran 3 generations in 0.4 s; the run ended at 0.4 s, after all 3 generations it was given."),
        ({"time_limit": "none", "polish_moves": "1000"}, [(0, 0.1, "ga"), (1, 0.2, "ga"), (1, 0.5, "polish")],
         "the run ended at 0.5 s, when the polish had made its moves (--polish-moves)."),
        ({"time_limit": "none", "number_of_generations": "30"}, [(0, 0.1, "ga"), (1, 0.2, "ga")],
         "ran 1 generation in 0.2 s; the run ended at 0.2 s."),
    ],
)
def test_how_the_run_ended_is_read_from_its_record_and_history(params, rows, ending):
    assert report.how_it_ended(params, FakeHistory(rows)).endswith(ending)


def test_how_the_run_ended_is_not_known_without_a_history():
    assert report.how_it_ended({}, None) == "Not known: the run wrote no history (zelka --history FILE)."


def test_the_densest_part_of_a_large_component_is_grown_from_its_hub():
    # Two cliques of five joined by a path of three; node 4 has the most interactions (the clique
    # and the path): the part of five is its clique, of seven the clique and the path's first two.
    first = [(a, b) for a in range(5) for b in range(a + 1, 5)]
    second = [(a, b) for a in range(8, 13) for b in range(a + 1, 13)]
    path = [(4, 5), (5, 6), (6, 7), (7, 8)]
    edges = first + path + second
    assert plots.densest_part(range(13), edges, 5) == [0, 1, 2, 3, 4]
    assert plots.densest_part(range(13), edges, 7) == [0, 1, 2, 3, 4, 5, 6]
    assert plots.densest_part(range(13), edges, 13) == list(range(13))


def test_a_history_that_cannot_be_drawn_is_refused_with_its_name(tmp_path):
    path = tmp_path / "h.tsv"
    path.write_text("generation\telapsed_seconds\n0\t0.1\n")
    with pytest.raises(plots.HistoryError, match="h.tsv: missing column best_score"):
        plots.read_history(path)
    path.write_text("generation\telapsed_seconds\tbest_score\tmean_score\n0\t0.1\tnan\tnan\n")
    with pytest.raises(plots.HistoryError, match="h.tsv: no finite scores"):
        plots.read_history(path)
    assert math.isnan(plots._number("x"))
