# Script mode: writes OUT, a C++ source embedding the resources that
# RES_DIR/resources.txt lists (see resources.cmake).
file(STRINGS ${RES_DIR}/resources.txt lines ENCODING UTF-8)
set(arrays "")
set(entries "")
set(n 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*#" OR line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*([0-9]+)[ \t]+(bitmap|icon|menu|data|string)[ \t]+(.*)$")
    message(FATAL_ERROR "${RES_DIR}/resources.txt: cannot read the line: ${line}")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(kind ${CMAKE_MATCH_2})
  set(value "${CMAKE_MATCH_3}")
  if(kind STREQUAL "string")
    string(HEX "${value}" hex)
  else()
    string(STRIP "${value}" value)
    if(NOT EXISTS ${RES_DIR}/${value})
      message(FATAL_ERROR "${RES_DIR}/resources.txt: missing file ${value}")
    endif()
    file(READ ${RES_DIR}/${value} hex HEX)
  endif()
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "alignas(8) const unsigned char r${n}[] = {\n    ${bytes}0};\n")
  string(APPEND entries "    {tv::win::ResourceKind::${kind}, ${id}u, r${n}, ${size}u},\n")
  math(EXPR n "${n} + 1")
endforeach()
if(n EQUAL 0)
  set(entries "    {tv::win::ResourceKind::data, 0u, nullptr, 0u},\n")
endif()
file(WRITE ${OUT}.tmp "// Generated from resources.txt; do not edit.
#include \"win/resource.h\"

namespace {
${arrays}
const tv::win::ResourceEntry entries[] = {
${entries}};
const tv::win::ResourceRegistration registration(entries, ${n});
} // namespace
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
