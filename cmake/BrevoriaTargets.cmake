# Each subsystem's engine is one library whose sources are every .cpp file of its folder (not of ui/).
# New files are picked up at the next build without touching a CMake file.
# The engine's property BREVORIA_SUBSYSTEMS lists the folders it may use: its own and those of the engines
# it links, transitively. The same list drives the include check (cmake/check_layering.cmake) and which
# program-wide state an engine's test binary resets, so the layering is written once, here.
function(brevoria_engine_library name folder)
  set(_uses ${folder})
  foreach(_dependency ${ARGN})
    if(_dependency MATCHES "^brevoria_")
      get_target_property(_below ${_dependency} BREVORIA_SUBSYSTEMS)
      list(APPEND _uses ${_below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _uses)
  set_property(GLOBAL APPEND PROPERTY BREVORIA_ENGINES ${name})
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${folder}/*.h)
  if(NOT _sources)
    # A subsystem not yet written still takes its place in the layering.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    add_library(${name} STATIC ${_sources} ${_headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
  set_target_properties(${name} PROPERTIES BREVORIA_FOLDER ${folder} BREVORIA_SUBSYSTEMS "${_uses}")
endfunction()

# One GoogleTest executable per test folder; tests are listed when ctest runs, not at build time.
# An engine's tests link that engine, the engines below it and the small support library, nothing
# higher: a call that goes up the layers fails to link here even where the program would build.
function(brevoria_test_folder name folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  # Compiled a few files at a time: each test file parses GoogleTest and Qt headers that take longer
  # than its own tests. A test class in an unnamed namespace is then "from a header" to GCC.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(name STREQUAL "test_ui" OR name STREQUAL "test_app")
    target_link_libraries(${name} PRIVATE ${ARGN} brevoria_testsupport_main GTest::gtest)
  else()
    # The base-folder fixtures set the core's folders and messages: the platform layer's tests that use
    # them have the core too, and reset it.
    target_link_libraries(${name} PRIVATE ${ARGN} brevoria_testsupport_engines brevoria_testsupport_engines_main
      GTest::gtest)
    get_target_property(_uses ${ARGN} BREVORIA_SUBSYSTEMS)
    list(APPEND _uses core)
    list(REMOVE_DUPLICATES _uses)
    brevoria_program_state_reset(${name} ${_uses})
  endif()
  brevoria_discover_tests(${name})
endfunction()

# `testing_support::ResetProgramState` of a test binary resets the state of the subsystems it links
# (folder names: platform, core, ...) and no other, so that an engine's tests need nothing above it.
function(brevoria_program_state_reset target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/program_state.cpp)
  foreach(_folder ${ARGN})
    string(TOUPPER ${_folder} _folder)
    target_compile_definitions(${target} PRIVATE BREVORIA_TEST_RESETS_${_folder})
  endforeach()
endfunction()

# Writes the engines' layering for the include check: the engine folders in build order, and for each
# the folders it may include.
function(brevoria_write_layering_rules file)
  get_property(_engines GLOBAL PROPERTY BREVORIA_ENGINES)
  set(_text "# Written by the build configuration from the engines' link lists.\n")
  set(_folders)
  foreach(_engine ${_engines})
    get_target_property(_folder ${_engine} BREVORIA_FOLDER)
    get_target_property(_uses ${_engine} BREVORIA_SUBSYSTEMS)
    list(APPEND _folders ${_folder})
    string(APPEND _text "set(BREVORIA_USES_${_folder} \"${_uses}\")\n")
  endforeach()
  string(APPEND _text "set(BREVORIA_ENGINE_FOLDERS \"${_folders}\")\n")
  file(GENERATE OUTPUT ${file} CONTENT "${_text}")
endfunction()

# Lists a test executable's tests when ctest runs, with the environment every test expects.
function(brevoria_discover_tests name)
  set(_serial FALSE)
  if(name STREQUAL "test_app")
    # These tests start the program itself, and only one copy runs per executable.
    set(_serial TRUE)
  endif()
  # The bound of a test is a hang's only. The tests that sync files in loops (the kill tests fork and check
  # a saving process 150 times, the two-workstation tests, the backup and restore round trips) take up to
  # about 30 s on a quiet machine and must pass on a disk ten times slower, shared with other work: 15
  # minutes leave room for that and still stop a test that hangs. Sanitized code runs several times slower.
  set(_timeout 900)
  if(BREVORIA_SANITIZE)
    set(_timeout 2700)
  endif()
  # Listing the tests is bounded as a hang only: a busy machine may take seconds to start a binary.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES RUN_SERIAL ${_serial} TIMEOUT ${_timeout}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Rome;LC_ALL=C.UTF-8")
endfunction()
