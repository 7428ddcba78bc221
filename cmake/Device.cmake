# Device programs and libraries: built against the SDK headers and the client library, and
# placed under ${DEVICE_BIN_DIR} at their path on the device, from where `ppc create` copies them
# into a device image.
#
#   ppc_add_device_program(NAME notes DIR Windows SOURCES a.cpp [RC notes.rc] [LIBS ...])
#   ppc_add_device_library(NAME DKSetup DIR "Program Files/X" SOURCES a.cpp [RC x.rc])
# Every test device copies the image, so what each boot costs grows with its size. A device
# binary keeps its line tables and addresses, compressed (debuggers read them as they are), and
# loses the name indexes that split DWARF adds: the debugger finds names in the .dwo files.
function(ppc_slim_device_binary target)
    if(CMAKE_OBJCOPY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_OBJCOPY} --remove-section=.debug_gnu_pubnames
                    --remove-section=.debug_gnu_pubtypes --compress-debug-sections=zlib
                    $<TARGET_FILE:${target}>
            VERBATIM)
    endif()
endfunction()

function(ppc_device_target kind)
    cmake_parse_arguments(D "" "NAME;DIR;RC;OUTPUT" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(NOT D_DIR)
        set(D_DIR Windows)
    endif()
    if(NOT D_OUTPUT)
        set(D_OUTPUT ${D_NAME})
    endif()
    if(kind STREQUAL "program")
        add_executable(${D_NAME} ${D_SOURCES})
        target_link_libraries(${D_NAME} PRIVATE coredll_start coredll ${D_LIBS})
        set_target_properties(${D_NAME} PROPERTIES
            OUTPUT_NAME ${D_OUTPUT} SUFFIX ".exe"
            RUNTIME_OUTPUT_DIRECTORY "${DEVICE_BIN_DIR}/${D_DIR}"
            BUILD_RPATH "" SKIP_BUILD_RPATH ON)
    else()
        add_library(${D_NAME} SHARED ${D_SOURCES})
        target_link_libraries(${D_NAME} PRIVATE coredll ${D_LIBS})
        set_target_properties(${D_NAME} PROPERTIES
            PREFIX "" OUTPUT_NAME ${D_OUTPUT} SUFFIX ".dll"
            LIBRARY_OUTPUT_DIRECTORY "${DEVICE_BIN_DIR}/${D_DIR}"
            C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
            SKIP_BUILD_RPATH ON)
    endif()
    ppc_slim_device_binary(${D_NAME})
    set_property(GLOBAL APPEND PROPERTY PPC_DEVICE_TARGETS ${D_NAME})
    # What a device and the product need, without the tests' own programs.
    if(NOT D_DIR MATCHES "device-tests")
        set_property(GLOBAL APPEND PROPERTY PPC_IMAGE_TARGETS ${D_NAME})
    endif()
    if(D_INCLUDES)
        target_include_directories(${D_NAME} PRIVATE ${D_INCLUDES})
    endif()
    if(D_RC AND COMMAND ppc_add_resources)
        ppc_add_resources(${D_NAME} ${D_RC})
    endif()
endfunction()

function(ppc_add_device_program)
    ppc_device_target(program ${ARGN})
endfunction()

function(ppc_add_device_library)
    ppc_device_target(library ${ARGN})
endfunction()
