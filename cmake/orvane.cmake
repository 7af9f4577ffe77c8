# Helpers shared by the module CMakeLists files.

# orvane_library(NAME SOURCES ... [LIBS ...]): a static library with the project's include roots.
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tl::expected ${ARG_LIBS})
endfunction()

# orvane_test(NAME SOURCES ... [LIBS ...]): a GoogleTest executable registered with CTest.
function(orvane_test name)
  if(NOT ORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# orvane_display_test(NAME name COMMAND ...): a test that needs an X server (it starts its own
# through tests/gui/run_under_xvfb.sh or its script). It carries the label `gui`, so that
# `ctest -LE gui` runs the other tests on a machine without any display.
function(orvane_display_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
  set_property(TEST ${ARG_NAME} APPEND PROPERTY LABELS gui)
endfunction()
