# fuzz_bank_dump: the bank dump of tessaro-cli on bank files of any content.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_bank_dump
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bank_dump_fuzz.cpp
  LIBS tessaro_compiler tessaro_shell tessaro_common)
