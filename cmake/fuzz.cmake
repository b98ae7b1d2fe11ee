# Fuzz targets. Each target is a file defining LLVMFuzzerTestOneInput and a
# folder of seed inputs. Two ways to build them:
#   - PALVENT_FUZZ=ON (the "fuzz" preset, clang): real libFuzzer programs; the
#     whole tree is compiled with coverage instrumentation, ASan and UBSan, and
#     each target's ctest test (label fuzz) runs it for PALVENT_FUZZ_SECONDS on a
#     fresh copy of its seeds.
#   - otherwise (any compiler): the same file linked with a small main that
#     feeds it every seed once; ctest runs that replay (label fuzz_replay), so
#     the normal and the sanitizer builds keep every target compiling and its
#     seeds passing.
option(PALVENT_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)
set(PALVENT_FUZZ_SECONDS 5 CACHE STRING "Seconds each libFuzzer target runs as a ctest test")

if(PALVENT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PALVENT_FUZZ=ON needs clang (use the fuzz preset)")
  endif()
  if(PALVENT_SANITIZE)
    message(FATAL_ERROR "PALVENT_FUZZ=ON already adds the sanitizers; leave PALVENT_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every fuzz target, for `cmake --build ... --target palvent_fuzzers`.
add_custom_target(palvent_fuzzers)

# palvent_fuzz(NAME SOURCES ... LIBS ... CORPUS dir [DICT file])
# Builds build/fuzz/fuzz_NAME and its test fuzz_NAME (libFuzzer run) or
# fuzz_NAME_replay (seed replay).
function(palvent_fuzz name)
  cmake_parse_arguments(F "" "CORPUS;DICT" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    message(FATAL_ERROR "palvent_fuzz(${name}): CORPUS is required")
  endif()
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(target fuzz_${name})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(palvent_fuzzers ${target})
  if(PALVENT_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(dict)
    if(F_DICT)
      get_filename_component(dict_file ${F_DICT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      set(dict -dict=${dict_file})
    endif()
    # libFuzzer adds what it finds to its first corpus folder: a fresh folder
    # in the build tree, so the seeds in the source tree stay as they are.
    set(work ${CMAKE_BINARY_DIR}/fuzz/corpus_${name})
    add_test(NAME ${target}
      COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec \"$@\""
              sh ${work} $<TARGET_FILE:${target}> -max_total_time=${PALVENT_FUZZ_SECONDS} -seed=1
              -rss_limit_mb=1024 ${dict} -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/${name}- ${work} ${corpus})
    # Undefined behaviour stops the run like a crash does.
    set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 300
      ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  else()
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz_support/replay_main.cpp)
    add_test(NAME ${target}_replay COMMAND ${target} ${corpus})
    set_tests_properties(${target}_replay PROPERTIES LABELS fuzz_replay TIMEOUT 120)
  endif()
endfunction()
