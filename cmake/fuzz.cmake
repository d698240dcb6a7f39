# The libFuzzer targets of tests/fuzz, in place of the test suite (clang).
file(GLOB QV_DOUBLES_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/doubles/*.cc)
add_library(qv_doubles STATIC ${QV_DOUBLES_SOURCES})
target_include_directories(qv_doubles PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qv_doubles PUBLIC qvlib)

# Each tests/fuzz/<name>_fuzz.cc is a target; a short run over its seeds in
# tests/fuzz/corpus/<name>/ is a test. New units go to a scratch folder of
# the build, named first, so that the tree is never written; it starts empty
# at each run. Failing inputs are kept in fuzz-artifacts/.
set(QV_FUZZ_SCRATCH ${PROJECT_BINARY_DIR}/fuzz-scratch)
set(QV_FUZZ_ARTIFACTS ${PROJECT_BINARY_DIR}/fuzz-artifacts)
set(QV_FUZZ_SECONDS 3 CACHE STRING "Seconds that each fuzz test runs its target")
if(BUILD_TESTING)
  add_test(NAME fuzz.scratch COMMAND ${CMAKE_COMMAND} -E remove_directory ${QV_FUZZ_SCRATCH})
  set_tests_properties(fuzz.scratch PROPERTIES FIXTURES_SETUP fuzz_scratch)
endif()
file(GLOB QV_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*_fuzz.cc)
foreach(source ${QV_FUZZ_SOURCES})
  get_filename_component(target ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${target})
  set(seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "${target} has no seeds: add a few small inputs to ${seeds}")
  endif()
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE qv_doubles)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${target} PRIVATE QV_VERSION="${PROJECT_VERSION}")
  if(BUILD_TESTING)
    add_test(NAME fuzz.${name}
             COMMAND ${target} -max_total_time=${QV_FUZZ_SECONDS} -timeout=10
                     -create_missing_dirs=1 -artifact_prefix=${QV_FUZZ_ARTIFACTS}/${name}-
                     ${QV_FUZZ_SCRATCH}/${name} ${seeds})
    set_tests_properties(fuzz.${name} PROPERTIES
      FIXTURES_REQUIRED fuzz_scratch LABELS fuzz TIMEOUT 120)
  endif()
endforeach()
