# Runs the whole-program tests on a copy of the game away from this build, in a fresh folder
# outside the source tree:
#   MODE=installed  `cmake --install` of this build into a new prefix, then the installed program
#   MODE=outside    the program alone in a build-like folder, as a build outside the source tree has it
# Expects MODE, BUILD_DIR, SOURCE_DIR, PROGRAM (the built game) and TESTS (the test program).
execute_process(COMMAND mktemp -d -t quillfern-e2e-${MODE}.XXXXXX OUTPUT_VARIABLE place
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "no temporary folder")
endif()

function(expect_file path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing; kept ${place}")
  endif()
endfunction()

if(MODE STREQUAL "installed")
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${place}
    RESULT_VARIABLE installed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${log}")
  endif()
  set(program ${place}/bin/quillfern)
  set(assets ${place}/share/quillfern/assets)
  expect_file(${place}/bin/quillfern-server)
  expect_file(${assets}/config/configuration.json)
  expect_file(${place}/share/icons/hicolor/scalable/apps/quillfern.svg)
  set(entry ${place}/share/applications/quillfern.desktop)
  expect_file(${entry})
  file(READ ${entry} text)
  foreach(line "Exec=\"${program}\" --link %u" "MimeType=x-scheme-handler/quillfern;" "Icon=quillfern")
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${entry} lacks the line ${line}:\n${text}")
    endif()
  endforeach()
elseif(MODE STREQUAL "outside")
  set(program ${place}/build/src/app/quillfern)
  file(COPY ${PROGRAM} DESTINATION ${place}/build/src/app)
  set(assets ${SOURCE_DIR}/assets)
else()
  message(FATAL_ERROR "MODE is installed or outside, not \"${MODE}\"")
endif()
expect_file(${program})

# The demos play the game for minutes and find their assets like every other test here: the main
# run plays them once, these runs check where the game finds what it needs.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QF_E2E_QUILLFERN=${program} QF_E2E_ASSETS=${assets} ${TESTS}
  --gtest_filter=-*Demo*
  RESULT_VARIABLE passed)
if(NOT passed EQUAL 0)
  message(FATAL_ERROR "the whole-program tests failed on ${program}; kept ${place}")
endif()
file(REMOVE_RECURSE ${place})
