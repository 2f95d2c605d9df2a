# The compile configuration every target of the project shares.
add_library(copier_config INTERFACE)
target_compile_features(copier_config INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(copier_config INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 reports -Wrestrict for "literal" + std::string when optimising (GCC bug 105329), a false alarm.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(copier_config INTERFACE -Wno-restrict)
endif()
if(COPIER_WARNINGS_AS_ERRORS)
  target_compile_options(copier_config INTERFACE -Werror)
endif()
if(COPIER_SANITIZE)
  target_compile_options(copier_config INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(copier_config INTERFACE -fsanitize=address,undefined)
endif()
