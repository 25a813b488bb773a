# Helpers shared by every folder of the project.

set(VELMORA_WARNINGS -Wall -Wextra -Werror)

# velmora_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One library per folder; headers are included as "<folder>/<Header>.h" from the source root.
function(velmora_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velmora_tests(<target> SOURCES ... DEPS ...)
# A GoogleTest executable registered with CTest. Tests find the built bundle through VELMORA_RESOURCES
# and keep their files under a private VELMORA_HOME.
function(velmora_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    VELMORA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    VELMORA_SNAPSHOT_DIR="${CMAKE_BINARY_DIR}/snapshots")
  add_dependencies(${target} velmora_bundle)
  # The environment goes through `cmake -E env`: a multi-value ENVIRONMENT property does not survive
  # test discovery (only its first variable would reach the tests).
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;VELMORA_RESOURCES=${VELMORA_BUNDLE_DIR};VELMORA_HOME=${CMAKE_BINARY_DIR}/test-home/${target};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()

# velmora_module(<target> [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...])
# The usual folder: every .cpp below the folder (outside tests/) makes the library, every .cpp in
# tests/ the test executable. A folder without sources yet adds nothing. Dependencies on folders that
# have not joined the build yet are skipped, so folders can grow in any order.
function(velmora_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(NOT sources)
    return()
  endif()
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep} OR NOT dep MATCHES "^(kit_|core$|ai$|ui$|game_screen$|online$|tutorial$|app$)")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  velmora_library(${target} SOURCES ${sources} DEPS ${deps} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    velmora_tests(${target}_tests SOURCES ${tests} DEPS ${target} ${ARG_TEST_DEPS})
  endif()
endfunction()
