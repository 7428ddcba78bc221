# The registry store of the device server, kept as its own library so that tests and the fuzzer
# can use it without the rest of the server. Included by this folder's CMakeLists.txt and by
# tests/registry.
if(NOT TARGET gwes_registry)
    add_library(gwes_registry STATIC ${CMAKE_CURRENT_LIST_DIR}/registry.cpp)
    target_include_directories(gwes_registry PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
    target_link_libraries(gwes_registry PUBLIC ppcbase)
    set_target_properties(gwes_registry PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
