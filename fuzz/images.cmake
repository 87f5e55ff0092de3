# fuzz_images: the image, the dumps and the device file of every product type.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/images_fuzz.cpp
  LIBS tessaro_descriptors tessaro_compiler tessaro_tables tessaro_shell tessaro_common)
