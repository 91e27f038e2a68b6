# System libraries, all from Debian packages (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# sparsehash is header-only.
find_path(SPARSEHASH_INCLUDE_DIR sparsehash/dense_hash_map REQUIRED)
add_library(dep_sparsehash INTERFACE)
target_include_directories(dep_sparsehash SYSTEM INTERFACE ${SPARSEHASH_INCLUDE_DIR})

# RapidXML is header-only.
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp REQUIRED)
add_library(dep_rapidxml INTERFACE)
target_include_directories(dep_rapidxml SYSTEM INTERFACE ${RAPIDXML_INCLUDE_DIR})

# libzip through pkg-config: Debian's CMake package config insists on its command-line tools.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
add_library(dep_libzip INTERFACE)
target_link_libraries(dep_libzip INTERFACE PkgConfig::LIBZIP)

# LZ4 block format for the linked packs.
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
add_library(dep_lz4 INTERFACE)
target_link_libraries(dep_lz4 INTERFACE PkgConfig::LZ4)

# PNG codec of the images (libpng), over zlib, which the image code also uses directly (checksums).
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)

# Box2D 2.4 (libbox2d-dev) for the physics layer, through the CMake package Debian ships.
find_package(box2d 2.4 REQUIRED CONFIG)
add_library(dep_box2d INTERFACE)
target_link_libraries(dep_box2d INTERFACE box2d::box2d)

# The host layer: window, GL context and input (SDL2), cursor pictures (libpng, found above). Linked
# privately so that no other folder sees their headers.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The SDL host asks the X server for a window's real size (full screen without a window manager).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# The GL driver's library; the host resolves entry points through SDL and does not link it.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)

if(SKEINLY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(SKEINLY_BENCH)
  find_package(benchmark REQUIRED)
endif()
