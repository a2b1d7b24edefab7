# Fuzz targets define LLVMFuzzerTestOneInput.  With clang and ZS_FUZZ=ON they
# link against libFuzzer for real fuzzing; otherwise they link a small driver
# that replays the files given on the command line, and CTest replays the kept
# corpus (crashes found earlier included) on every test run.
option(ZS_FUZZ "Link fuzz targets with libFuzzer (needs clang)" OFF)
if(ZS_FUZZ)
  # The code under test lives in libraries: give them coverage
  # instrumentation too, or the fuzzer sees only the target's own file.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(zs_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(ZS_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    if(F_CORPUS)
      add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
    endif()
  endif()
endfunction()
