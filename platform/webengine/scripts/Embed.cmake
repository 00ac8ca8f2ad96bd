# Writes the page scripts of this folder into one header of string constants
# (kScript_<file name>), so that they ship inside the library.
function(kv_embed_scripts out)
  set(text "// Made by the build from platform/webengine/scripts/*.js; edit those.\n#pragma once\n\nnamespace webengine::scripts {\n")
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME_WE)
    file(READ ${file} body)
    string(APPEND text "inline constexpr const char* k_${name} = R\"kvjs(${body})kvjs\";\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  string(APPEND text "}  // namespace webengine::scripts\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
endfunction()
