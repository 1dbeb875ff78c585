# Run by `cmake --install`: writes the desktop entry that starts the installed game and opens
# quillfern:// links with it (its MimeType registers the scheme), then refreshes the desktop's
# list of link handlers when installing in place (not into a DESTDIR staging folder).
# Expects QF_BINDIR, QF_DATADIR (relative to the prefix, or absolute) and QF_DESKTOP_TEMPLATE.
foreach(dir QF_BINDIR QF_DATADIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()

# The program is quoted in Exec; inside the quotes a backslash, quote, backquote or dollar sign
# is escaped with a backslash.
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" QF_DESKTOP_PROGRAM "${QF_BINDIR}/quillfern")
set(QF_DESKTOP_ICON quillfern)

set(apps "$ENV{DESTDIR}${QF_DATADIR}/applications")
message(STATUS "Installing: ${apps}/quillfern.desktop")
configure_file("${QF_DESKTOP_TEMPLATE}" "${apps}/quillfern.desktop" @ONLY)

find_program(QF_UPDATE_DESKTOP_DATABASE update-desktop-database)
if(QF_UPDATE_DESKTOP_DATABASE AND "$ENV{DESTDIR}" STREQUAL "")
  execute_process(COMMAND "${QF_UPDATE_DESKTOP_DATABASE}" "${apps}" OUTPUT_QUIET ERROR_QUIET)
endif()
