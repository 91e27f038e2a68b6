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

if(SKEINLY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(SKEINLY_BENCH)
  find_package(benchmark REQUIRED)
endif()
