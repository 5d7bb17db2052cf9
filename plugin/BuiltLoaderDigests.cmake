# Run by the build (cmake -P) once the loaders named in
# ZENTUVIA_ACCEPTED_LOADER_TARGETS are linked: writes OUTPUT with their raw
# digests, each computed by TOOL (tools/md5text, our own MD5) through the
# cross-compiling EMULATOR. FILES: the loaders' paths, separated by '|'.
# WINE_PREFIX is used when the environment names no prefix.
include(${CMAKE_CURRENT_LIST_DIR}/DigestBytes.cmake)
if(NOT DEFINED ENV{WINEPREFIX} AND EXISTS "${WINE_PREFIX}")
  set(ENV{WINEPREFIX} "${WINE_PREFIX}")
endif()
string(REPLACE "|" ";" files "${FILES}")
set(items "")
set(count 0)
foreach(file ${files})
  execute_process(COMMAND ${EMULATOR} ${TOOL} "Z:${file}"
    OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_VARIABLE errors)
  string(REGEX REPLACE "[\r\n\t ]" "" text "${text}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "no digest of ${file}: ${result} ${errors}")
  endif()
  digest_bytes("${text}" bytes)
  string(APPEND items "${bytes}, ")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUTPUT}.part" "// Made by the build: the raw digests of the loaders it built and accepts.
#pragma once

#include \"LoaderPolicy.h\"

static constexpr u32 kBuiltLoaderDigestCount = ${count};
static constexpr u8 kBuiltLoaderDigests[kAcceptedDigestSlots][kLoaderDigestBytes] = { ${items} };
")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
