# Included by a tests/ sub-folder: every *Test.cpp of the folder becomes one GoogleTest binary
# (with the folder's *Support.cpp files) linked against the one library the folder tests and
# qm_test_support, so that a call to a layer above that library fails to link.
#
# The library is qm_<folder name> (tests/engine/io: qm_io; tests/app: qm_app) unless the folder
# sets QM_TEST_LIB before the include; QM_TEST_LIB_<TestName> picks another library of the
# folder for one binary (tests/scenes: the level content test also links the data builder), and
# QM_TEST_EXTRA_DEPS adds fixtures and outside libraries the tests themselves call;
# QM_TEST_ENV_<TestName> gives one binary NAME=value entries of its environment, and
# QM_TEST_GUARD_<TestName> its tests' guard against a hang in seconds (qm_test's GUARD).
file(GLOB qm_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
file(GLOB qm_test_support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Support.cpp)
file(RELATIVE_PATH qm_test_rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
string(REPLACE "/" "_" qm_test_prefix "${qm_test_rel}")
if(NOT DEFINED QM_TEST_LIB)
    get_filename_component(qm_test_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(QM_TEST_LIB qm_${qm_test_folder})
endif()
foreach(src IN LISTS qm_test_sources)
    get_filename_component(base ${src} NAME_WE)
    set(lib ${QM_TEST_LIB})
    if(DEFINED QM_TEST_LIB_${base})
        set(lib ${QM_TEST_LIB_${base}})
    endif()
    qm_test(test_${qm_test_prefix}_${base} SOURCES ${src} ${qm_test_support_sources}
            DEPS ${lib} qm_test_support ${QM_TEST_EXTRA_DEPS} ENV ${QM_TEST_ENV_${base}}
            GUARD ${QM_TEST_GUARD_${base}})
endforeach()
