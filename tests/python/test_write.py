"""Result.write: the files zelka writes at the end of the same seeded run, byte for byte."""

import random

import pytest

import zelka

from conftest import run

SUFFIXES = ("_final_stats.txt", "_final_alignment.txt", "_final_visualize.sif")


@pytest.mark.parametrize("measure, threads, alpha", [("S3", 1, 1.0), ("EC", 3, 1.0), ("ICS", 2, 0.5)])
def test_write_gives_the_files_of_the_binarys_seeded_run(tmp_path, zelka_binary, small_pair, measure, threads,
                                                         alpha):
    g_path, h_path, G, H = small_pair
    settings = ["-m", measure, "-p", "20", "-n", "15", "-f", "0", "-t", str(threads), "--seed", "9"]
    similarity = None
    if alpha != 1.0:
        rng = random.Random(4)
        table = tmp_path / "hits.tsv"
        table.write_text("".join(f"{g} {h} {rng.uniform(1, 50):.2f}\n" for g in G.names for h in H.names
                                 if rng.random() < 0.2))
        similarity = str(table)
        settings += ["--similarity", similarity, "-a", str(alpha)]
    status, _, err = run(zelka_binary, ["-G", g_path, "-H", h_path, "-o", "run", *settings], tmp_path)
    assert status == 0, err
    result = zelka.align(G, H, measure=measure, seconds=600, n_jobs=threads, seed=9, preset="ga", population=20,
                         generations=15, similarity=similarity, alpha=alpha)
    written = result.write(tmp_path / "py")
    assert written == tuple(str(tmp_path / "py") + suffix for suffix in SUFFIXES)
    for suffix in SUFFIXES:
        assert (tmp_path / ("py" + suffix)).read_bytes() == (tmp_path / ("run" + suffix)).read_bytes(), suffix
    assert (tmp_path / "py_final_visualize.sif").stat().st_size > 0


def test_write_into_a_missing_folder_raises_file_not_found(tmp_path, small_pair):
    _, _, G, H = small_pair
    result = zelka.align(G, H, seconds=600, n_jobs=1, seed=1, preset="ga", population=4, generations=1)
    prefix = tmp_path / "missing" / "run"
    with pytest.raises(FileNotFoundError) as missing:
        result.write(str(prefix))
    assert missing.value.strerror == f"Couldn't open file: {prefix}_final_stats.txt"
