# tessaro-cli: the core without windows, for scripts and production lines.
add_executable(tessaro-cli ${CMAKE_CURRENT_LIST_DIR}/tessaro_cli_main.cpp)
target_link_libraries(tessaro-cli PRIVATE tessaro_cli)
target_compile_definitions(tessaro-cli PRIVATE TESSARO_PRODUCT_TYPE=${TESSARO_PRODUCT_TYPE})
