# `pip install --no-build-isolation` of the project's packaging (pyproject.toml, setup.py) with
# nothing downloaded, then an import and a pytest file from where it went. Into a fresh TARGET
# folder (pip --target, found through PYTHONPATH), or with VENV set the route of doc/python.md: a
# virtual environment of PYTHON made with --system-site-packages and pip inside it, whose
# zelka-report must run too. setup.py builds the module in the configured BUILD_DIR
# (ZELKA_CMAKE_BUILD_DIR) rather than a fresh tree of its own, so the test takes seconds; the
# packaging files are copied into a scratch source folder so that pip's in-tree build leaves
# nothing in the source tree.
file(REMOVE_RECURSE "${SCRATCH}")
set(source "${SCRATCH}/source")
file(MAKE_DIRECTORY "${source}")
file(COPY "${SOURCE_DIR}/pyproject.toml" "${SOURCE_DIR}/setup.py" "${SOURCE_DIR}/CMakeLists.txt" DESTINATION "${source}")
file(COPY "${SOURCE_DIR}/python/zelka" DESTINATION "${source}/python")

# check(WHAT COMMAND...): runs the command in SCRATCH; out holds its standard output. An argument
# of a macro must not hold a semicolon (it would be split): Python code here is on lines.
macro(check what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}): ${out} ${errors}")
  endif()
endmacro()

if(VENV)
  set(venv "${SCRATCH}/venv")
  check("python3 -m venv" "${PYTHON}" -m venv --system-site-packages "${venv}")
  set(python "${venv}/bin/python")
  set(where "")
  set(path --unset=PYTHONPATH)
  check("asking the venv for its packages' folder" "${python}" -c "import sysconfig\nprint(sysconfig.get_path('platlib'))")
  set(installed_at "${out}")
else()
  set(python "${PYTHON}")
  set(target "${SCRATCH}/target")
  set(where --target "${target}")
  set(path "PYTHONPATH=${target}")
  set(installed_at "${target}")
endif()
check("pip install" "${CMAKE_COMMAND}" -E env "ZELKA_CMAKE_BUILD_DIR=${BUILD_DIR}" PIP_DISABLE_PIP_VERSION_CHECK=1
      PIP_NO_INPUT=1 "${python}" -m pip install --no-build-isolation --no-deps --no-index --no-cache-dir ${where}
      "${source}")
file(GLOB core "${installed_at}/zelka/_zelka.*.so")
file(GLOB metadata "${installed_at}/zelka-${VERSION}.dist-info/METADATA")
if(NOT core OR NOT metadata)
  message(FATAL_ERROR "pip installed no zelka package or no zelka-${VERSION} metadata into ${installed_at}")
endif()
check("importing the installed package" "${CMAKE_COMMAND}" -E env ${path} "${python}" -c
      "import os, zelka\nprint(os.path.dirname(zelka.__file__) == '${installed_at}/zelka')\nprint(zelka.__version__)")
if(NOT out STREQUAL "True\n${VERSION}")
  message(FATAL_ERROR "the installed package is not the one imported: ${out}")
endif()
if(VENV)
  check("the venv's zelka-report" "${venv}/bin/zelka-report" --version)
  if(NOT out STREQUAL "zelka-report ${VERSION}")
    message(FATAL_ERROR "the venv's zelka-report says: ${out}")
  endif()
endif()
# python3 -m pytest finds the installed package.
check("pytest with the installed package" "${CMAKE_COMMAND}" -E env ${path} PYTHONDONTWRITEBYTECODE=1
      "ZELKA_BINARY=${ZELKA_BINARY}" "${python}" -m pytest -q -p no:cacheprovider
      "${SOURCE_DIR}/tests/python/test_module.py" "${SOURCE_DIR}/tests/python/test_network.py")
file(REMOVE_RECURSE "${SCRATCH}")
