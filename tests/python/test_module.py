"""The module itself: its version, its exception, its history row and its docstrings."""

import re

import pytest

import zelka

from conftest import run


def test_version_is_the_number_that_zelka_version_prints(tmp_path, zelka_binary):
    status, out, _ = run(zelka_binary, ["--version"], tmp_path)
    assert status == 0
    assert out == f"zelka {zelka.__version__}\n"


def test_format_error_is_a_value_error():
    assert issubclass(zelka.FormatError, ValueError)
    assert zelka.FormatError.__module__ == "zelka"


def test_history_rows_are_named_by_the_history_files_columns(tmp_path, zelka_binary, example_pair):
    assert zelka.HistoryRow._fields == zelka.HISTORY_COLUMNS
    assert zelka.HISTORY_COLUMNS == ("generation", "elapsed_seconds", "best_score", "mean_score", "best_EC",
                                     "best_ICS", "best_S3", "best_node_score", "phase")
    # The history file of a run with a polish starts with the same columns.
    status, _, err = run(zelka_binary, ["-G", example_pair[0], "-H", example_pair[1], "-o", "x", "-m", "S3", "-p",
                                        "4", "-n", "1", "-f", "0", "--seed", "1", "--polish-moves", "1000",
                                        "--history", "h.tsv"], tmp_path)
    assert status == 0, err
    header = (tmp_path / "h.tsv").read_text().splitlines()[0].split("\t")
    assert tuple(header[:len(zelka.HISTORY_COLUMNS)]) == zelka.HISTORY_COLUMNS


@pytest.mark.parametrize("function", [zelka.align, zelka.evaluate, zelka.read_network, zelka.Network.__init__,
                                      zelka.Network.from_networkx, zelka.Result.write],
                         ids=lambda f: f.__qualname__)
def test_every_docstring_describes_every_argument(function):
    signature, _, body = function.__doc__.partition("\n")
    arguments = re.findall(r"(\w+):", signature.split("(", 1)[1].rsplit(")", 1)[0])
    arguments = [a for a in arguments if a != "self"]
    assert arguments
    for argument in arguments:
        assert re.search(rf"^\s*{argument}(,|:| )", body, re.M) or re.search(rf"^\s*[\w, ]*\b{argument}\b[\w, ]*:", body, re.M), argument


def test_every_class_and_the_module_have_a_docstring():
    for documented in (zelka, zelka.Network, zelka.Result, zelka.HistoryRow, zelka.FormatError):
        assert documented.__doc__ and len(documented.__doc__) > 40, documented
