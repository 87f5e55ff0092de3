# fuzz_compiler: libFuzzer over the project reader, the compiler and the bank
# dump.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_compiler
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiler_fuzz.cpp
  LIBS tessaro_compiler tessaro_shell tessaro_common)
