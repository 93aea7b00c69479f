# Sourced by the project's scripts: installs the Debian build dependencies that are missing,
# without the packages they merely recommend (python3-networkx alone would bring some 150, from a
# MariaDB client on; nothing here uses them). python3-networkx is needed by the Python package's
# networkx methods, zelka-report's drawing, examples/align_from_python.py and their tests;
# python3-matplotlib by zelka-report and scripts/plot-history.py; python3-pandas by
# Result.alignment_frame; python3-pip and python3-wheel (with Debian's setuptools) by
# `pip install .`, python3-venv by the virtual environment route; chromium by the test that opens
# the run report in a headless browser.
zelka_packages=(cmake ninja-build g++ libeigen3-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev valgrind
  pybind11-dev python3-dev python3-pytest python3-networkx python3-pip python3-wheel python3-venv
  python3-matplotlib python3-pandas chromium
  libopenmpi-dev openmpi-bin)

zelka_fuzz_packages=(clang libclang-rt-14-dev)

# zelka_install_deps [fuzz]: the build dependencies, and with "fuzz" also clang's libFuzzer.
zelka_install_deps() {
  local missing=()
  local p
  local wanted=("${zelka_packages[@]}")
  [ "${1:-}" = fuzz ] && wanted+=("${zelka_fuzz_packages[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing build dependencies. Install them with:"
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
    return 1
  fi
}
