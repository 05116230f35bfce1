# tv_add_resources(TARGET target DIR res_dir)
#
# Embeds a module's resources into `target`. `res_dir`/resources.txt lists one
# resource a line:
#   <number> <kind> <file or text>
# kind is bitmap, icon, menu or data (a file in res_dir), or string (the rest
# of the line, UTF-8, with \n \r \t escapes). Lines starting with # are
# comments. The generated source registers the bytes with the module's
# resource table, so LoadBitmapW(module, 131) and friends find them.
set(TV_RESOURCES_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/resources_gen.cmake)

function(tv_add_resources)
  cmake_parse_arguments(R "" "TARGET;DIR" "" ${ARGN})
  get_filename_component(dir "${R_DIR}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(list_file ${dir}/resources.txt)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_resources.cpp)
  # The files the list names, so editing any of them regenerates the source.
  set(deps ${list_file})
  file(STRINGS ${list_file} lines ENCODING UTF-8)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*[0-9]+[ \t]+(bitmap|icon|menu|data)[ \t]+(.+)$")
      string(STRIP "${CMAKE_MATCH_2}" file)
      list(APPEND deps ${dir}/${file})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DRES_DIR=${dir} -DOUT=${out} -P ${TV_RESOURCES_GENERATOR}
    DEPENDS ${deps} ${TV_RESOURCES_GENERATOR}
    COMMENT "Embedding resources of ${R_TARGET}"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE ${out})
  target_link_libraries(${R_TARGET} PRIVATE tv_win)
endfunction()
