# The route of doc/python.md for a virtual environment: `python3 -m venv --system-site-packages`
# with Debian's interpreter PYTHON, then `pip install --no-build-isolation .` inside it, with
# nothing downloaded; the package, its zelka-report and a pytest file from there. As in
# pip_install_check.cmake, setup.py builds in the configured BUILD_DIR and the packaging files are
# copied into a scratch source folder.
file(REMOVE_RECURSE "${SCRATCH}")
set(source "${SCRATCH}/source")
set(venv "${SCRATCH}/venv")
file(MAKE_DIRECTORY "${source}")
file(COPY "${SOURCE_DIR}/pyproject.toml" "${SOURCE_DIR}/setup.py" "${SOURCE_DIR}/CMakeLists.txt" DESTINATION "${source}")
file(COPY "${SOURCE_DIR}/python/zelka" DESTINATION "${source}/python")
execute_process(COMMAND "${PYTHON}" -m venv --system-site-packages "${venv}" RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "python3 -m venv failed (${status}): ${out} ${errors}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "ZELKA_CMAKE_BUILD_DIR=${BUILD_DIR}" PIP_DISABLE_PIP_VERSION_CHECK=1
          PIP_NO_INPUT=1 "${venv}/bin/python" -m pip install --no-build-isolation --no-deps --no-index --no-cache-dir
          "${source}"
  WORKING_DIRECTORY "${SCRATCH}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pip install in the venv failed (${status}): ${out} ${errors}")
endif()
execute_process(COMMAND "${venv}/bin/python" -c
                        "import sys, zelka; print(zelka.__file__.startswith(sys.prefix)); print(zelka.__version__)"
                WORKING_DIRECTORY "${SCRATCH}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out STREQUAL "True\n${VERSION}")
  message(FATAL_ERROR "importing the package of the venv failed (${status}): ${out} ${errors}")
endif()
execute_process(COMMAND "${venv}/bin/zelka-report" --version RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out STREQUAL "zelka-report ${VERSION}")
  message(FATAL_ERROR "the venv's zelka-report did not run (${status}): ${out} ${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=PYTHONPATH PYTHONDONTWRITEBYTECODE=1
                        "ZELKA_BINARY=${ZELKA_BINARY}" "${venv}/bin/python" -m pytest -q -p no:cacheprovider
                        "${SOURCE_DIR}/tests/python/test_network.py"
                WORKING_DIRECTORY "${SCRATCH}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pytest in the venv failed (${status}): ${out} ${errors}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
