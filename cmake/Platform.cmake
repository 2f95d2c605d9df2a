# The platform layer in two libraries. copier_platform_portable holds what reads no system (the
# Windows-1251 code page, the name escape, the name order); copier_platform, which everything above the
# platform links and which carries the portable library with it, holds the twin that calls the system we
# build for: src/platform/${COPIER_PLATFORM_TWIN}/, where COPIER_PLATFORM_TWIN is "posix" or "windows".
if(WIN32)
  set(COPIER_PLATFORM_TWIN windows)
else()
  set(COPIER_PLATFORM_TWIN posix)
endif()

# The system-bound files still lie in src/platform/ beside the portable ones, so the portable ones are
# named here; a file not named is taken as POSIX-bound and builds for Windows only once it is named.
# When the POSIX files have moved into posix/, every file of src/platform/ is portable and this list goes.
file(GLOB platform_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/*.cpp)
set(portable_sources ${platform_sources})
list(FILTER portable_sources INCLUDE REGEX "/(cp1251|name_escape|name_order)\\.cpp$")
set(posix_sources_not_yet_moved ${platform_sources})
list(REMOVE_ITEM posix_sources_not_yet_moved ${portable_sources})

copier_library_of(copier_platform_portable "${portable_sources}")

file(GLOB twin_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/${COPIER_PLATFORM_TWIN}/*.cpp)
if(COPIER_PLATFORM_TWIN STREQUAL "posix")
  list(APPEND twin_sources ${posix_sources_not_yet_moved})
endif()
copier_library_of(copier_platform "${twin_sources}" copier_platform_portable)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Many small calls handed to the system at once: Debian's liburing-dev.
  find_path(URING_INCLUDE_DIR liburing.h REQUIRED)
  find_library(URING_LIBRARY uring REQUIRED)
  target_link_libraries(copier_platform PUBLIC ${URING_LIBRARY})
  target_include_directories(copier_platform SYSTEM PRIVATE ${URING_INCLUDE_DIR})
endif()
