# The tests of the Windows build, until the Windows twin of the platform exists: the test files that reach
# no system-bound platform code and no helper of tests/support, in one program per source folder as on
# Linux. A file joins this list once it links for Windows.
set(windows_test_files
  platform/name_escape_test.cpp
  common/strings_test.cpp
  job/chain_order_test.cpp
  job/hand_edited_path_index_test.cpp
  job/tag_line_test.cpp
  job/text_finder_test.cpp
  engine/kernel_copy_range_test.cpp)

foreach(folder platform common job engine)
  set(sources ${windows_test_files})
  list(FILTER sources INCLUDE REGEX "^${folder}/")
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE copier_engine GTest::gtest_main)
  gtest_discover_tests(${folder}_tests DISCOVERY_TIMEOUT 60)
endforeach()
