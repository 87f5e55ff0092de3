# fuzz_language: the language-file decoder and the text table's line reader.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_language
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_fuzz.cpp
  LIBS tessaro_shell tessaro_common)
