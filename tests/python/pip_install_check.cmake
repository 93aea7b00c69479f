# `pip install --no-build-isolation` of the project's packaging (pyproject.toml, setup.py) into a
# fresh TARGET folder, with nothing downloaded, then an import and a pytest file from there.
# setup.py builds the module in the configured BUILD_DIR (ZELKA_CMAKE_BUILD_DIR) rather than a fresh
# tree of its own, so the test takes seconds; the packaging files are copied into a scratch source
# folder so that pip's in-tree build leaves nothing in the source tree.
file(REMOVE_RECURSE "${SCRATCH}")
set(source "${SCRATCH}/source")
set(target "${SCRATCH}/target")
file(MAKE_DIRECTORY "${source}")
file(COPY "${SOURCE_DIR}/pyproject.toml" "${SOURCE_DIR}/setup.py" "${SOURCE_DIR}/CMakeLists.txt" DESTINATION "${source}")
file(COPY "${SOURCE_DIR}/python/zelka" DESTINATION "${source}/python")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "ZELKA_CMAKE_BUILD_DIR=${BUILD_DIR}" PIP_DISABLE_PIP_VERSION_CHECK=1
          PIP_NO_INPUT=1 "${PYTHON}" -m pip install --no-build-isolation --no-deps --no-index --no-cache-dir
          --target "${target}" "${source}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pip install failed (${status}): ${out} ${errors}")
endif()
file(GLOB core "${target}/zelka/_zelka.*.so")
set(installed "${target}/zelka/__init__.py")
file(GLOB metadata "${target}/zelka-${VERSION}.dist-info/METADATA")
if(NOT core OR NOT EXISTS "${installed}" OR NOT metadata)
  message(FATAL_ERROR "pip installed no zelka module or no zelka-${VERSION} metadata into ${target}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${target}" "${PYTHON}" -c
                        "import zelka; print(zelka.__file__); print(zelka.__version__)"
                WORKING_DIRECTORY "${SCRATCH}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${installed}\n${VERSION}")
  message(FATAL_ERROR "importing the pip-installed module failed (${status}): ${out} ${errors}")
endif()
# python3 -m pytest finds the installed module.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${target}" PYTHONDONTWRITEBYTECODE=1
                        "ZELKA_BINARY=${ZELKA_BINARY}" "${PYTHON}" -m pytest -q -p no:cacheprovider
                        "${SOURCE_DIR}/tests/python/test_module.py"
                WORKING_DIRECTORY "${SCRATCH}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pytest with the pip-installed module failed (${status}): ${out} ${errors}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
