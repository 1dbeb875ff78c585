# What `cmake --install` puts where, in the usual GNU layout:
#   bin/quillfern, bin/quillfern-server      the programs
#   share/quillfern/assets                   configuration, art and sounds, found by the game
#   share/applications/quillfern.desktop     the desktop entry, which also opens quillfern:// links
#   share/icons/hicolor/scalable/apps/quillfern.svg
include(GNUInstallDirs)

set(QF_INSTALL_ASSETS_DIR ${CMAKE_INSTALL_DATADIR}/quillfern/assets)
set(QF_INSTALL_FULL_ASSETS_DIR ${CMAKE_INSTALL_FULL_DATADIR}/quillfern/assets)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${QF_INSTALL_ASSETS_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/art/real_tree.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME quillfern.svg)

# The desktop entry is written at install time, naming the program under the prefix given then,
# so that `cmake --install BUILD --prefix DIR` needs no second configure.
install(CODE "
  set(QF_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QF_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(QF_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/quillfern.desktop.in\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/QuillfernDesktopEntry.cmake\")
")

# The programs, once every folder has defined its targets; a build without the server installs the game alone.
function(qf_install_programs)
  foreach(program quillfern quillfern-server)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qf_install_programs)
