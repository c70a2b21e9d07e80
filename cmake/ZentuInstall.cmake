# Installing the program: `cmake --install build --prefix PREFIX` (and the Debian package that
# scripts/package makes from the same rules, through CPack).
#
# The program finds everything it reads in its own folder, the folder of the executable that runs
# (/proc/self/exe, links resolved): PREFIX/lib/zentu holds the executable and the program folder's
# data as the build lays them out beside it, and PREFIX/bin/zentu is a relative link to it. So the
# tree works wherever PREFIX is, and nothing of the build folder is compiled in.
#
# PREFIX/share holds what the desktop reads: the desktop entry, the icons, the job file's type,
# the AppStream description, the manual pages and the package's copyright. The program tells it is
# installed by the desktop entry beside its folder (PREFIX/share/applications), and then writes no
# registration of its own for the user.

set(ZENTU_INSTALL_FOLDER lib/zentu)
set(ZENTU_APP_ID com.bramlex.Zentu)
set(ZENTU_DESKTOP_SOURCES ${CMAKE_SOURCE_DIR}/resources/desktop)

# Everything the install takes from the build: scripts/package builds this, so that a package
# never holds a program left in build/ by an older build (or fails for one never built).
add_custom_target(zentu_installed)

# A program of the program folder: the executable in PREFIX/lib/zentu, a link to it in
# PREFIX/bin. zentu_install_program(target) for each program a person starts (a command-line
# runner too).
function(zentu_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${ZENTU_INSTALL_FOLDER})
  add_dependencies(zentu_installed ${target})
  set(name $<TARGET_FILE_NAME:${target}>)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/${name}\")
    file(CREATE_LINK \"../${ZENTU_INSTALL_FOLDER}/${name}\" \"\${bin}/${name}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${name} -> ../${ZENTU_INSTALL_FOLDER}/${name}\")")
endfunction()

zentu_install_program(zentu)
zentu_install_program(zentu-job)
# The product option library, loaded from Common/ beside the program.
install(TARGETS ZentuRes LIBRARY DESTINATION ${ZENTU_INSTALL_FOLDER}/Common)
add_dependencies(zentu_installed ZentuRes)

# What the build lays out beside the program, each folder as it is (those a build does not make
# are left out): languages with their help documents, the option library's folder,
# post-processors, the starter tool database, the single-line fonts, the material pictures, the
# shipped data, sample jobs, and the PostScript import's fonts and procedure sets.
set(ZENTU_PROGRAM_FOLDERS Language Common PostP ToolDatabase Fonts BitmapTextures SharedData Samples
  PSFonts PSInclude Icons)
foreach(folder IN LISTS ZENTU_PROGRAM_FOLDERS)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/app/${folder} DESTINATION ${ZENTU_INSTALL_FOLDER} OPTIONAL
    PATTERN "libZentuRes.so" EXCLUDE)
endforeach()

install(FILES ${ZENTU_DESKTOP_SOURCES}/${ZENTU_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${ZENTU_DESKTOP_SOURCES}/${ZENTU_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ZENTU_DESKTOP_SOURCES}/${ZENTU_APP_ID}.xml DESTINATION share/mime/packages)
install(DIRECTORY ${ZENTU_DESKTOP_SOURCES}/hicolor DESTINATION share/icons)

# The manual pages of the two commands, gzipped as Debian keeps them (-n: no name or time inside,
# so the same page makes the same bytes), and the package's machine-readable copyright.
set(ZENTU_MAN_PAGES)
foreach(page zentu.1 zentu-job.1)
  set(source ${CMAKE_SOURCE_DIR}/resources/man/${page})
  set(packed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${source} > ${packed}
    DEPENDS ${source} VERBATIM)
  list(APPEND ZENTU_MAN_PAGES ${packed})
endforeach()
add_custom_target(zentu_man_pages ALL DEPENDS ${ZENTU_MAN_PAGES})
install(FILES ${ZENTU_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/copyright DESTINATION share/doc/zentu)

# The Debian package: zentu_<version>_<arch>.deb. Its Depends are what dpkg-shlibdeps finds the
# binaries need, and the programs and fonts the program runs or reads: pstoedit and Ghostscript
# for PostScript, EPS, AI and PDF drawings, the base fonts Ghostscript draws their text in, the
# desktop's opener for the help documents, and a font for the windows. The package leaves the
# user's data folder alone when it is removed: only what it installed goes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Bramlex)
set(CPACK_PACKAGE_CONTACT "Bramlex <zentu@bramlex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CAM program for CNC routers")
set(CPACK_PACKAGE_DESCRIPTION
  "Zentu sets up a job with its material, draws or imports vector artwork (DXF, EPS, AI, PDF),\n\
makes profile, pocket, drilling and engraving toolpaths with the tools of a tool database,\n\
shows them in a 2D view and a 3D cutting simulation and writes machine files through\n\
configurable post-processors.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://bramlex.com/zentu/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pstoedit, ghostscript, fonts-urw-base35, fonts-dejavu-core, xdg-utils")
# The manuals are PDFs the desktop's viewer shows; the program is no PDF viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "evince | pdf-viewer")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)

# The command line answered without a display; the installed program found whole from a scratch
# root with the build and source folders hidden from it, its desktop files validated and its job
# type answered by xdg-mime.
add_test(NAME program_command_line
  COMMAND ${ZENTU_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/app/tests/command_line.py $<TARGET_FILE:zentu> ${PROJECT_VERSION})
add_test(NAME installed_program
  COMMAND ${ZENTU_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/app/tests/installed_program.py ${CMAKE_COMMAND}
          ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(installed_program PROPERTIES TIMEOUT 600)
# The package made from what the build holds: its tree is the install tree, its Depends complete.
add_test(NAME debian_package COMMAND ${CMAKE_SOURCE_DIR}/scripts/package --built)
set_tests_properties(debian_package PROPERTIES ENVIRONMENT "ZENTU_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 300)
# Both install from the build folder, which keeps one list of what it installed.
set_tests_properties(installed_program debian_package PROPERTIES RESOURCE_LOCK zentu_install)
