# fuzz_pargen: the settings file of every product type: loader, checks, saver.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_pargen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pargen_fuzz.cpp
  LIBS tessaro_tables tessaro_shell tessaro_common)
