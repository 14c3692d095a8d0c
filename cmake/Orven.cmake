# Shared build settings and helpers of the project.

set(ORVEN_WARNINGS -Wall -Wextra)
if(ORVEN_WERROR)
  list(APPEND ORVEN_WARNINGS -Werror)
endif()

# float-cast-overflow is not part of "undefined": a model value cut to an
# int that does not fit must show up as a fault too.
if(ORVEN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(ORVEN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(ORVEN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVEN_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)

# A faster linker than the default one when it is installed and none is
# chosen on the command line (-fuse-ld= in CMAKE_EXE_LINKER_FLAGS): links
# are most of an incremental build.
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
  include(CheckLinkerFlag)
  foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} ORVEN_HAVE_LINKER_${linker})
    if(ORVEN_HAVE_LINKER_${linker})
      add_link_options(-fuse-ld=${linker})
      break()
    endif()
  endforeach()
endif()

# Warnings apply to the project's own targets only.
function(orven_target_defaults target)
  target_compile_options(${target} PRIVATE ${ORVEN_WARNINGS})
endfunction()

# add_subdirectory for every child folder of DIR that has a CMakeLists.txt,
# so each area owns its own build file; the folders named after FIRST come
# first, in that order.
function(orven_add_subdirs dir)
  cmake_parse_arguments(S "" "" "FIRST" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  if(S_FIRST)
    list(REMOVE_ITEM children ${S_FIRST})
    list(PREPEND children ${S_FIRST})
  endif()
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Where a test or timing program finds the build's programs and the sources.
function(orven_program_paths target)
  target_compile_definitions(${target} PRIVATE
    ORVEN_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    ORVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# A test that takes an address waits up to ORVEN_ADDRESS_WAIT_S for another
# run's test to let it go, then may run ORVEN_TEST_LIMIT_S (the test kit's
# watchdog ends it then, naming what it was doing). CTest's limit covers
# both, and a minute for what a test does before it takes its address and
# after it lets it go.
set(ORVEN_ADDRESS_WAIT_S 240)
set(ORVEN_TEST_LIMIT_S 300)
math(EXPR ORVEN_CTEST_TIMEOUT "${ORVEN_ADDRESS_WAIT_S} + ${ORVEN_TEST_LIMIT_S} + 60")
# A test that takes no address waits for no other run: its bound is its own
# run time, under a second for most and at most 25 s (start-ups paced by the
# clock) in either build, with room to spare on two busy cores.
set(ORVEN_CTEST_SHORT_TIMEOUT 180)

# orven_add_gtest(name SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [RUN_SERIAL] [LONG])
# A GoogleTest binary whose tests CTest discovers when it runs, not at build
# time, so the sanitizer build does not run every test binary twice.
# RUN_SERIAL keeps tests that pace themselves by the clock (real-time sound,
# frame rates) from running beside others. The CTest bound of its tests is
# chosen by grepping SOURCES: the long one (ORVEN_CTEST_TIMEOUT) when one of
# them names a loopback address (127.0.x.y) or AddressLock, else the short
# one. LONG gives the long bound to a binary that takes no address but runs
# a test of many real starts.
function(orven_add_gtest name)
  cmake_parse_arguments(T "RUN_SERIAL;LONG" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(serial FALSE)
  if(T_RUN_SERIAL)
    set(serial TRUE)
  endif()
  if(NOT TARGET GTest::gtest_main)
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
  add_executable(${name} ${T_SOURCES})
  orven_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main Threads::Threads)
  orven_program_paths(${name})
  # A test takes an address when its sources name a loopback address
  # (127.0.x.y) or the address lock; read again when they change.
  set(timeout ${ORVEN_CTEST_SHORT_TIMEOUT})
  if(T_LONG)
    set(timeout ${ORVEN_CTEST_TIMEOUT})
  endif()
  foreach(source ${T_SOURCES})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} addresses REGEX "127\\.0\\.[0-9]|AddressLock")
    if(addresses)
      set(timeout ${ORVEN_CTEST_TIMEOUT})
    endif()
  endforeach()
  # Test names as the program lists them, without a dump of each
  # parameter's bytes.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT ${timeout} RUN_SERIAL ${serial})
  # The discovery hands its properties on as one flat list, where a second
  # label would take the place of TIMEOUT's name: the labels are set on the
  # tests it found, once it has run.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file}
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# orven_add_benchmark(name SOURCES a.cpp ... LIBS lib ...)
function(orven_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    find_package(benchmark REQUIRED)
  endif()
  add_executable(${name} ${B_SOURCES})
  orven_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  orven_program_paths(${name})
endfunction()

# orven_add_fuzzer(name SOURCES a.cpp ... LIBS lib ... CORPUS dir)
# A libFuzzer target whose seed corpus (malformed files) is dir. In the fuzz
# build (ORVEN_FUZZ) it is a fuzzer that scripts/fuzz.sh runs; in the test
# builds it is a program that feeds every seed file to the target once, run
# as a test under the sanitizers.
function(orven_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(ORVEN_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
    if(NOT TARGET orven_fuzzers)
      add_custom_target(orven_fuzzers)
    endif()
    add_dependencies(orven_fuzzers ${name})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${F_CORPUS}\n")
  else()
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    orven_target_defaults(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} Threads::Threads)
    add_test(NAME ${name}_seeds COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_seeds PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
endfunction()
