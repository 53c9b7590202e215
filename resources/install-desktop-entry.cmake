# Run by cmake --install: writes the desktop entry for the prefix being installed to and
# installs it, so that it is in install_manifest.txt like every other file.
get_filename_component(program "${CMAKE_INSTALL_PREFIX}/bin/brevola" ABSOLUTE)

# Exec's own quoting: an argument with a reserved character is quoted, with " ` $ and \
# escaped inside; the string escaping of the file then doubles each backslash, and a literal
# % is written %%.
set(exec "${program}")
if(exec MATCHES "[ \t\n\"'\\\\<>~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")

set(BREVOLA_EXEC "${exec}")
configure_file("${BREVOLA_DESKTOP_TEMPLATE}" "${BREVOLA_DESKTOP_STAGED}" @ONLY)
file(INSTALL "${BREVOLA_DESKTOP_STAGED}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
