# The check that the architecture page names only files and folders that exist, run by ctest:
#   cmake -DPROJECT_ROOT=<source tree> -DMAP=<page> [-DEXPECTED=<file>] -P check_map.cmake
# Every name of the page that looks like a path (between backticks, or any text beginning with src/, tests/,
# docs/, cmake/, share/, bench/ or scripts/) is looked for in the tree:
# - a name beginning with one of those folders from the root of the tree;
# - a name beginning with a folder of src/ ("core/paths.h", "app/") from src/;
# - any other ("element_memory.h", "ui/tform_email.h") as the end of some path of the tree;
# "*" stands for any part of a file name. Placeholders ("<subsystem>_state.h"), code ("core::Thing") and
# bare words (library names) are no paths. Each name found nowhere is reported, and the check fails; it fails
# too when it found no name at all (a page it could not read proves nothing).
# With EXPECTED the check instead passes exactly when it reports the names of that file (one a line) and
# checked as many names as its line "checked <n>" says: that is how the check itself is tested on a small page.
cmake_minimum_required(VERSION 3.22)
if(NOT PROJECT_ROOT OR NOT MAP)
  message(FATAL_ERROR "check_map: PROJECT_ROOT and MAP are required")
endif()
get_filename_component(PROJECT_ROOT "${PROJECT_ROOT}" ABSOLUTE)
set(_roots src tests docs cmake share bench scripts)

file(READ "${MAP}" _text)
# One list element a line: the characters CMake's lists treat specially are no part of any path.
string(REGEX REPLACE "[][;\\\\]" " " _text "${_text}")

# The names: what stands between backticks, then the paths written without them.
set(_names)
string(REGEX MATCHALL "`[^`]+`" _quoted "${_text}")
foreach(_q IN LISTS _quoted)
  string(REGEX REPLACE "^`|`$" "" _name "${_q}")
  list(APPEND _names "${_name}")
endforeach()
string(REGEX REPLACE "`[^`]+`" " " _plain "${_text}")
string(JOIN "|" _rootAlternatives ${_roots})
string(REGEX MATCHALL "(^|[ \t\n(])(${_rootAlternatives})/[A-Za-z0-9_./*-]*" _bare "${_plain}")
foreach(_b IN LISTS _bare)
  string(REGEX REPLACE "^[ \t\n(]" "" _name "${_b}")
  string(REGEX REPLACE "[.]$" "" _name "${_name}")  # the full stop of a sentence
  list(APPEND _names "${_name}")
endforeach()
list(REMOVE_DUPLICATES _names)

# Every file and folder of the tree (the build folders left out), as paths from its root.
set(_tree)
foreach(_root IN LISTS _roots)
  if(IS_DIRECTORY "${PROJECT_ROOT}/${_root}")
    file(GLOB_RECURSE _found LIST_DIRECTORIES true RELATIVE "${PROJECT_ROOT}" "${PROJECT_ROOT}/${_root}/*")
    list(APPEND _tree ${_root} ${_found})
  endif()
endforeach()
list(FILTER _tree EXCLUDE REGEX "^build")

set(_missing)
set(_checked 0)
foreach(_name IN LISTS _names)
  # A path is made of path characters only, and names a folder ("x/") or a file with an extension.
  if(NOT _name MATCHES "^[A-Za-z0-9_./*-]+$" OR _name MATCHES "^[.]")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" _first "${_name}")
  if(NOT _name MATCHES "/" AND NOT _name MATCHES "[A-Za-z0-9_*][.][a-z]+$")
    continue()
  endif()
  math(EXPR _checked "${_checked} + 1")
  string(REGEX REPLACE "/$" "" _path "${_name}")
  # The name as a pattern: its characters as they are, "*" any part of one name.
  string(REGEX REPLACE "([.+?^$()|{}])" "\\\\\\1" _pattern "${_path}")
  string(REPLACE "*" "[^/]*" _pattern "${_pattern}")
  if(_first IN_LIST _roots AND _name MATCHES "/")
    set(_regex "^${_pattern}$")
  elseif(IS_DIRECTORY "${PROJECT_ROOT}/src/${_first}" AND _name MATCHES "/")
    set(_regex "^src/${_pattern}$")
  else()
    set(_regex "(^|/)${_pattern}$")
  endif()
  set(_hits ${_tree})
  list(FILTER _hits INCLUDE REGEX "${_regex}")
  set(_ok FALSE)
  foreach(_hit IN LISTS _hits)
    # A name written as a folder ("x/") is a folder.
    if(NOT _name MATCHES "/$" OR IS_DIRECTORY "${PROJECT_ROOT}/${_hit}")
      set(_ok TRUE)
      break()
    endif()
  endforeach()
  if(NOT _ok)
    list(APPEND _missing "${_name}")
  endif()
endforeach()

if(DEFINED EXPECTED)
  file(STRINGS "${EXPECTED}" _expected)
  # Its line "checked <n>" says how many names the page holds, so that a name skipped shows too.
  set(_expectedCount ${_expected})
  list(FILTER _expectedCount INCLUDE REGEX "^checked ")
  list(FILTER _expected EXCLUDE REGEX "^checked ")
  list(SORT _expected)
  if(NOT "checked ${_checked}" STREQUAL "${_expectedCount}")
    message(FATAL_ERROR "check_map checked ${_checked} names, expected: ${_expectedCount}")
  endif()
  set(_got ${_missing})
  list(SORT _got)
  if(NOT _got STREQUAL _expected)
    string(REPLACE ";" "\n  " _gotText "${_got}")
    string(REPLACE ";" "\n  " _expectedText "${_expected}")
    message(FATAL_ERROR "check_map reported:\n  ${_gotText}\nexpected:\n  ${_expectedText}")
  endif()
  message(STATUS "check_map: ${_checked} names checked, the expected ones reported")
  return()
endif()
if(_checked EQUAL 0)
  message(FATAL_ERROR "check_map: no path found in ${MAP}")
endif()
if(_missing)
  string(REPLACE ";" "\n  " _list "${_missing}")
  message(FATAL_ERROR "${MAP} names what the tree does not hold:\n  ${_list}")
endif()
message(STATUS "check_map: ${_checked} names of ${MAP} found in the tree")
