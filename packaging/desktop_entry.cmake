# Run at install time: writes the desktop entry from its template with the launcher's path under
# the prefix being installed to. A path with a blank or a character that the entry's command line
# gives a meaning to is quoted the way an entry's Exec line wants it.
set(launcher "${CMAKE_INSTALL_PREFIX}/games/pallerokamu")
if(launcher MATCHES "^[A-Za-z0-9/._+-]+$")
  set(exec ${launcher})
else()
  # Inside quotes a backslash escapes " ` $ and itself; the string value doubles each backslash.
  string(REPLACE "\\" "\\\\\\\\" exec "${launcher}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\\\${special}" exec "${exec}")
  endforeach()
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
configure_file("${desktop_entry_template}" "${desktop_entry}" @ONLY)
