# Helpers the folders' CMakeLists use.

include(${CMAKE_CURRENT_LIST_DIR}/ZentuBatch.cmake)

function(zentu_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZENTU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The floors. Every folder builds into a static library of its own, zentu_<name>, declared in
# the top CMakeLists lowest first with the libraries it links: a core folder links only floors
# below it and never the window side. zentu_floor(folder NAME name [WINDOW] [DEPENDS lib...]
# [LIBS outside-library...]):
# a folder that does not exist (yet) is skipped, and so are dependencies that were skipped.
set(ZENTU_ALL_LIBRARIES "" CACHE INTERNAL "")
set(ZENTU_WINDOW_LIBRARIES "" CACHE INTERNAL "")
function(zentu_floor folder)
  cmake_parse_arguments(F "WINDOW" "NAME" "DEPENDS;LIBS" ${ARGN})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    return()
  endif()
  set(lib zentu_${F_NAME})
  add_library(${lib} STATIC)
  zentu_warnings(${lib})
  zentu_batch(${lib})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  if(F_WINDOW)
    target_link_libraries(${lib} PUBLIC zentu_deps)
  else()
    target_link_libraries(${lib} PUBLIC zentu_deps_core)
  endif()
  # The outside libraries the folder's own files use.
  target_link_libraries(${lib} PUBLIC ${F_LIBS})
  foreach(dep IN LISTS F_DEPENDS)
    if(TARGET zentu_${dep})
      target_link_libraries(${lib} PUBLIC zentu_${dep})
    endif()
  endforeach()
  # The window side's folders need each other (the document and its views): their libraries
  # name only the core, and whatever links them links all of them (zentu_link_core).
  if(F_WINDOW)
    set(ZENTU_WINDOW_LIBRARIES "${ZENTU_WINDOW_LIBRARIES};${lib}" CACHE INTERNAL "")
  endif()
  set_property(GLOBAL PROPERTY ZENTU_LIBRARY_OF_${folder} ${lib})
  set_property(GLOBAL PROPERTY ZENTU_WINDOW_${lib} ${F_WINDOW})
  set(ZENTU_ALL_LIBRARIES "${ZENTU_ALL_LIBRARIES};${lib}" CACHE INTERNAL "")
endfunction()

# The library of the calling folder (the nearest folder upwards that zentu_floor declared).
function(zentu_folder_library out)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  while(folder)
    get_property(lib GLOBAL PROPERTY ZENTU_LIBRARY_OF_${folder})
    if(lib)
      set(${out} ${lib} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} is no floor: declare it with zentu_floor() in the top CMakeLists")
endfunction()

# zentu_sources(file...): adds plain (non-GUI) sources of the calling folder to its library.
function(zentu_sources)
  zentu_folder_library(lib)
  foreach(f IN LISTS ARGN)
    target_sources(${lib} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    # The window libraries compile their GUI files with the wx precompiled header; plain files
    # do without it.
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} TARGET_DIRECTORY ${lib}
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()

# zentu_gui_sources(file...): adds sources that include wx headers to the calling folder's
# library, compiled with the wx precompiled header. Only the window side has them: the computing
# core compiles without wx.
function(zentu_gui_sources)
  zentu_folder_library(lib)
  get_property(window GLOBAL PROPERTY ZENTU_WINDOW_${lib})
  if(NOT window)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: a core folder takes no wx sources; put the window part in a windows/ sub-folder")
  endif()
  foreach(f IN LISTS ARGN)
    target_sources(${lib} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(NOT TARGET zentu_wxpch)
    add_library(zentu_wxpch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    zentu_warnings(zentu_wxpch)
    target_include_directories(zentu_wxpch PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(zentu_wxpch PUBLIC zentu_deps)
    # Named through the include path rather than by its absolute path, so the generated
    # header reads the same in every checkout and the compiler cache hits across clones.
    target_precompile_headers(zentu_wxpch PRIVATE <util/controls/wxprec.h>)
  endif()
  get_target_property(reuse ${lib} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reuse)
    target_precompile_headers(${lib} REUSE_FROM zentu_wxpch)
  endif()
endfunction()

# A folder whose files are still to come builds an empty library, so the floors above can name it.
function(zentu_finish_floors)
  foreach(lib IN LISTS ZENTU_ALL_LIBRARIES)
    if(lib)
      get_target_property(sources ${lib} SOURCES)
      if(NOT sources)
        target_sources(${lib} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
      endif()
    endif()
  endforeach()
endfunction()

# zentu_link_core(target): links the whole program, every library whole, so classes that register
# themselves for dynamic creation by a static object are present even when nothing names them.
function(zentu_link_core target)
  set(libs ${ZENTU_ALL_LIBRARIES})
  list(FILTER libs EXCLUDE REGEX "^$")
  target_link_libraries(${target} PRIVATE ${libs} zentu_deps)
  foreach(lib IN LISTS libs)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# zentu_link_floor(target lib): links one library whole and the floors it builds on as usual.
function(zentu_link_floor target lib)
  target_link_libraries(${target} PRIVATE ${lib} zentu_deps_core)
  set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
endfunction()

set(ZENTU_TEST_OPTIMIZE -O1 CACHE STRING "Optimisation of the test programs' own files in a Release build (empty: the build type's)")

# zentu_test(name file...): one GoogleTest binary per folder, registered with CTest.
# Tests run with private XDG folders so they never touch the user's settings or data.
function(zentu_test name)
  # A folder whose code has no tests yet registers none.
  if(NOT ARGN)
    return()
  endif()
  add_executable(${name} ${ARGN})
  zentu_warnings(${name})
  zentu_batch(${name})
  # The test programs' own files compile with less optimisation than the program (a third less
  # compile time); the libraries they test keep the build type's.
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND ZENTU_TEST_OPTIMIZE)
    target_compile_options(${name} PRIVATE ${ZENTU_TEST_OPTIMIZE})
  endif()
  # A core folder's tests link its library and those below it; the window side's link the whole
  # program, since its folders need each other.
  zentu_folder_library(lib)
  get_property(window GLOBAL PROPERTY ZENTU_WINDOW_${lib})
  if(window)
    zentu_link_core(${name})
  else()
    zentu_link_floor(${name} ${lib})
    # Without the application shell, the test program installs services of its own: with the
    # job's material block from the tools up to the builders and the drawing; the job runner's tests install their
    # own (jobfile/tests/JobTestServicesHost.cpp), which hold none.
    if(lib MATCHES "^zentu_(tools|toolpath|post|machining|drawing)$")
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/tests/mcTestAppServicesHost.cpp)
    elseif(NOT lib IN_LIST ZENTU_PLATFORM_LIBRARIES AND NOT lib STREQUAL "zentu_jobfile")
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/util/tests/utTestAppServicesHost.cpp)
    endif()
  endif()
  # X11: the window tests read the virtual display's pixels for their screenshots.
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock X11::X11)
  if(NOT "${ARGN}" MATCHES "main\\.cpp")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # The window side's tests show windows: each runs on an X display of its own.
  if(window)
    zentu_on_own_display(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  zentu_test_environment(${name} ${name})
  # The window tests are the long ones: on a first run, before ctest has timed them, they start
  # first so the short ones fill the cores beside them.
  if(window)
    set_tests_properties(${name} PROPERTIES COST 100)
  endif()
endfunction()

# zentu_test_environment(test home): the environment of a test program's run: private XDG folders
# under build/testhome/<home>, so it never touches the user's settings or data, and the lane's
# sanitizer settings. Tests that run one program with other arguments give each run a home of its own.
function(zentu_test_environment test home)
  set(tmp ${CMAKE_BINARY_DIR}/testhome/${home})
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "XDG_CONFIG_HOME=${tmp}/config;XDG_DATA_HOME=${tmp}/data;XDG_STATE_HOME=${tmp}/state;ZENTU_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;${ZENTU_SANITIZER_ENV}"
    TIMEOUT 1200)
endfunction()

# zentu_on_own_display(target): every test that runs the program target (add_test(... COMMAND
# target ...), also those added later with other arguments) runs through scripts/with-display,
# which starts an Xvfb of its own for that run and stops it afterwards. So window tests run side by
# side without sharing windows, focus, pointer or screenshots, and none needs RUN_SERIAL for it.
set(ZENTU_WITH_DISPLAY ${CMAKE_SOURCE_DIR}/scripts/with-display)
function(zentu_on_own_display target)
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    set_property(TARGET ${target} PROPERTY TEST_LAUNCHER ${ZENTU_WITH_DISPLAY})
  else()
    # Before TEST_LAUNCHER, CMake puts a target's emulator in front of it in add_test().
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${ZENTU_WITH_DISPLAY})
  endif()
endfunction()

# zentu_test_shards(name count): a long test program runs as `count` tests side by side, each a
# GoogleTest shard (every count-th test case) in a process, home and display of its own: the test
# `name` runs the first shard, `name_2` ... `name_<count>` the others. Call it after zentu_test.
function(zentu_test_shards name count)
  get_test_property(${name} WORKING_DIRECTORY directory)
  get_test_property(${name} COST cost)
  get_test_property(${name} ENVIRONMENT environment)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=0")
  foreach(shard RANGE 2 ${count})
    set(test ${name}_${shard})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${test} COMMAND ${name} WORKING_DIRECTORY ${directory})
    zentu_test_environment(${test} ${test})
    # Whatever the folder added to the program's environment (a filter, a setting) holds for
    # every shard; only the private folders are each shard's own.
    set(extra ${environment})
    list(FILTER extra EXCLUDE REGEX "^XDG_(CONFIG|DATA|STATE)_HOME=")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${extra}
      "GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${index}")
    if(cost)
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()
