add_library(brelic_platform_error INTERFACE)
target_include_directories(brelic_platform_error INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(brelic_platform_error INTERFACE Qt6::Core)
