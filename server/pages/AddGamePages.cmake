# qf_game_pages_source(<variable> <root>): a generated C++ file holding the text of the game's pages
# (root/assets/pages/*.txt), made again whenever a page changes; <variable> names it.
function(qf_game_pages_source variable root)
  file(GLOB pages CONFIGURE_DEPENDS ${root}/assets/pages/*.txt)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/GamePagesText.cpp)
  string(REPLACE ";" "|" argument "${pages}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} "-DPAGES=${argument}" -DOUTPUT=${output} -P ${root}/server/pages/GamePages.cmake
    DEPENDS ${pages} ${root}/server/pages/GamePages.cmake
    COMMENT "Building the game's pages into the server" VERBATIM)
  set(${variable} ${output} PARENT_SCOPE)
endfunction()
