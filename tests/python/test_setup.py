"""setup.py builds the core with the project's CMake on CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set."""

import os
import shutil
import subprocess
import sys
import sysconfig

import pytest

from conftest import SOURCE_DIR


def build_ext(tmp_path, environment):
    """setup.py build_ext in a scratch copy of the packaging, with a cmake on PATH that records its
    arguments and a configured build tree that holds a built core already: the arguments of the
    build command it ran."""
    source = tmp_path / "source"
    source.mkdir()
    for name in ("setup.py", "pyproject.toml", "CMakeLists.txt"):
        shutil.copy(SOURCE_DIR / name, source / name)
    shutil.copytree(SOURCE_DIR / "python" / "zelka", source / "python" / "zelka")
    tree = tmp_path / "tree"
    (tree / "python" / "zelka").mkdir(parents=True)
    (tree / "CMakeCache.txt").write_text("")
    (tree / "python" / "zelka" / ("_zelka" + sysconfig.get_config_var("EXT_SUFFIX"))).write_bytes(b"core")
    tools = tmp_path / "bin"
    tools.mkdir()
    calls = tmp_path / "calls.txt"
    (tools / "cmake").write_text(f'#!/bin/sh\necho "$@" >> {calls}\n')
    (tools / "cmake").chmod(0o755)
    env = {k: v for k, v in os.environ.items() if k != "CMAKE_BUILD_PARALLEL_LEVEL"}
    env.update({"PATH": f"{tools}:{os.environ['PATH']}", "ZELKA_CMAKE_BUILD_DIR": str(tree), **environment})
    done = subprocess.run([sys.executable, "setup.py", "-q", "build_ext", "--build-lib", str(tmp_path / "lib"),
                           "--build-temp", str(tmp_path / "temp")], cwd=source, env=env, capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    assert list((tmp_path / "lib" / "zelka").glob("_zelka*"))  # the core copied into place
    return calls.read_text().split()


@pytest.mark.parametrize("level, jobs", [(None, ["-j", str(os.cpu_count())]), ("3", [])])
def test_the_build_takes_its_jobs_from_cmake_build_parallel_level(tmp_path, level, jobs):
    arguments = build_ext(tmp_path, {} if level is None else {"CMAKE_BUILD_PARALLEL_LEVEL": level})
    assert arguments == ["--build", str(tmp_path / "tree"), "--target", "zelka_python", *jobs]
