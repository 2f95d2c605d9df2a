# GoogleTest built with the project's compiler from the source that Debian's libgtest-dev ships, for a
# system whose libraries Debian does not package (mingw). It names its libraries as find_package(GTest)
# does: GTest::gtest, GTest::gtest_main, GTest::gmock.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The test programs are listed when ctest runs rather than when they are built, so that a build never
# starts the emulator and wine starts only after scripts/test.sh has readied it.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
