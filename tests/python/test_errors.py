"""Every failure is a Python exception with the system's own message; none ends the interpreter."""

import errno
import subprocess
import sys

import pytest

import zelka

from conftest import run

# Files each reader refuses, with the message the command line writes for them.
BAD_NETWORKS = [
    ("short.gw", "LEDA.GRAPH\nstring\nshort\n-2\n3\n|{a}|\n|{b}|\n", "File format error in network file: {}"),
    ("edges.gw", "LEDA.GRAPH\nstring\nshort\n-2\n2\n|{a}|\n|{b}|\n3\n1 2 0 |{}|\n", "File format error in network file: {}"),
    ("count.gw", "LEDA.GRAPH\nstring\nshort\n-2\nmany\n", "File format error in network file: {}"),
    # The reason follows on a second line, as the binary gives it.
    ("short.sif", "a pp b\nc pp\n", "Error reading network file: {}\nline 2 (c pp) holds too few names: "
     "a SIF line is a source, an interaction type and one or more targets"),
    ("one.txt", "a b\nc\n", "Error reading network file: {}\nline 2 (c) holds too few names: an edge-list "
     "line is two names"),
]


def binary_message(zelka_binary, cwd, args):
    status, _, err = run(zelka_binary, args, cwd)
    assert status == 1
    return err.rstrip("\n")


@pytest.mark.parametrize("name, text, message", BAD_NETWORKS)
def test_a_bad_network_file_raises_format_error_with_the_readers_message(tmp_path, zelka_binary, name, text, message):
    (tmp_path / name).write_text(text)
    with pytest.raises(zelka.FormatError) as raised:
        zelka.read_network(str(tmp_path / name))
    assert str(raised.value) == message.format(tmp_path / name)
    assert isinstance(raised.value, ValueError)
    # The binary reports the same file with the same words.
    args = ["-G", str(tmp_path / name), "-H", str(tmp_path / name), "-o", "x", "-m", "S3", "-p", "2", "-n", "0", "-f", "0", "--seed", "1"]
    assert binary_message(zelka_binary, tmp_path, args) == str(raised.value)


def test_a_missing_network_file_raises_file_not_found(tmp_path, zelka_binary):
    missing = str(tmp_path / "missing.txt")
    with pytest.raises(OSError) as raised:
        zelka.read_network(missing)
    assert isinstance(raised.value, FileNotFoundError)
    assert raised.value.errno == errno.ENOENT
    assert raised.value.strerror == f"Couldn't open network file: {missing}"
    args = ["-G", missing, "-H", missing, "-o", "x", "-m", "S3", "-p", "2", "-n", "0", "-f", "0", "--seed", "1"]
    assert binary_message(zelka_binary, tmp_path, args) == raised.value.strerror


def test_a_folder_given_as_a_network_raises_os_error(tmp_path):
    with pytest.raises(IsADirectoryError) as raised:
        zelka.read_network(str(tmp_path))
    assert raised.value.strerror == f"Error reading network file: {tmp_path}"


def test_g_larger_than_h_raises_value_error(small_pair):
    _, _, G, H = small_pair
    message = "The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2"
    with pytest.raises(ValueError, match=message):
        zelka.align(H, G, seconds=1)
    with pytest.raises(ValueError, match=message):
        zelka.evaluate(H, G, {name: name for name in H.names})


@pytest.mark.parametrize(
    "text, message",
    [
        ("g0 h0\n", "Error in similarity file (line = 1): {}"),
        ("g0 h0 0.5\ng1 h1 high\n", "Error in similarity file (line = 2): {}"),
        ("g0 h0 -1\n", "Disallowed score in similarity file (line = 1): {}"),
        ("g0 h0 nan\n", "Disallowed score in similarity file (line = 1): {}"),
    ],
)
def test_a_bad_similarity_file_raises_format_error_with_the_readers_message(tmp_path, zelka_binary, small_pair,
                                                                             text, message):
    g_path, h_path, G, H = small_pair
    table = tmp_path / "sim.txt"
    table.write_text(text)
    with pytest.raises(zelka.FormatError) as raised:
        zelka.align(G, H, seconds=1, similarity=str(table), generations=1)
    assert str(raised.value) == message.format(table)
    args = ["-G", g_path, "-H", h_path, "-o", "x", "-m", "S3", "-p", "2", "-n", "0", "-f", "0", "--seed", "1",
            "--similarity", str(table)]
    assert binary_message(zelka_binary, tmp_path, args) == str(raised.value)
    with pytest.raises(zelka.FormatError, match=r"\(line = "):
        zelka.evaluate(G, H, {g: h for g, h in zip(G.names, H.names)}, similarity=str(table))


def test_a_similarity_header_is_refused_with_a_warning_in_pythons_words(tmp_path, small_pair, capfd):
    _, _, G, H = small_pair
    table = tmp_path / "hits.tsv"
    table.write_text("qseqid sseqid bitscore\ng0 h0 12.5\n")
    with pytest.warns(UserWarning) as warned, pytest.raises(zelka.FormatError) as raised:
        zelka.align(G, H, seconds=1, similarity=str(table), generations=1)
    assert str(raised.value) == f"Error in similarity file (line = 1): {table}"
    assert [str(w.message) for w in warned] == [
        f"{table}: the first line (qseqid sseqid) looks like a header; remove it, or give the similarity as a dict."]
    assert capfd.readouterr() == ("", "")


def test_a_missing_similarity_file_raises_os_error(tmp_path, small_pair):
    _, _, G, H = small_pair
    with pytest.raises(OSError) as missing:
        zelka.align(G, H, seconds=1, similarity=str(tmp_path / "none.txt"))
    assert missing.value.strerror == f"Couldn't open similarity file: {tmp_path / 'none.txt'}"


def test_scores_above_one_are_refused_without_scaling(tmp_path, small_pair):
    _, _, G, H = small_pair
    table = tmp_path / "sim.txt"
    table.write_text("g0 h0 2.5\n")
    with pytest.raises(zelka.FormatError, match="Score above 1 in similarity file"):
        zelka.align(G, H, seconds=1, generations=1, similarity=str(table), similarity_scale="none")
    with pytest.raises(ValueError, match="Score above 1 in similarity: g0 h0"):
        zelka.align(G, H, seconds=1, generations=1, similarity={("g0", "h0"): 2.5}, similarity_scale="none")


@pytest.mark.parametrize(
    "arguments, words",
    [
        ({"measure": "s3"}, "Unknown measure: s3"),
        ({"measure": "NC"}, "Unknown measure"),
        ({"seconds": 0}, "seconds"),
        ({"seconds": -1.0}, "seconds"),
        ({"seconds": float("nan")}, "seconds"),
        ({"seconds": float("inf")}, "seconds"),
        ({"threads": -1}, "threads"),
        ({"n_jobs": 0}, "n_jobs"),
        ({"n_jobs": 5000}, "n_jobs"),
        ({"seed": -1}, "seed"),
        ({"seed": 2**32}, "seed"),
        ({"preset": "fast"}, "Unknown preset"),
        ({"alpha": 1.5}, "alpha"),
        ({"alpha": -0.1}, "alpha"),
        ({"alpha": float("nan")}, "alpha"),
        ({"alpha": 0.5}, "similarity"),  # a blend needs a node score
        ({"population": 0}, "population"),
        ({"generations": -1}, "generations"),
        ({"similarity": {("g0", "h0"): -1.0}}, "Disallowed score in similarity: g0 h0"),
        ({"similarity": {("g0", "h0"): float("inf")}}, "Disallowed score in similarity: g0 h0"),
        ({"similarity": {("g0", "h0"): float("nan")}}, "Disallowed score in similarity: g0 h0"),
        ({"similarity": {("g0",): 1.0}}, "pairs"),
        ({"similarity": {("g0", "h0"): 1.0}, "similarity_scale": "log"}, "Unknown similarity_scale: log"),
    ],
)
def test_bad_arguments_raise_value_error(small_pair, arguments, words):
    _, _, G, H = small_pair
    with pytest.raises(ValueError, match=words.replace("(", r"\(")):
        zelka.align(G, H, **{"seconds": 1, **arguments})


@pytest.mark.parametrize(
    "arguments",
    [{"seed": "7"}, {"seed": 1.5}, {"threads": 2.0}, {"n_jobs": 2.0}, {"n_jobs": True}, {"population": "50"},
     {"similarity": {("g0", "h0"): "high"}}],
)
def test_arguments_of_the_wrong_type_raise_type_error(small_pair, arguments):
    _, _, G, H = small_pair
    with pytest.raises(TypeError):
        zelka.align(G, H, **{"seconds": 1, **arguments})


def identity_like(**changes):
    """g0 -> h0, ..., g29 -> h29 of the small pair, with changes."""
    mapping = {f"g{k}": f"h{k}" for k in range(30)}
    mapping.update(changes)
    return mapping


@pytest.mark.parametrize(
    "mapping, words",
    [
        (identity_like(g0="nobody"), "Unknown target network vertex in mapping: nobody"),
        (identity_like(nobody="h35"), "Unknown source network vertex in mapping: nobody"),
        (identity_like(g1="h0"), "Target network vertex named twice in mapping: h0"),
        (list(identity_like().items()) + [("g0", "h35")], "Source network vertex named twice in mapping: g0"),
        ({k: v for k, v in identity_like().items() if k != "g1"}, "Source network vertex without an image in mapping: g1"),
    ],
)
def test_a_bad_mapping_raises_value_error(small_pair, mapping, words):
    _, _, G, H = small_pair
    with pytest.raises(ValueError, match=words):
        zelka.evaluate(G, H, mapping)


def test_a_bad_start_mapping_raises_value_error(small_pair):
    _, _, G, H = small_pair
    mapping = {k: v for k, v in identity_like().items() if k != "g1"}
    with pytest.raises(ValueError, match="Source network vertex without an image in mapping: g1"):
        zelka.align(G, H, seconds=1, start=mapping)


def test_failures_leave_the_interpreter_running(tmp_path):
    # A child interpreter meets every kind of failure in turn and still prints at the end.
    script = f"""
import zelka
for path in [{str(tmp_path / 'missing.txt')!r}, {str(tmp_path)!r}]:
    try:
        zelka.read_network(path)
    except OSError:
        pass
open({str(tmp_path / 'bad.sif')!r}, 'w').write('a pp\\n')
try:
    zelka.read_network({str(tmp_path / 'bad.sif')!r})
except zelka.FormatError:
    pass
G = zelka.Network([('a', 'b'), ('b', 'c')])
try:
    zelka.align(G, zelka.Network([('x', 'y')]), seconds=1)
except ValueError:
    pass
print('still running')
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "still running\n"
    # The fatal channel is captured: the messages reach Python, not standard error.
    assert done.stderr == ""


EMPTY_WARNINGS = [
    ("empty.txt", "", "{}: the network has no proteins; every edge measure (EC, ICS, S3) will be undefined (nan)."),
    ("loops.txt", "a a\nb b\nc c\n", "{}: the network has no interactions; every edge measure (EC, ICS, S3) will be undefined "
     "(nan) or 0, whatever the alignment."),
]


@pytest.mark.parametrize("name, text, warning", EMPTY_WARNINGS)
def test_a_network_without_interactions_warns_as_the_binary_does_and_align_refuses_it(tmp_path, zelka_binary, name,
                                                                                      text, warning):
    path = tmp_path / name
    path.write_text(text)
    with pytest.warns(UserWarning) as warned:
        empty = zelka.read_network(str(path))
    assert str(warned[-1].message) == warning.format(path)
    status, _, err = run(zelka_binary, ["-G", str(path), "-H", str(path), "-o", "x", "-m", "S3", "-p", "2", "-n", "0",
                                        "-f", "0", "--seed", "1"], tmp_path)
    assert status == 0
    assert warning.format(path) + "\n" in err
    full = zelka.Network([("a", "b"), ("b", "c")])
    for G, H, which in [(empty, full, "G"), (full, empty, "H")][: 1 if len(empty) == 0 else 2]:
        with pytest.raises(ValueError) as raised:
            zelka.align(G, H, seconds=1, seed=1)
        assert str(raised.value) == warning.format(which) + " align() needs interactions in both networks."
