# Helpers the folders' CMakeLists use.

function(zentu_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZENTU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zentu_sources(file...): adds plain (non-GUI) sources of the calling folder to the core library.
function(zentu_sources)
  foreach(f IN LISTS ARGN)
    target_sources(zentu_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  zentu_unity_groups(${ARGN})
endfunction()

# In a unity build the core library's files are batched per folder, so a batch never mixes the
# files of two subsystems.
function(zentu_unity_groups)
  if(NOT ZENTU_UNITY)
    return()
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${folder}" group)
  get_property(count GLOBAL PROPERTY ZENTU_UNITY_COUNT_${group})
  if(NOT count)
    set(count 0)
  endif()
  foreach(f IN LISTS ARGN)
    math(EXPR batch "${count} / ${ZENTU_UNITY_BATCH}")
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} TARGET_DIRECTORY zentu_core
      PROPERTIES UNITY_GROUP ${group}_${batch})
    math(EXPR count "${count} + 1")
  endforeach()
  set_property(GLOBAL PROPERTY ZENTU_UNITY_COUNT_${group} ${count})
endfunction()

# zentu_gui_sources(file...): adds sources that include wx headers. They are compiled in an object
# library with the wx precompiled header and then folded into the core library.
function(zentu_gui_sources)
  foreach(f IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY ZENTU_GUI_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  zentu_unity_groups(${ARGN})
endfunction()

function(zentu_finish_gui_sources)
  get_property(gui GLOBAL PROPERTY ZENTU_GUI_SOURCES)
  if(gui)
    add_library(zentu_gui OBJECT ${gui})
    set_target_properties(zentu_gui PROPERTIES UNITY_BUILD_MODE GROUP)
    zentu_warnings(zentu_gui)
    target_include_directories(zentu_gui PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(zentu_gui PUBLIC zentu_deps)
    # Named through the include path rather than by its absolute path, so the generated
    # header reads the same in every checkout and the compiler cache hits across clones.
    target_precompile_headers(zentu_gui PRIVATE <platform/wxprec.h>)
    target_sources(zentu_core PRIVATE $<TARGET_OBJECTS:zentu_gui>)
  endif()
endfunction()

# zentu_link_core(target): links the core library whole, so classes that register themselves for
# dynamic creation by a static object are present even when nothing names them.
function(zentu_link_core target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zentu_core>" zentu_deps)
endfunction()

# zentu_test(name file...): one GoogleTest binary per folder, registered with CTest.
# Tests run with private XDG folders so they never touch the user's settings or data.
function(zentu_test name)
  add_executable(${name} ${ARGN})
  # Test files each keep their small fixtures (Square, Rect, kTol...) in an anonymous namespace
  # under the same names, so they are compiled one by one even in a unity build.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  zentu_warnings(${name})
  zentu_link_core(${name})
  # X11: the window tests read the virtual display's pixels for their screenshots.
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock X11::X11)
  if(NOT "${ARGN}" MATCHES "main\\.cpp")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set(tmp ${CMAKE_BINARY_DIR}/testhome/${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "XDG_CONFIG_HOME=${tmp}/config;XDG_DATA_HOME=${tmp}/data;XDG_STATE_HOME=${tmp}/state;ZENTU_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;${ZENTU_SANITIZER_ENV}"
    TIMEOUT 1200)
  # Binaries with a main of their own start wxWidgets on the one virtual display that ./test.sh
  # gives the whole run; two of them at once disturb each other's windows, focus and screenshots.
  if("${ARGN}" MATCHES "main\\.cpp")
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
