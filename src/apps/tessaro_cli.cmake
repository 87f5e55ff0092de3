# tessaro-cli: the core without windows, for scripts and production lines.
# The table checks of `check` are a library of their own so tests can run them.
add_library(tessaro_project_checks STATIC ${CMAKE_CURRENT_LIST_DIR}/project_table_checks.cpp
            ${CMAKE_CURRENT_LIST_DIR}/project_table_checks.hpp)
target_link_libraries(tessaro_project_checks PUBLIC tessaro_compiler tessaro_tables)

add_executable(tessaro-cli ${CMAKE_CURRENT_LIST_DIR}/tessaro_cli_main.cpp)
target_link_libraries(tessaro-cli PRIVATE tessaro_compiler tessaro_project_checks tessaro_update)
target_compile_definitions(tessaro-cli PRIVATE TESSARO_PRODUCT_TYPE=${TESSARO_PRODUCT_TYPE})
