# libFuzzer targets are built with clang (the rest of the tree uses g++), straight from their
# sources, and each gets a short CTest run so that every test pass also fuzzes a little.
#
#   ppc_add_fuzzer(NAME fuzz_res SOURCES a.cpp b.cpp INCLUDES dir1 dir2 [LIBS freetype] [RUNS 20000]
#                  [CORPUS dir])
# A CORPUS folder of seed inputs is copied into the build tree, where the runs add to it.
# A target's committed seeds are a merged corpus of a long run (fuzzer -merge=1 SEEDS LONG_RUN):
# replaying them reaches at once what thousands of mutations from nothing would, so such a
# target's CTest run needs only a few mutations on top (RUNS 2000).
find_program(PPC_CLANGXX NAMES clang++ clang++-14)

function(ppc_add_fuzzer)
    cmake_parse_arguments(F "" "NAME;RUNS;CORPUS" "SOURCES;INCLUDES;LIBS" ${ARGN})
    if(NOT PPC_CLANGXX)
        message(STATUS "clang++ not found: fuzzer ${F_NAME} not built")
        return()
    endif()
    if(NOT DEFINED F_RUNS)   # RUNS 0 replays the corpus alone
        set(F_RUNS 20000)
    endif()
    set(srcs)
    foreach(s ${F_SOURCES})
        get_filename_component(abs ${s} ABSOLUTE)
        list(APPEND srcs ${abs})
    endforeach()
    set(incs)
    set(headers)
    foreach(i ${F_INCLUDES})
        get_filename_component(abs ${i} ABSOLUTE)
        list(APPEND incs -I${abs})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${abs}/*.h)
        list(APPEND headers ${found})
    endforeach()
    set(libs)
    foreach(l ${F_LIBS})
        list(APPEND libs -l${l})
    endforeach()
    set(out ${CMAKE_BINARY_DIR}/fuzz/${F_NAME})
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
        COMMAND ${PPC_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
                ${incs} ${srcs} ${libs} -o ${out}
        DEPENDS ${srcs} ${headers}
        COMMENT "Building fuzzer ${F_NAME}"
        VERBATIM)
    add_custom_target(${F_NAME} ALL DEPENDS ${out})
    set(corpus)
    if(F_CORPUS)
        set(corpus ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}.corpus)
        file(GLOB seeds CONFIGURE_DEPENDS ${F_CORPUS}/*)
        file(MAKE_DIRECTORY ${corpus})
        file(COPY ${seeds} DESTINATION ${corpus})
    endif()
    add_test(NAME ${F_NAME} COMMAND ${out} -runs=${F_RUNS} -max_total_time=20 -rss_limit_mb=1024
             ${corpus})
    # No preloaded library: a faked clock (faketime) preloaded into a sanitized binary can
    # deadlock in the sanitizer's allocator on its first clock reading.
    set_tests_properties(${F_NAME} PROPERTIES ENVIRONMENT "LD_PRELOAD=")
endfunction()
