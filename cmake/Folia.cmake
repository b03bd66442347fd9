# folia_platform_library / folia_class_library(NAME [DEPS ...]): a static library of every .cpp in the
# calling folder. Platform libraries see only platform/ on their include path; app libraries see
# platform/ and class/.
function(folia_platform_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

function(folia_class_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/class)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# folia_test(NAME SOURCES... DEPS ...): one GoogleTest executable, its cases registered with ctest.
function(folia_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/class
                                             ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main platform_net)
  target_compile_definitions(${name} PRIVATE FOLIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             FOLIA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Time zone, locale and leak suppressions are pinned by tests/TestEnvironment.cpp inside the program.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TZ=Asia/Shanghai")
endfunction()

# folia_bench(NAME SOURCES... DEPS ...): a Google Benchmark program; ctest runs it once briefly so it
# keeps building and working. Real figures come from a release build run by hand.
function(folia_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;TEST_ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/class
                                             ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark platform_net)
  target_compile_definitions(${name} PRIVATE FOLIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             FOLIA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(FOLIA_TESTS)
    # A test only sees that the program runs through: one short repetition of each benchmark (of those
    # TEST_ARGS picks, for a program whose full run takes minutes).
    add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0.001 --benchmark_repetitions=1
                                        ${ARG_TEST_ARGS})
    set_tests_properties(bench.${name} PROPERTIES LABELS bench)
  endif()
endfunction()

# folia_fuzzer(NAME SOURCES... DEPS ... [CORPUS dir]): a libFuzzer target, run by ctest for a fixed
# number of runs over its seed corpus.
function(folia_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/class ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus)
  if(ARG_CORPUS)
    set(corpus ${ARG_CORPUS})
  endif()
  add_test(NAME fuzz.${name} COMMAND ${name} -runs=20000 -max_len=65536 ${corpus})
endfunction()
