"""The module itself: its version, its exception, its history row and its docstrings."""

import inspect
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


def test_history_rows_are_named_by_the_history_files_columns_in_lower_case(tmp_path, zelka_binary, example_pair):
    assert zelka.HistoryRow._fields == zelka.HISTORY_COLUMNS
    assert zelka.HISTORY_COLUMNS == ("generation", "elapsed_seconds", "best_score", "mean_score", "best_ec",
                                     "best_ics", "best_s3", "best_node_score", "phase")
    # The history file of a run with a polish starts with the same columns, three in upper case.
    status, _, err = run(zelka_binary, ["-G", example_pair[0], "-H", example_pair[1], "-o", "x", "-m", "S3", "-p",
                                        "4", "-n", "1", "-f", "0", "--seed", "1", "--polish-moves", "1000",
                                        "--history", "h.tsv"], tmp_path)
    assert status == 0, err
    header = (tmp_path / "h.tsv").read_text().splitlines()[0].split("\t")
    assert tuple(column.lower() for column in header[:len(zelka.HISTORY_COLUMNS)]) == zelka.HISTORY_COLUMNS


def test_the_earlier_spellings_still_work():
    row = zelka.HistoryRow(1, 0.5, 0.25, 0.2, 0.5, 0.4, 0.25, 0.0, "ga")
    assert (row.best_EC, row.best_ICS, row.best_S3) == (row.best_ec, row.best_ics, row.best_s3) == (0.5, 0.4, 0.25)
    assert row._replace(best_S3=0.3).best_s3 == 0.3
    measures = zelka.evaluate(zelka.Network([("a", "b")]), zelka.Network([("a", "b"), ("b", "c")]),
                              {"a": "a", "b": "b"})
    assert (measures["EC"], measures["ICS"], measures["S3"]) == (measures["ec"], measures["ics"], measures["s3"])
    assert "S3" in measures and "s3" in measures and "S4" not in measures
    assert measures.get("ICS") == 1.0 and measures.get("nothing", 7) == 7
    # The new keys alone are listed.
    assert list(measures)[4:7] == ["ec", "ics", "s3"]
    with pytest.raises(KeyError):
        measures["NC"]


def documented_arguments(function):
    """The arguments of a function and the body of its docstring."""
    signature = inspect.signature(function)
    names = [name for name, p in signature.parameters.items()
             if name != "self" and p.kind not in (p.VAR_POSITIONAL,)]
    return names, function.__doc__


@pytest.mark.parametrize("function", [zelka.align, zelka.evaluate, zelka.read_network, zelka.Network.__init__,
                                      zelka.Network.from_networkx, zelka.Result.write, zelka.Result.to_graphml],
                         ids=lambda f: f.__qualname__)
def test_every_docstring_describes_every_argument(function):
    arguments, body = documented_arguments(function)
    assert arguments
    for argument in arguments:
        assert re.search(rf"^\s*{argument}(,|:| )", body, re.M) or re.search(rf"^\s*[\w, ]*\b{argument}\b[\w, ]*:", body, re.M), argument


def test_every_class_and_the_module_have_a_docstring():
    for documented in (zelka, zelka.Network, zelka.Result, zelka.HistoryRow, zelka.FormatError, zelka.Measures):
        assert documented.__doc__ and len(documented.__doc__) > 40, documented
