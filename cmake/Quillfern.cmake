# qf_add_subdirectories(<folder>...): adds each folder that holds a CMakeLists.txt.
# Lets every area own its build file without editing a shared one.
function(qf_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# qf_add_all_subdirectories(): adds every direct subfolder that holds a CMakeLists.txt.
function(qf_add_all_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qf_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>]): a GoogleTest program registered with CTest.
function(qf_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE QF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QF_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # TIMEOUT <seconds>: each test's own limit, beyond the default that scripts/test gives every test.
  # The discovered tests' properties take no list as a value (it splits into stray arguments that
  # swallow the properties after it), so the environment holds one variable; a test that wants the
  # build folder has it compiled in as QF_BINARY_DIR.
  set(timeout "")
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${timeout} ENVIRONMENT "QF_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# qf_add_bench(<name> SOURCES <files...> LIBS <targets...>): a Google Benchmark program.
function(qf_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE QF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# The layers of src/ (src/Layers.txt): for each folder, its target and the folders it may include.
function(qf_read_layers)
  get_property(done GLOBAL PROPERTY QF_LAYERS_READ)
  if(done)
    return()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/src/Layers.txt lines)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields folder target)
    set_property(GLOBAL PROPERTY QF_LAYER_TARGET_${folder} ${target})
    set_property(GLOBAL PROPERTY QF_LAYER_USES_${folder} "${fields}")
  endforeach()
  set_property(GLOBAL PROPERTY QF_LAYERS_READ TRUE)
endfunction()

# qf_layer(<target> <folder>): shows <target> (and what links it) the headers of its own folder
# of src/ and nothing else of src/, and links it to the targets of the folders it may include.
# The headers are shown through a folder of links of their own, so that an include of a folder
# the table does not allow finds no file and the build stops there.
function(qf_layer target folder)
  qf_read_layers()
  get_property(uses GLOBAL PROPERTY QF_LAYER_USES_${folder})
  get_property(listed GLOBAL PROPERTY QF_LAYER_TARGET_${folder})
  if(NOT listed)
    message(FATAL_ERROR "src/${folder} has no row in src/Layers.txt")
  endif()
  set(view ${PROJECT_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${view}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${view})
  foreach(used ${uses})
    get_property(usedTarget GLOBAL PROPERTY QF_LAYER_TARGET_${used})
    if(NOT usedTarget)
      message(FATAL_ERROR "src/Layers.txt: ${folder} may include ${used}, which has no row")
    endif()
    # A provider that is not part of this build (the embedded backend without the server) is left out.
    if(TARGET ${usedTarget})
      target_link_libraries(${target} ${scope} ${usedTarget})
    endif()
  endforeach()
endfunction()

# qf_game_folder(<folder>): a game folder of src/ as the static library its row names.
function(qf_game_folder folder)
  qf_read_layers()
  get_property(target GLOBAL PROPERTY QF_LAYER_TARGET_${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC nlohmann_json::nlohmann_json)
  qf_layer(${target} ${folder})
endfunction()
