# Dependencies from Debian's packages, installed and called as they are.

# zlib: Debian's mingw-w64 build, linked statically.
find_library(ZLIB_STATIC_LIBRARY NAMES libz.a REQUIRED)
find_path(ZLIB_INCLUDE_DIR zlib.h REQUIRED)
add_library(zlib_static STATIC IMPORTED GLOBAL)
set_target_properties(zlib_static PROPERTIES
  IMPORTED_LOCATION ${ZLIB_STATIC_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${ZLIB_INCLUDE_DIR})

# LZMA SDK decoder: lzma-dev ships its C sources; compiled here as they stand.
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "LZMA SDK sources (Debian lzma-dev)")
add_library(lzmadec STATIC ${LZMA_SDK_DIR}/LzmaDec.c)
target_include_directories(lzmadec SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_options(lzmadec PRIVATE -w)
set_target_properties(lzmadec PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The LZMA SDK encoder, for tools that make test fixtures only.
add_library(lzmaenc STATIC ${LZMA_SDK_DIR}/LzmaEnc.c ${LZMA_SDK_DIR}/LzFind.c)
target_include_directories(lzmaenc SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_options(lzmaenc PRIVATE -w)
target_compile_definitions(lzmaenc PUBLIC _7ZIP_ST)

# libcurl: Debian's curl sources cross-built by scripts/setup, static, HTTP only.
set(DEPS_DIR ${CMAKE_SOURCE_DIR}/build/deps CACHE PATH "Dependency builds made by scripts/setup")
if(NOT EXISTS ${DEPS_DIR}/curl/lib/libcurl.a)
  message(FATAL_ERROR "libcurl is not built: run scripts/setup (looked in ${DEPS_DIR}/curl)")
endif()
add_library(curl_static STATIC IMPORTED GLOBAL)
set_target_properties(curl_static PROPERTIES
  IMPORTED_LOCATION ${DEPS_DIR}/curl/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${DEPS_DIR}/curl/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;bcrypt;advapi32")

# GoogleTest from Debian's sources, built with the cross compiler.
set(GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian googletest)")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
