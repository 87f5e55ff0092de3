# tessaro_add_fuzzer(<name> SOURCES ... LIBS ...)
# A libFuzzer target with ASan and UBSan. The sources of the core libraries
# named in LIBS are compiled into the target with the same instrumentation, so
# the rest of the fuzz build stays uninstrumented. Every fuzz/*.cmake includes
# this file first; the guard keeps the function defined once.
include_guard(GLOBAL)

function(tessaro_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(sources ${F_SOURCES})
  foreach(lib IN LISTS F_LIBS)
    get_target_property(lib_sources ${lib} SOURCES)
    get_target_property(lib_dir ${lib} SOURCE_DIR)
    foreach(s IN LISTS lib_sources)
      if(NOT IS_ABSOLUTE ${s})
        set(s ${lib_dir}/${s})
      endif()
      list(APPEND sources ${s})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
  find_package(Threads REQUIRED)
  target_link_libraries(${name} PRIVATE pugixml::pugixml Threads::Threads)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
