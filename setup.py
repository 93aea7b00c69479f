"""Builds the zelka package with the project's CMake for `pip install --no-build-isolation .`.

The package is python/zelka/ (pure Python) with its compiled core zelka._zelka, the CMake target
zelka_python, configured without tests, benchmarks and MPI for the interpreter that runs pip.
ZELKA_CMAKE_BUILD_DIR names an existing, configured CMake build tree to build the target in
instead of a fresh one (the install tests use their own tree). The build runs on
CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set (as cmake --build takes it), else on every core.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE_DIR = pathlib.Path(__file__).resolve().parent


def project_version():
    """The version of CMakeLists.txt's project(), so that pip and zelka --version agree."""
    text = (SOURCE_DIR / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*zelka\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("no project(zelka VERSION ...) in CMakeLists.txt")
    return found.group(1)


class cmake_build_ext(build_ext):
    """Builds every extension as the CMake target zelka_python and copies the module into place."""

    def build_extension(self, ext):
        given = os.environ.get("ZELKA_CMAKE_BUILD_DIR")
        build_dir = pathlib.Path(given) if given else pathlib.Path(self.build_temp).resolve() / "cmake"
        if not (build_dir / "CMakeCache.txt").exists():
            if given:
                raise RuntimeError(f"ZELKA_CMAKE_BUILD_DIR={given} is not a configured CMake build tree")
            configure = ["cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                         "-DZELKA_BUILD_TESTS=OFF", "-DZELKA_BUILD_BENCH=OFF", "-DZELKA_MPI=OFF",
                         "-DZELKA_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}"]
            if shutil.which("ninja"):
                configure += ["-G", "Ninja"]
            subprocess.run(configure, check=True)
        build = ["cmake", "--build", str(build_dir), "--target", "zelka_python"]
        if not os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL"):
            build += ["-j", str(os.cpu_count() or 1)]
        subprocess.run(build, check=True)
        # zelka._zelka: build/python/zelka/_zelka<suffix>.
        name = ext.name.split(".")[-1]
        suffix = pathlib.Path(self.get_ext_filename(ext.name)).name[len(name):]
        built = build_dir / "python" / "zelka" / f"{name}{suffix}"
        if not built.exists():
            raise RuntimeError(f"CMake built no {built.name} in {built.parent} (is it built for another Python?)")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    packages=["zelka"],
    package_dir={"zelka": "python/zelka"},
    ext_modules=[Extension("zelka._zelka", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
)
