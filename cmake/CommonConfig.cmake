# The warnings every target of the project compiles with. The test preload library is C and links these
# alone; the C++-only warnings are left out of its compile lines.
add_library(copier_warnings INTERFACE)
target_compile_options(copier_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wimplicit-fallthrough
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)
# GCC 12 reports -Wrestrict for "literal" + std::string when optimising (GCC bug 105329), a false alarm.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(copier_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
if(COPIER_WARNINGS_AS_ERRORS)
  target_compile_options(copier_warnings INTERFACE -Werror)
endif()

# The compile configuration every C++ target of the project shares.
add_library(copier_config INTERFACE)
target_link_libraries(copier_config INTERFACE copier_warnings)
target_compile_features(copier_config INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
if(COPIER_SANITIZE OR COPIER_BUILD_FUZZ)
  target_compile_options(copier_config INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(copier_config INTERFACE -fsanitize=address,undefined)
endif()
# Every function the fuzz targets reach reports which of its branches an input took, so that libFuzzer
# can keep the inputs that take new ones; only the fuzz programs themselves link libFuzzer's main.
if(COPIER_BUILD_FUZZ)
  target_compile_options(copier_config INTERFACE -fsanitize=fuzzer-no-link)
endif()
