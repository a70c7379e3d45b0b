# Each subsystem's engine is one library whose sources are every .cpp file of its folder (not of ui/).
# New files are picked up at the next build without touching a CMake file.
function(brevoria_engine_library name folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${folder}/*.h)
  if(NOT _sources)
    # A subsystem not yet written still takes its place in the layering.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${_sources} ${_headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One GoogleTest executable per test folder; tests are listed when ctest runs, not at build time.
function(brevoria_test_folder name folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  if(name STREQUAL "test_ui" OR name STREQUAL "test_app")
    target_link_libraries(${name} PRIVATE ${ARGN} brevoria_testsupport_main GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARGN} brevoria_testsupport_engines_main GTest::gtest)
  endif()
  brevoria_discover_tests(${name})
endfunction()

# Lists a test executable's tests when ctest runs, with the environment every test expects.
function(brevoria_discover_tests name)
  set(_serial FALSE)
  if(name STREQUAL "test_app")
    # These tests start the program itself, and only one copy runs per executable.
    set(_serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES RUN_SERIAL ${_serial} TIMEOUT 120
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Rome;LC_ALL=C.UTF-8")
endfunction()
