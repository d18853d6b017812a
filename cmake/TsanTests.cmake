# The tests of the HTTP worker thread (tests/http/Http*Test.cpp: the client, its
# faults), built alone with ThreadSanitizer against the engine layer only. Any report
# fails the test (TSAN_OPTIONS in scripts/test.sh: halt_on_error=1).
include(GoogleTest)
file(GLOB gd_tsan_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/http/Http*Test.cpp)
add_executable(http_tsan_tests ${gd_tsan_src})
target_compile_options(http_tsan_tests PRIVATE ${GD_WARNINGS})
target_link_libraries(http_tsan_tests PRIVATE gd_platform GTest::gtest GTest::gmock GTest::gtest_main PkgConfig::HTTPLIB)
target_include_directories(http_tsan_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(http_tsan_tests PRIVATE GD_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
gtest_discover_tests(http_tsan_tests DISCOVERY_MODE PRE_TEST TEST_PREFIX "Tsan.")
add_custom_target(tsan_tests DEPENDS http_tsan_tests)
