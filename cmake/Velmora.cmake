# Helpers shared by every folder of the project.

# Warnings are errors in our own builds only (scripts/test, scripts/play, CI): a packager's compiler
# and flags must never fail the build on a warning.
option(VELMORA_WERROR "Treat compiler warnings as errors" OFF)
set(VELMORA_WARNINGS -Wall -Wextra)
# GCC 12 at -O3 (Release) warns -Wrestrict inside libstdc++ for `"literal" + std::string(...)`, a
# false positive of its string inlining (fixed in GCC 13); every other warning stays on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VELMORA_WARNINGS -Wno-restrict)
endif()
if(VELMORA_WERROR)
  list(APPEND VELMORA_WARNINGS -Werror)
endif()

# Unity builds compile a target's sources a batch at a time as one file, so each batch parses the
# common headers (the standard library, GoogleTest, JSON) once: a clean build takes about half the CPU
# time. On in scripts/test (CI builds from scratch); off by default, where a developer rebuilding one
# source wants it compiled alone. The build must stay clean both ways: file-local helpers in two sources
# of one target need different names.
option(VELMORA_UNITY_BUILD "Compile each target's sources in batches (unity build)" OFF)
set(VELMORA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# velmora_unity(<target>)
# Gives the target the unity setting above.
function(velmora_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${VELMORA_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH_SIZE})
endfunction()

# scripts/check-sources configures a tree that compiles every source and runs nothing.
option(VELMORA_COMPILE_CHECK "Only compile: programs do not wait for the bundle they read at run time" OFF)

# velmora_needs_bundle(<target>)
# The target reads the built bundle at run time, so the bundle is built first (not in the compile check,
# where converting its pictures would only add to the check's time).
function(velmora_needs_bundle target)
  if(NOT VELMORA_COMPILE_CHECK)
    add_dependencies(${target} velmora_bundle)
  endif()
endfunction()

# velmora_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One library per folder; headers are included as "<folder>/<Header>.h" from the source root.
function(velmora_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  velmora_unity(${target})
endfunction()

# A faster linker (scripts/test asks for lld): linking the test programs is a large share of a clean
# build. Empty keeps the compiler's default.
set(VELMORA_LINKER "" CACHE STRING "Linker the compiler uses (-fuse-ld=), e.g. lld; empty for the default")
if(VELMORA_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${VELMORA_LINKER}" VELMORA_LINKER_WORKS)
  if(NOT VELMORA_LINKER_WORKS)
    message(FATAL_ERROR "The compiler cannot link with -fuse-ld=${VELMORA_LINKER}")
  endif()
  add_link_options(-fuse-ld=${VELMORA_LINKER})
endif()

set(VELMORA_SERIAL_TEST_PROGRAMS kit_cloud_tests online_tests)

# The test programs' own sources may be compiled at a lower optimisation than the code they test
# (scripts/test asks for -Og): their long test bodies, full of GoogleTest's macros, take about twice
# as long to compile at -O2, while the libraries under test keep the build's flags.
set(VELMORA_TEST_OPTIMIZATION "" CACHE STRING
  "Optimisation flag for the test programs' own sources only, e.g. -Og; empty keeps the build's")

# Each test program parses GoogleTest's headers once instead of once per source. Off, also in
# scripts/test: with GCC 12 the 115 MB precompiled header costs a source about as much to load as the
# parse it saves, and it makes GCC 12 warn -Warray-bounds inside std::string where nothing is wrong.
option(VELMORA_TEST_PCH "Precompile GoogleTest's headers for the test programs" OFF)

# Sanitizer builds (scripts/test --sanitize) run several times slower: their tests' time-outs, and the
# waits tests give the programs they start, are scaled by this factor.
set(VELMORA_TEST_TIME_SCALE 1)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(VELMORA_TEST_TIME_SCALE 4)
endif()

# Sets the test programs' environment (see velmora_tests).
find_program(VELMORA_ENV_PROGRAM env REQUIRED)

# Seconds a test of a test program may take unless the program says otherwise.
set(VELMORA_TEST_TIMEOUT 180)

# velmora_tests(<target> SOURCES ... DEPS ... [TIMEOUT seconds])
# A GoogleTest executable registered with CTest. Tests find the built bundle through VELMORA_RESOURCES
# and keep their files under a private VELMORA_HOME. TIMEOUT bounds each of its tests.
function(velmora_tests target)
  if(VELMORA_GAME_ONLY)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS} ${VELMORA_TEST_OPTIMIZATION})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE VELMORA_SNAPSHOT_DIR="${CMAKE_BINARY_DIR}/snapshots"
    VELMORA_TEST_TIME_SCALE=${VELMORA_TEST_TIME_SCALE})
  if(VELMORA_TEST_PCH)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  velmora_unity(${target})
  # GCC warns when a class outside an anonymous namespace (a test made by TEST_F) derives from one
  # inside it (its fixture), unless both are in the file being compiled: in a batch every source is an
  # included file. The file-by-file build still checks it.
  if(VELMORA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Each test source reads the data/ folder of its own tests/ folder (the first one on its path). When
  # all share one folder it is defined for the whole program: a source with definitions of its own is
  # left out of the unity batches.
  set(data_dirs)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    set(tests_folder tests)
    if(relative MATCHES "^((.*/)?tests)/")
      set(tests_folder ${CMAKE_MATCH_1})
    endif()
    set(data_dir "${CMAKE_CURRENT_SOURCE_DIR}/${tests_folder}/data")
    set_property(SOURCE ${source} PROPERTY VELMORA_TEST_DATA_DIR ${data_dir})
    list(APPEND data_dirs ${data_dir})
  endforeach()
  list(REMOVE_DUPLICATES data_dirs)
  list(LENGTH data_dirs data_dir_count)
  if(data_dir_count EQUAL 1)
    target_compile_definitions(${target} PRIVATE VELMORA_TEST_DATA_DIR="${data_dirs}")
  else()
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(source ${source} ABSOLUTE)
      get_property(data_dir SOURCE ${source} PROPERTY VELMORA_TEST_DATA_DIR)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS VELMORA_TEST_DATA_DIR="${data_dir}")
    endforeach()
  endif()
  velmora_needs_bundle(${target})
  # The environment goes through env(1): a multi-value ENVIRONMENT property does not survive test
  # discovery (only its first variable would reach the tests). Not `cmake -E env`: starting cmake costs
  # about 150 ms of CPU, paid again by each of the suite's tests.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "${VELMORA_ENV_PROGRAM};VELMORA_RESOURCES=${VELMORA_BUNDLE_DIR};VELMORA_HOME=${CMAKE_BINARY_DIR}/test-home/${target};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  # These programs' tests share one storage server and upload folder under the program's home, so
  # their processes take turns rather than clear each other's files.
  set(properties)
  if(target IN_LIST VELMORA_SERIAL_TEST_PROGRAMS)
    list(APPEND properties RESOURCE_LOCK ${target})
  endif()
  # Each test of a program is one ctest test: a hang costs its time-out, not the run (ctest's own
  # default is 25 minutes). The longest tests, whole matches against a server, take under a minute on a
  # loaded two-core machine.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${VELMORA_TEST_TIMEOUT})
  endif()
  math(EXPR timeout "${ARG_TIMEOUT} * ${VELMORA_TEST_TIME_SCALE}")
  list(APPEND properties TIMEOUT ${timeout})
  # Listing the tests runs the program's static initialisation: a large program on a busy machine
  # (seen at a load of 30 on 8 cores) takes longer than GoogleTest's default of 5 s, and ctest then
  # fails to start the whole program.
  math(EXPR discovery_timeout "60 * ${VELMORA_TEST_TIME_SCALE}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES ${properties})
endfunction()

# velmora_sources(<library_var> <tests_var> [EXCLUDE regex])
# The .cpp files below the current folder: those inside any tests/ folder (at the top or deeper down,
# e.g. board/tests/) go to <tests_var>, the others to <library_var>. Paths are matched relative to the
# folder, so a checkout that itself sits under a "tests" folder still builds.
function(velmora_sources library_var tests_var)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(library)
  set(tests)
  foreach(source IN LISTS all_sources)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    if(ARG_EXCLUDE AND relative MATCHES "${ARG_EXCLUDE}")
      continue()
    elseif(relative MATCHES "(^|/)tests/")
      list(APPEND tests ${source})
    else()
      list(APPEND library ${source})
    endif()
  endforeach()
  set(${library_var} ${library} PARENT_SCOPE)
  set(${tests_var} ${tests} PARENT_SCOPE)
endfunction()

# velmora_module(<target> [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...])
# The usual folder: every .cpp below the folder outside tests/ folders makes the library, every .cpp in
# a tests/ folder (any depth) the one test executable. A folder without sources yet adds nothing.
# Dependencies on folders that have not joined the build yet are skipped, so folders can grow in any
# order.
function(velmora_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  velmora_sources(sources tests)
  if(NOT sources)
    if(tests)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} has tests but nothing for them to test")
    endif()
    return()
  endif()
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep} OR NOT dep MATCHES "^(kit_|core$|ai$|ui$|game_screen$|online$|tutorial$|app$)")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  velmora_library(${target} SOURCES ${sources} DEPS ${deps} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  if(tests)
    velmora_tests(${target}_tests SOURCES ${tests} DEPS ${target} ${ARG_TEST_DEPS})
  endif()
endfunction()

# velmora_check_tests_are_built(<folders>...)
# Fails the configure when a .cpp file inside a tests/ folder of the given folders belongs to no
# program: a folder's own globbing that looks only at its top tests/ would otherwise drop a deeper one
# (e.g. board/tests/) silently, or compile it into the library.
function(velmora_check_tests_are_built)
  set(built)
  set(directories ${CMAKE_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "EXECUTABLE")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
        list(APPEND built ${source})
      endforeach()
    endforeach()
  endwhile()
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      if(relative MATCHES "(^|/)tests/" AND NOT source IN_LIST built)
        message(FATAL_ERROR "${relative} is in a tests/ folder but no test program builds it")
      endif()
    endforeach()
  endforeach()
endfunction()
