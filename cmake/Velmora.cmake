# One static library per folder, built from the source files directly in it; a sub-folder that
# holds a library of its own is registered by its own call.
# velmora_add_library(<name> <folder> [GAME] [DEPS <targets>...])
# GAME puts the library into the group of game subsystems that call one another both ways.
function(velmora_add_library name folder)
  cmake_parse_arguments(ARG "GAME" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.c)
  add_library(velmora_${name} STATIC ${sources})
  target_include_directories(velmora_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES velmora_${name})
  if(ARG_GAME)
    set_property(GLOBAL APPEND PROPERTY VELMORA_GAME_GROUP velmora_${name})
  endif()
endfunction()

# The headless environment every test runs in: no real audio device, Vulkan through lavapipe.
set(VELMORA_TEST_ENV
  SDL_AUDIO_DRIVER=dummy
  VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
  VELMORA_DEMO_TOOL=$<TARGET_FILE:velmora_demo_data>
  VELMORA_BINARY=$<TARGET_FILE:velmora>
  VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR})

# One test executable per subsystem from every test source in tests/<folder>, sharing one main.
# velmora_add_test(<name> <folder> [LABELS <labels>...] [TIMEOUT <seconds>])
function(velmora_add_test name folder)
  cmake_parse_arguments(ARG "RUN_SERIAL" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  add_executable(test_${name} ${sources})
  if(DEFINED VELMORA_TEST_STACK_${name})
    target_link_libraries(test_${name} PRIVATE velmora_test_support ${VELMORA_TEST_STACK_${name}})
  else()
    target_link_libraries(test_${name} PRIVATE velmora_test_support velmora_all velmora_format_writers)
  endif()
  add_dependencies(test_${name} velmora velmora_demo_data velmora_shaders)
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${name};${ARG_LABELS}"
      TIMEOUT ${ARG_TIMEOUT}
      RUN_SERIAL ${ARG_RUN_SERIAL}
      ENVIRONMENT "${VELMORA_TEST_ENV}")
endfunction()
