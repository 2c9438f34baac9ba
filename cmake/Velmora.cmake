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

# The headless environment every test runs in: no real audio device, Vulkan through lavapipe, and
# the AI's step checks compared with a reading of every slot (a writer that does not count its
# change of another craft stops the test that reaches it).
set(VELMORA_TEST_ENV
  VELMORA_VERIFY_AI_SWEEP=1
  SDL_AUDIO_DRIVER=dummy
  VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
  VELMORA_DEMO_TOOL=$<TARGET_FILE:velmora_demo_data>
  VELMORA_BINARY=$<TARGET_FILE:velmora>
  VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR})
set(VELMORA_TEST_LABEL "")
# A program walk's limit in seconds: a walk that has run its frames on a machine slower by a
# factor of ten than a quiet one still ends inside it.
set(VELMORA_WALK_TIMEOUT 1800 CACHE STRING "CTest's limit for each program walk, in seconds")
if(WIN32)
  # Under Wine: a prefix of the build's own (made once by the wine_prefix fixture), no display
  # (SDL's offscreen driver), and none of Wine's own diagnostics in the tests' output.
  list(APPEND VELMORA_TEST_ENV WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all DISPLAY=
       WINEDLLOVERRIDES=mscoree,mshtml=)
  set(VELMORA_TEST_LABEL windows)
  # The test folders whose binaries need no window, GPU, Xvfb or child process of the program.
  set(VELMORA_WINDOWS_TEST_FOLDERS platform gamedata mission ai combat net audio flight hud legacy_api host assets frontend rooms
      combat_sim)
  # Cases left out under Wine, with why:
  #  - a window or the GPU: SDL under Wine finds no Vulkan driver and no display;
  #  - the case-sensitive file system of Linux (two names differing in case, a name that opens
  #    only under the case resolution): Windows' own file system ignores case;
  #  - xorriso, a Linux tool, makes the ISO 9660 images;
  #  - the program on a private X display of its own (Xvfb), which Windows does not have.
  set(VELMORA_WINDOWS_SKIP_platform "WindowSession.*:PointerSession.*:Render*:Cases/Window*:Windows/*:\
KelvoInitTest.*:InputTest.*:ControllerTest.*:FramePacingTest.*:\
VfsTest.CaseResolutionOnMixedCaseTree:VfsTest.ListingCacheIsDroppedByTheProgramsOwnWrites:\
VfsTest.GlobListsChosenKindsAndStopsWhenAsked:Iso9660.*")
  set(VELMORA_WINDOWS_SKIP_legacy_api "D3DTest.*:DDrawWindow.*:BothOrders/LinkedPairTest.SurvivorHoldsNoLinkAndStillWorks/*:\
LifetimeTest.LoadRefusesAPaletteFlagThatDisagreesWithThePixelSize")
  set(VELMORA_WINDOWS_SKIP_assets "FontAtlas.*:ImageCache.*:RuntimeAtlas.*")
  set(VELMORA_WINDOWS_SKIP_frontend "FrontendFileListTest.NamesComeInByteOrderFilesOnlyCaseIgnoredInThePattern")
  # The films across programs run in a test of their own against the Linux program's films
  # (windows_film_across_programs).
  set(VELMORA_WINDOWS_SKIP_host "PortOnDemoData.*:StartupFiles/DamagedFile.*:TestDisplay.PrivateDisplay*:\
StepLengths/FilmAcrossPrograms.*")
  # Under Wine only the skirmish generator's cases, whose mission file must come out byte for byte
  # as on Linux; the set-up room's screens and lists hold nothing that differs between systems.
  set(VELMORA_WINDOWS_SKIP_combat_sim "MissionSetupRoom.*:MissionSetupPanels.*:LobbyRoom.*:LobbyPackets.*:\
MissionListScreens.*:MissionLists.*:SetupSlots.*")
  # A film name with '"' in it, which Windows' file system refuses.
  set(VELMORA_WINDOWS_SKIP_rooms "FilmRoom.LongAndOddNamesPlayOnlyWhenTheirPathFitsWhole")
  # Binaries whose cases, one process each under Wine, would outlast one test's limit: run in
  # that many shards side by side (every rooms case makes demo data of its own, ~3 s under Wine).
  set(VELMORA_WINDOWS_SHARDS_rooms 4)
  # Test files that fork, limit the process or run shell-script helpers: Linux only.
  set(VELMORA_LINUX_ONLY_TESTS
    platform/audio_device_test.cpp   # ALSA without a sound card, in a forked child
    platform/dialog_test.cpp         # the zenity helper, a shell script
    platform/vfs_full_disk_test.cpp  # the file-size limit and a child killed mid-write
    host/entry_test.cpp              # the program in a child process, its exit status
    host/setup_test.cpp              # tools/run_args.sh, signals to the program
    host/wait_deadline_test.cpp      # a pipe the deadline waits on
    host/program_walk_test.cpp       # a walk on a private X display, a demo tool that is a script
    host/closed_window_program_test.cpp  # a walk on a private X display, a SIGTERM to the process
    host/damaged_files_program_test.cpp  # a walk on a private X display
    host/host_config_test.cpp        # the file-size limit for a failing save
    host/snapshot_dump_test.cpp      # the C runtime's environment, set with setenv
    net/two_machines_test.cpp        # two machines, each a forked child, over a socket pair
    # The rooms' walks of the whole program, each in a child on a private X display:
    rooms/concourse_program_test.cpp
    rooms/debrief_kills_program_test.cpp
    rooms/demo_flight_controls_program_test.cpp
    rooms/demo_rubble_program_test.cpp
    rooms/demo_engine_figure_program_test.cpp
    rooms/demo_hyperspace_program_test.cpp
    rooms/demo_wingmen_program_test.cpp
    rooms/film_playback_program_test.cpp
    rooms/film_room_program_test.cpp
    rooms/hangar_program_test.cpp
    rooms/network_screens_program_test.cpp
    rooms/obstacle_flight_program_test.cpp
    rooms/obstacle_machinery_program_test.cpp
    rooms/setup_room_program_test.cpp
    rooms/station_tunnel_program_test.cpp)
  # The fuzz replays of the readers whose code has platform-dependent parts: the file interface,
  # the virtual file system's case resolution, the YAML settings paths.
  set(VELMORA_WINDOWS_FUZZ_REPLAYS "vfs_resolve|iso9660|config_yaml|config_cfg")
endif()

# One test executable per subsystem from every test source in tests/<folder>, sharing one main.
# velmora_add_test(<name> <folder> [LABELS <labels>...] [TIMEOUT <seconds>])
function(velmora_add_test name folder)
  cmake_parse_arguments(ARG "RUN_SERIAL" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(WIN32)
    foreach(linux_only ${VELMORA_LINUX_ONLY_TESTS})
      list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/tests/${linux_only})
    endforeach()
  endif()
  add_executable(test_${name} ${sources})
  if(DEFINED VELMORA_TEST_STACK_${name})
    target_link_libraries(test_${name} PRIVATE velmora_test_support ${VELMORA_TEST_STACK_${name}})
  else()
    target_link_libraries(test_${name} PRIVATE velmora_test_support velmora_all velmora_format_writers)
  endif()
  add_dependencies(test_${name} velmora velmora_demo_data velmora_shaders)
  if(WIN32)
    # One CTest test per binary under Wine, named and labelled by its binary; the cases that need
    # what only Linux has are left out by VELMORA_WINDOWS_SKIP_<name> (gtest patterns, ':' apart).
    # All of a binary's cases run in its one process, so its limit is the whole run's (host and
    # frontend take one and a half to two minutes under Wine).
    set(filter "")
    if(DEFINED VELMORA_WINDOWS_SKIP_${name})
      set(filter "--gtest_filter=-${VELMORA_WINDOWS_SKIP_${name}}")
    endif()
    set(shards 1)
    if(DEFINED VELMORA_WINDOWS_SHARDS_${name})
      set(shards ${VELMORA_WINDOWS_SHARDS_${name}})
    endif()
    math(EXPR last_shard "${shards} - 1")
    foreach(shard RANGE ${last_shard})
      set(test_name windows_test_${name})
      set(test_env ${VELMORA_TEST_ENV})
      if(shards GREATER 1)
        set(test_name windows_test_${name}_${shard})
        list(APPEND test_env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard})
      endif()
      add_test(NAME ${test_name}
        COMMAND sh ${CMAKE_SOURCE_DIR}/tests/wine_run.sh ${VELMORA_WINE} $<TARGET_FILE:test_${name}> ${filter})
      # A whole test program under Wine: on a loaded machine it takes many times its minute or
      # two, so its limit, the only guard against a hang, is the walks' generous one.
      set_tests_properties(${test_name} PROPERTIES
        LABELS "windows;${name};${ARG_LABELS}" TIMEOUT ${VELMORA_WALK_TIMEOUT} FIXTURES_REQUIRED wine_prefix
        ENVIRONMENT "${test_env}")
    endforeach()
    return()
  endif()
  # The program walks (suites named "...Program") are bounded by their frames, however long a
  # loaded machine takes for them; their timeout, the only guard against a hang, is generous.
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*Program.*"
    PROPERTIES
      LABELS "${name};${ARG_LABELS}"
      TIMEOUT ${ARG_TIMEOUT}
      RUN_SERIAL ${ARG_RUN_SERIAL}
      ENVIRONMENT "${VELMORA_TEST_ENV}")
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "*Program.*"
    PROPERTIES
      LABELS "${name};${ARG_LABELS}"
      TIMEOUT ${VELMORA_WALK_TIMEOUT}
      RUN_SERIAL ${ARG_RUN_SERIAL}
      ENVIRONMENT "${VELMORA_TEST_ENV}")
endfunction()
