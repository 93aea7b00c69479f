"""Fixtures of the zelka module's tests: the built programs, the example pair, small networks."""

import os
import pathlib
import random
import struct
import subprocess

import pytest

import zelka

SOURCE_DIR = pathlib.Path(os.environ.get("ZELKA_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE_DIR / "examples"


def _program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set (ctest sets it)")
    return path


@pytest.fixture
def zelka_binary():
    return _program("ZELKA_BINARY")


@pytest.fixture
def eval_binary():
    return _program("ZELKA_EVAL_BINARY")


@pytest.fixture
def report_program():
    return _program("ZELKA_REPORT")


def single(value):
    """value rounded to single precision, as the binary computes and prints its measures: a ratio
    of two counts in double precision rounds to exactly the single-precision ratio."""
    return struct.unpack("f", struct.pack("f", value))[0]


def as_printed(value):
    """A measure as the binary prints it: "%f" of its single-precision value."""
    return "%f" % single(value)


def cpu_count_of_this_process():
    """The cores this process may run on."""
    return len(os.sched_getaffinity(0))


def run(program, args, cwd):
    """Runs a program in cwd; returns (status, stdout, stderr) as text."""
    done = subprocess.run([program, *args], cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


@pytest.fixture(scope="session")
def example_pair():
    """The example pair of examples/: G (593 proteins) and H (1000)."""
    return (str(EXAMPLES / "source.txt"), str(EXAMPLES / "target.sif"))


@pytest.fixture(scope="session")
def example_networks(example_pair):
    return tuple(zelka.read_network(path) for path in example_pair)


def random_edges(rng, vertices, edges, prefix):
    """A path through vertices prefix0 .. prefix(vertices-1), so that every vertex is on an edge,
    and random further edges up to edges in all; no self-loops, no pair twice."""
    chosen = {(k, k + 1) for k in range(vertices - 1)}
    while len(chosen) < edges:
        a, b = rng.sample(range(vertices), 2)
        chosen.add((min(a, b), max(a, b)))
    pairs = [(f"{prefix}{a}", f"{prefix}{b}") for a, b in sorted(chosen)]
    rng.shuffle(pairs)
    return pairs


def write_edge_list(path, edges):
    path.write_text("".join(f"{a}\t{b}\n" for a, b in edges))
    return str(path)


@pytest.fixture
def small_pair(tmp_path):
    """A random pair of edge-list files, G with 30 vertices and H with 40 (every vertex on an edge),
    and their networks: (G path, H path, G, H)."""
    rng = random.Random(5)
    g_edges = random_edges(rng, 30, 80, "g")
    h_edges = random_edges(rng, 40, 120, "h")
    g_path = write_edge_list(tmp_path / "g.txt", g_edges)
    h_path = write_edge_list(tmp_path / "h.txt", h_edges)
    return g_path, h_path, zelka.read_network(g_path), zelka.read_network(h_path)
