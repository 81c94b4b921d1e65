# Included by a tests/ sub-folder: every *Test.cpp of the folder becomes one GoogleTest binary
# linked against the whole engine (and anything named in QM_TEST_EXTRA_DEPS).
file(GLOB qm_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
file(GLOB qm_test_support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Support.cpp)
file(RELATIVE_PATH qm_test_rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
string(REPLACE "/" "_" qm_test_prefix "${qm_test_rel}")
foreach(src IN LISTS qm_test_sources)
    get_filename_component(base ${src} NAME_WE)
    qm_test(test_${qm_test_prefix}_${base} SOURCES ${src} ${qm_test_support_sources}
            DEPS qm_engine qm_test_support ${QM_TEST_EXTRA_DEPS})
endforeach()
