# SPDX-License-Identifier: MIT
# Script run by CTest: configure the fuzz preset once into WORK, build TARGET, and run it
# over a fresh copy of its seeds for a bounded number of inputs.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/RunChecked.cmake")

find_program(CLANGXX clang++)
if(CLANGXX)
  execute_process(COMMAND "${CLANGXX}" -print-runtime-dir OUTPUT_VARIABLE runtime_dir
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB fuzzer_runtime "${runtime_dir}/libclang_rt.fuzzer-*.a")
endif()
if(NOT CLANGXX OR NOT fuzzer_runtime)
  message("clang++ or its libFuzzer is not installed: skipped")
  return()
endif()

# Unoptimised: what is checked is that the preset's build links and runs, and this way it
# costs a third less to build.
if(NOT EXISTS "${WORK}/CMakeCache.txt")
  run("${CMAKE_COMMAND}" -S "${SOURCE}" --preset fuzz -B "${WORK}" -DCMAKE_BUILD_TYPE=None)
endif()
# Beside the other tests: a few jobs, never more than the machine has.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
if(cores GREATER 4)
  set(cores 4)
endif()
run("${CMAKE_COMMAND}" --build "${WORK}" --target "${TARGET}" --parallel ${cores})

file(REMOVE_RECURSE "${WORK}/test-corpus")
file(COPY "${SEEDS}/" DESTINATION "${WORK}/test-corpus")
file(MAKE_DIRECTORY "${WORK}/test-artifacts")
run("${WORK}/fuzz/${TARGET}" -runs=5000 -seed=1 -rss_limit_mb=2048 -timeout=10
    "-artifact_prefix=${WORK}/test-artifacts/" "${WORK}/test-corpus")
file(REMOVE_RECURSE "${WORK}/test-corpus")
