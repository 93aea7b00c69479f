# Installs the build in BUILD_DIR into a fresh PREFIX and checks the programs and man pages there;
# when man and groff are on the machine, each page must format, and without warnings.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

foreach(program zelka zelka-eval zelka-go-table)
  if(NOT EXISTS "${PREFIX}/bin/${program}")
    message(FATAL_ERROR "${program} was not installed into ${PREFIX}/bin")
  endif()
endforeach()

# zelka-mpi and its page come with a build that found MPI, zelka-report and its page with the
# Python package.
set(pages zelka.1 zelka-eval.1 zelka-go-table.1)
if(EXISTS "${PREFIX}/bin/zelka-mpi")
  list(APPEND pages zelka-mpi.1)
endif()
if(EXISTS "${PREFIX}/bin/zelka-report")
  list(APPEND pages zelka-report.1)
endif()

find_program(MAN man)
find_program(GROFF groff)
foreach(page ${pages})
  set(path "${PREFIX}/share/man/man1/${page}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${page} was not installed into ${PREFIX}/share/man/man1")
  endif()
  if(MAN)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 "${MAN}" -l "${path}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR NOT text MATCHES "NAME.*SYNOPSIS.*DESCRIPTION.*OPTIONS.*EXIT STATUS")
      message(FATAL_ERROR "man -l ${page} failed (${status}): ${errors}")
    endif()
  endif()
  if(GROFF)
    execute_process(COMMAND "${GROFF}" -man -ww -z "${path}" RESULT_VARIABLE status ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "groff warns about ${page}: ${warnings}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
