# fuzz_canupdate: the converter's reports and the boot loader's replies, as
# text and through a boot session on a scripted link.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_canupdate
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/canupdate_fuzz.cpp
  LIBS tessaro_canupdate tessaro_common)
