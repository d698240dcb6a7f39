# The libFuzzer targets of tests/fuzz, in place of the test suite (clang).
add_library(qv_doubles STATIC ${PROJECT_SOURCE_DIR}/tests/doubles/memory_disk.cc)
target_include_directories(qv_doubles PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qv_doubles PUBLIC ${QV_ROOMS} PRIVATE qv_warnings)

# Each tests/fuzz/<name>_fuzz.cc whose name is listed in QV_FUZZ_NAMES is a
# target; a short run over its seeds in tests/fuzz/corpus/<name>/ is a test.
# New units go to a scratch folder of the build, named first, so that the
# tree is never written; it starts empty at each run. Failing inputs are kept
# in fuzz-artifacts/.
set(QV_FUZZ_SCRATCH ${PROJECT_BINARY_DIR}/fuzz-scratch)
set(QV_FUZZ_ARTIFACTS ${PROJECT_BINARY_DIR}/fuzz-artifacts)
set(QV_FUZZ_SECONDS 3 CACHE STRING "Seconds that each fuzz test runs its target")
if(BUILD_TESTING)
  add_test(NAME fuzz.scratch COMMAND ${CMAKE_COMMAND} -E remove_directory ${QV_FUZZ_SCRATCH})
  set_tests_properties(fuzz.scratch PROPERTIES FIXTURES_SETUP fuzz_scratch)
endif()
set(QV_FUZZ_NAMES
  attribute_words
  code_page
  command_line
  cursor_report
  full_path
  keys
  mountinfo
  pattern_match
  samba_dosattrib
  screen_text
  split_name
  thousands
  udev_unescaped)
foreach(name ${QV_FUZZ_NAMES})
  set(target ${name}_fuzz)
  set(source ${PROJECT_SOURCE_DIR}/tests/fuzz/${target}.cc)
  set(seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "${target} has no seeds: add a few small inputs to ${seeds}")
  endif()
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE qv_doubles qv_version qv_warnings)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  if(BUILD_TESTING)
    add_test(NAME fuzz.${name}
             COMMAND ${target} -max_total_time=${QV_FUZZ_SECONDS} -timeout=10
                     -create_missing_dirs=1 -artifact_prefix=${QV_FUZZ_ARTIFACTS}/${name}-
                     ${QV_FUZZ_SCRATCH}/${name} ${seeds})
    set_tests_properties(fuzz.${name} PROPERTIES
      FIXTURES_REQUIRED fuzz_scratch LABELS fuzz TIMEOUT 120)
  endif()
endforeach()
