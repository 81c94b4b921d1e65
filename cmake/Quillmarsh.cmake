# Shared build rules for our own targets.

function(qm_add_folder dir)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
    endif()
endfunction()

# Adds every sub-folder of dir (recursively) that has a CMakeLists.txt, in name order.
function(qm_add_subfolders dir)
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(l IN LISTS lists)
        get_filename_component(d ${l} DIRECTORY)
        qm_add_folder(${d})
    endforeach()
endfunction()

# Flags for code we write: warnings are errors; step counts depend on exact
# single-precision arithmetic, so no contraction and no fast math.
function(qm_our_code target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)
    # GCC 12 at -O3 reports a false overlap inside std::string's own copy when a string is built
    # from literals and parts (-Werror=restrict in char_traits.h, GCC bug 105329); fixed in 13.
    target_compile_options(${target} PRIVATE
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    if(QM_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
    if(QM_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

# qm_library(name [SOURCES files...] [DEPS libs...]) : one static library, from the files given or
# else from every .cpp/.c of the current folder. DEPS names only libraries below this one.
function(qm_library name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    if(A_SOURCES)
        set(srcs ${A_SOURCES})
    else()
        file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    endif()
    add_library(${name} STATIC ${srcs})
    qm_our_code(${name})
    if(A_DEPS)
        target_link_libraries(${name} PUBLIC ${A_DEPS})
    endif()
endfunction()

# qm_test(name [ONE_RUN] SOURCES files... DEPS libs... [GUARD seconds]) : one GoogleTest binary
# registered with ctest. GUARD (300 unless given; three times that under the sanitizers) is each
# of its tests' one wall-clock limit, which only a hang reaches: the test program reads it as
# QM_TEST_GUARD to stop and report a child that hangs, and ctest's TIMEOUT stands a minute above
# it in case the test program itself hangs. The guard is also the tests' COST, so that a build
# without timings of its own (a fresh clone) starts the soak, whose guard is the longest, first.
# ONE_RUN registers the whole binary as one ctest test, for tests that share one costly fixture,
# which ctest would otherwise make once per test.
function(qm_test name)
    cmake_parse_arguments(A "ONE_RUN" "GUARD" "SOURCES;DEPS;ENV" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    qm_our_code(${name})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(NOT A_GUARD)
        set(A_GUARD 300)
    endif()
    if(QM_SANITIZE)
        math(EXPR A_GUARD "${A_GUARD} * 3")
    endif()
    math(EXPR timeout "${A_GUARD} + 60")
    # The test environment goes through env as a launcher: discovered tests drop all but the
    # first ENVIRONMENT entry on this CMake. ENV adds NAME=value entries of the binary's own.
    set(launcher env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QM_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        QM_BINARY_DIR=${CMAKE_BINARY_DIR} QM_TEST_GUARD=${A_GUARD} ${A_ENV})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    if(A_ONE_RUN)
        add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}>
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} COST ${A_GUARD})
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT ${timeout} COST ${A_GUARD})
    endif()
endfunction()

# qm_fuzz(name SOURCES files... DEPS libs...) : one libFuzzer target.
function(qm_fuzz name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    qm_our_code(${name})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# qm_bench(name SOURCES files... DEPS libs...) : one Google Benchmark program.
function(qm_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    qm_our_code(${name})
    target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
