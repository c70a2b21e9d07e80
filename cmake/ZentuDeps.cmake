# Third-party libraries, all from Debian packages (scripts/setup installs them).
# Their headers are SYSTEM includes so our warning flags do not apply to them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl aui propgrid html xrc adv core base net)
# The compound-file format (platform) and unique ids (util).
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET GLOBAL libgsf-1)
# GLib's Unicode tables: names compared as a person reads them (platform/TextFold).
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET GLOBAL uuid)
# The main window is realised through GTK itself before it is shown (app/BramlexGuiApp.cpp).
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# cairo itself for the 2D view's scene drawn in bands on worker threads (drawing/windows).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)

# zentu_deps_core: what every floor of the computing core links; each floor names the outside
# libraries its own files use where the top CMakeLists declares it (zentu_floor ... LIBS), and the
# floors above reach them through it. zentu_deps adds wxWidgets and the rest of the window side's.
add_library(zentu_deps_core INTERFACE)
target_link_libraries(zentu_deps_core INTERFACE Threads::Threads)
add_library(zentu_deps INTERFACE)
target_link_libraries(zentu_deps INTERFACE zentu_deps_core)

# wxWidgets only for the window side: a core file that includes it does not compile.
add_library(zentu_wx INTERFACE)
target_include_directories(zentu_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(zentu_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(zentu_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(zentu_wx INTERFACE ${wxWidgets_LIBRARIES})
target_link_libraries(zentu_deps INTERFACE zentu_wx)

# zlib for the packed heights of the sibling products' model files (components).
find_package(ZLIB REQUIRED)

# Clipper 6.4 for the boolean operations on areas (geometry).
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET GLOBAL polyclipping)

# CUPS for the printer list and raw print jobs (Debian ships no pkg-config file for it); only
# platform/printing links it.
find_library(CUPS_LIBRARY cups REQUIRED)
find_path(CUPS_INCLUDE_DIR cups/cups.h REQUIRED)
add_library(zentu_cups INTERFACE)
target_include_directories(zentu_cups SYSTEM INTERFACE ${CUPS_INCLUDE_DIR})
target_link_libraries(zentu_cups INTERFACE ${CUPS_LIBRARY})

# GraphicsMagick, set up at start-up and shut down at exit (app).
pkg_check_modules(GRAPHICSMAGICK REQUIRED IMPORTED_TARGET GraphicsMagick)
target_link_libraries(zentu_deps INTERFACE PkgConfig::GRAPHICSMAGICK)

