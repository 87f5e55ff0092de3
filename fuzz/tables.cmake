# fuzz_tables: the four table files of the Modbus master gateway, their
# validators, the map dialog's model, and the save/load round trip.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_tables
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tables_fuzz.cpp
  LIBS tessaro_tables tessaro_shell tessaro_common)
