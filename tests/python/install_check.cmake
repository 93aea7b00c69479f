# Installs the build in BUILD_DIR into a fresh PREFIX and imports the installed module from
# PREFIX/MODULE_DIR with PYTHON, which must report VERSION.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
file(GLOB installed "${PREFIX}/${MODULE_DIR}/zelka.*.so")
if(NOT installed)
  message(FATAL_ERROR "the zelka module was not installed into ${PREFIX}/${MODULE_DIR}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PREFIX}/${MODULE_DIR}" "${PYTHON}" -c
                        "import zelka; print(zelka.__file__); print(zelka.__version__)"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${installed}\n${VERSION}")
  message(FATAL_ERROR "importing the installed module failed (${status}): ${out} ${errors}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
