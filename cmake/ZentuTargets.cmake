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
endfunction()

# zentu_gui_sources(file...): adds sources that include wx headers. They are compiled in an object
# library with the wx precompiled header and then folded into the core library.
function(zentu_gui_sources)
  foreach(f IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY ZENTU_GUI_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
endfunction()

function(zentu_finish_gui_sources)
  get_property(gui GLOBAL PROPERTY ZENTU_GUI_SOURCES)
  if(gui)
    add_library(zentu_gui OBJECT ${gui})
    zentu_warnings(zentu_gui)
    target_include_directories(zentu_gui PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(zentu_gui PUBLIC zentu_deps)
    target_precompile_headers(zentu_gui PRIVATE ${CMAKE_SOURCE_DIR}/platform/wxprec.h)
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
  zentu_warnings(${name})
  zentu_link_core(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  if(NOT "${ARGN}" MATCHES "main\\.cpp")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set(tmp ${CMAKE_BINARY_DIR}/testhome/${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "XDG_CONFIG_HOME=${tmp}/config;XDG_DATA_HOME=${tmp}/data;XDG_STATE_HOME=${tmp}/state;ZENTU_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TIMEOUT 1200)
endfunction()
