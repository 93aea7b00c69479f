# Installs the build in BUILD_DIR into a fresh PREFIX and imports the installed package from
# PREFIX/MODULE_DIR with PYTHON, which must report VERSION; the installed zelka-report finds it.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
file(GLOB core "${PREFIX}/${MODULE_DIR}/zelka/_zelka.*.so")
set(installed "${PREFIX}/${MODULE_DIR}/zelka/__init__.py")
if(NOT core OR NOT EXISTS "${installed}")
  message(FATAL_ERROR "the zelka package was not installed into ${PREFIX}/${MODULE_DIR}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PREFIX}/${MODULE_DIR}" "${PYTHON}" -c
                        "import zelka; print(zelka.__file__); print(zelka.__version__)"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${installed}\n${VERSION}")
  message(FATAL_ERROR "importing the installed module failed (${status}): ${out} ${errors}")
endif()
execute_process(COMMAND "${PREFIX}/bin/zelka-report" --version RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out STREQUAL "zelka-report ${VERSION}")
  message(FATAL_ERROR "the installed zelka-report did not run (${status}): ${out} ${errors}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
