# tessaro_add_fuzzer(<name> SOURCES ... LIBS ...)
# Every fuzz/*.cmake includes this file first and declares its target with it;
# the guard keeps the function defined once. What it makes depends on the
# build:
# - the fuzz build (TESSARO_FUZZ, clang): a libFuzzer target with ASan and
#   UBSan. The core libraries named in LIBS are compiled once more with the
#   same instrumentation, as object libraries the targets share, so the rest
#   of the fuzz build stays uninstrumented;
# - the test build: the same sources with a plain main() that runs every
#   file of fuzz/corpus/<name without "fuzz_"> once, as a CTest test, so the
#   targets keep building and passing their seeds without clang.
include_guard(GLOBAL)

# <lib>_fuzz: the sources of <lib>, instrumented as the fuzz targets are.
function(tessaro_fuzz_objects lib)
  if(TARGET ${lib}_fuzz)
    return()
  endif()
  get_target_property(lib_sources ${lib} SOURCES)
  get_target_property(lib_dir ${lib} SOURCE_DIR)
  set(sources "")
  foreach(s IN LISTS lib_sources)
    if(NOT IS_ABSOLUTE ${s})
      set(s ${lib_dir}/${s})
    endif()
    list(APPEND sources ${s})
  endforeach()
  add_library(${lib}_fuzz OBJECT ${sources})
  target_include_directories(${lib}_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${lib}_fuzz PRIVATE pugixml::pugixml)
  target_compile_options(${lib}_fuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=undefined)
endfunction()

function(tessaro_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  find_package(Threads REQUIRED)
  if(TESSARO_FUZZ)
    set(objects "")
    foreach(lib IN LISTS F_LIBS)
      tessaro_fuzz_objects(${lib})
      list(APPEND objects $<TARGET_OBJECTS:${lib}_fuzz>)
    endforeach()
    add_executable(${name} ${F_SOURCES} ${objects})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(${name} PRIVATE pugixml::pugixml Threads::Threads)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    string(REGEX REPLACE "^fuzz_" "" corpus ${name})
    # One main() for every replay program, compiled once.
    if(NOT TARGET tessaro_fuzz_replay_main)
      add_library(tessaro_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    endif()
    add_executable(${name}_replay ${F_SOURCES} $<TARGET_OBJECTS:tessaro_fuzz_replay_main>)
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} Threads::Threads)
    add_test(NAME fuzz_seeds.${corpus}
             COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${corpus})
    set_tests_properties(fuzz_seeds.${corpus} PROPERTIES TIMEOUT 300)
  endif()
endfunction()
