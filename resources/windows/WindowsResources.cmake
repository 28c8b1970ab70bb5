# The resources every Windows program of the project carries (icon, manifest,
# version information from the project's version), compiled by windres.
enable_language(RC)

set(KORVANE_RC_DIR ${CMAKE_CURRENT_LIST_DIR})

# korvane_windows_program(<target> <description> GUI|CONSOLE)
# GUI programs open no console window when started from Explorer.
function(korvane_windows_program target description kind)
  set(KORVANE_RC_NAME ${target})
  set(KORVANE_RC_FILE ${target}.exe)
  set(KORVANE_RC_DESCRIPTION "${description}")
  set(KORVANE_RC_ICON ${KORVANE_RC_DIR}/korvane.ico)
  set(version ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH})
  if(PROJECT_VERSION_TWEAK STREQUAL "")
    list(APPEND version 0)
  else()
    list(APPEND version ${PROJECT_VERSION_TWEAK})
  endif()
  list(JOIN version "." KORVANE_RC_VERSION4)
  list(JOIN version "," KORVANE_RC_VERSION_COMMAS)
  set(out ${CMAKE_BINARY_DIR}/windows-resources)
  set(KORVANE_RC_MANIFEST_FILE ${out}/${target}.manifest)
  configure_file(${KORVANE_RC_DIR}/program.manifest.in ${KORVANE_RC_MANIFEST_FILE} @ONLY)
  configure_file(${KORVANE_RC_DIR}/program.rc.in ${out}/${target}.rc @ONLY)
  # windres reads the icon and the manifest: a change of either rebuilds.
  set_source_files_properties(${out}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${KORVANE_RC_ICON};${KORVANE_RC_MANIFEST_FILE}")
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  if(kind STREQUAL "GUI")
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  elseif(NOT kind STREQUAL "CONSOLE")
    message(FATAL_ERROR "korvane_windows_program: GUI or CONSOLE, not ${kind}")
  endif()
endfunction()
