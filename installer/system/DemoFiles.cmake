# Replaces the line "# demo house" of the profile IN with the demo project
# (into "Projekte") and the line "# demo catalogue" with its catalogue (into
# "DATABASE" beside the programs, where the controls look for it) from the
# folder DEMO; writes OUT.
set(_demo_lines "--file\n${DEMO}/DEMOHAUS.ZUV\n--sub\nProjekte\n")
set(_catalogue_lines "")
file(GLOB_RECURSE _files LIST_DIRECTORIES false ${DEMO}/DATABASE/*)
list(SORT _files)
foreach(_f ${_files})
  file(RELATIVE_PATH _rel ${DEMO} ${_f})
  get_filename_component(_dir ${_rel} DIRECTORY)
  string(REPLACE "/" "\\" _dir "${_dir}")
  string(APPEND _catalogue_lines "--file\n${_f}\n--sub\n\\${_dir}\n")
endforeach()
file(READ ${IN} _profile)
string(REPLACE "# demo house\n" "${_demo_lines}" _profile "${_profile}")
string(REPLACE "# demo catalogue\n" "${_catalogue_lines}" _profile "${_profile}")
file(WRITE ${OUT} "${_profile}")
