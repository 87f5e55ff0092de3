# fuzz_compiler: libFuzzer over the project reader, the compiler and the bank
# dump. The core sources are compiled into the target with the sanitizers, so
# the rest of the fuzz build stays uninstrumented.
set(_fuzz_sources ${CMAKE_CURRENT_LIST_DIR}/compiler_fuzz.cpp)
foreach(lib tessaro_compiler tessaro_shell tessaro_common)
  get_target_property(_src ${lib} SOURCES)
  get_target_property(_dir ${lib} SOURCE_DIR)
  list(TRANSFORM _src PREPEND ${_dir}/)
  list(APPEND _fuzz_sources ${_src})
endforeach()
add_executable(fuzz_compiler ${_fuzz_sources})
target_include_directories(fuzz_compiler PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(fuzz_compiler PRIVATE pugixml::pugixml)
target_compile_options(fuzz_compiler PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_compiler PRIVATE -fsanitize=fuzzer,address,undefined)
