# The engines' include check, run by ctest:
#   cmake -DSOURCE_ROOT=<folder holding platform/, core/, ...> -DRULES=<layering rules file>
#         [-DEXPECTED=<file>] -P check_layering.cmake
# An engine (every .h and .cpp of <folder>/ outside ui/) may include its own headers and those of the
# engines it links (BREVORIA_USES_<folder> in the rules file the build writes); an include of a higher
# engine, of app/ or of any ui/ folder is reported with its file and line, and the check fails.
# With EXPECTED the check instead passes exactly when it reports the lines of that file (one
# "<file>:<line>: <include>" a line): that is how the check itself is tested on a small fixture tree.
cmake_minimum_required(VERSION 3.22)
if(NOT SOURCE_ROOT OR NOT RULES)
  message(FATAL_ERROR "check_layering: SOURCE_ROOT and RULES are required")
endif()
include(${RULES})
get_filename_component(SOURCE_ROOT "${SOURCE_ROOT}" ABSOLUTE)

set(_known ${BREVORIA_ENGINE_FOLDERS} app)
set(_found)
set(_checked 0)
foreach(_folder ${BREVORIA_ENGINE_FOLDERS})
  file(GLOB _files RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/${_folder}/*.h ${SOURCE_ROOT}/${_folder}/*.cpp)
  list(SORT _files)
  list(LENGTH _files _count)
  math(EXPR _checked "${_checked} + ${_count}")
  foreach(_file ${_files})
    # One list element a line, line numbers kept: the characters CMake's lists treat specially (";",
    # brackets, backslashes) are replaced first; none of them matters in an include line.
    file(READ ${SOURCE_ROOT}/${_file} _text)
    string(REGEX REPLACE "[][;\\\\]" "_" _text "${_text}")
    string(REPLACE "\n" ";" _lines "${_text}")
    set(_number 0)
    foreach(_line IN LISTS _lines)
      math(EXPR _number "${_number} + 1")
      if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(_include ${CMAKE_MATCH_1})
      # Where the included file lies, as a path below SOURCE_ROOT: "x.h" and "ui/x.h" are next to the
      # including file, "../x/y.h" is resolved, "documents/x.h" is a path from SOURCE_ROOT.
      string(REGEX MATCH "^[^/]+" _first "${_include}")
      if(_first STREQUAL "." OR _first STREQUAL "..")
        cmake_path(SET _resolved NORMALIZE "${_folder}/${_include}")
      elseif(_first IN_LIST _known AND _include MATCHES "/")
        set(_resolved ${_include})
      else()
        set(_resolved ${_folder}/${_include})
      endif()
      string(REGEX MATCH "^[^/]+" _target "${_resolved}")
      set(_bad FALSE)
      if(_resolved MATCHES "(^|/)ui/")
        set(_bad TRUE)
      elseif(_target IN_LIST _known AND NOT _target IN_LIST BREVORIA_USES_${_folder})
        set(_bad TRUE)
      endif()
      if(_bad)
        list(APPEND _found "${_file}:${_number}: ${_include}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_checked EQUAL 0)
  message(FATAL_ERROR "check_layering: no engine source found under ${SOURCE_ROOT}")
endif()

if(DEFINED EXPECTED)
  file(STRINGS ${EXPECTED} _expected)
  if(NOT _found STREQUAL _expected)
    string(REPLACE ";" "\n  " _found_text "${_found}")
    string(REPLACE ";" "\n  " _expected_text "${_expected}")
    message(FATAL_ERROR "check_layering reported\n  ${_found_text}\nbut was expected to report\n  ${_expected_text}")
  endif()
  list(LENGTH _found _count)
  message(STATUS "check_layering: the ${_count} expected includes reported")
elseif(_found)
  string(REPLACE ";" "\n  " _found_text "${_found}")
  message(FATAL_ERROR "An engine includes a header of a higher subsystem, of app/ or of a ui/ folder "
                      "(see docs/ARCHITECTURE.md, \"Layering\"):\n  ${_found_text}")
else()
  message(STATUS "check_layering: the includes of ${_checked} engine files go to their own engine or one below")
endif()
