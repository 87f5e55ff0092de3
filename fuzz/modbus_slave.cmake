# fuzz_modbus_slave: the images of product types 0, 1 and 7 with their dumps,
# and the register mapping model over the same files.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_modbus_slave
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modbus_slave_fuzz.cpp
  LIBS tessaro_compiler tessaro_tables tessaro_shell tessaro_common)
