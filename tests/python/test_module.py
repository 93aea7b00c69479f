"""The module itself: its version, its exception and its history row."""

import zelka

from conftest import run


def test_version_is_the_number_that_zelka_version_prints(tmp_path, zelka_binary):
    status, out, _ = run(zelka_binary, ["--version"], tmp_path)
    assert status == 0
    assert out == f"zelka {zelka.__version__}\n"


def test_format_error_is_a_value_error():
    assert issubclass(zelka.FormatError, ValueError)
    assert zelka.FormatError.__module__ == "zelka"


def test_history_rows_are_named_by_the_history_files_columns():
    assert zelka.HistoryRow._fields == zelka.HISTORY_COLUMNS
    assert zelka.HISTORY_COLUMNS == ("generation", "elapsed_seconds", "best_score", "mean_score", "best_EC",
                                     "best_ICS", "best_S3", "best_node_score")
