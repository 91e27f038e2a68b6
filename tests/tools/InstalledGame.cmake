# Installs the build into a fresh folder, moves that folder (the tree must not depend on its prefix)
# and runs the game from it headless for a few frames: it must start from its packs and end cleanly.
string(RANDOM LENGTH 8 suffix)
set(root /tmp/skeinly_install_${suffix})
file(REMOVE_RECURSE ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${root}/first
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()
file(RENAME ${root}/first ${root}/moved)
set(prefix ${root}/moved)
foreach(path bin/skeinly lib/skeinly/data/data.pack lib/skeinly/data/textures.pack lib/skeinly/data/music.pack
        share/applications/org.skeinly.Skeinly.desktop share/metainfo/org.skeinly.Skeinly.metainfo.xml
        share/icons/hicolor/16x16/apps/org.skeinly.Skeinly.png share/icons/hicolor/256x256/apps/org.skeinly.Skeinly.png
        share/icons/hicolor/scalable/apps/org.skeinly.Skeinly.svg)
  if(NOT EXISTS ${prefix}/${path})
    file(REMOVE_RECURSE ${root})
    message(FATAL_ERROR "${path} is not installed")
  endif()
endforeach()
file(MAKE_DIRECTORY ${root}/run ${root}/xdg ${root}/cwd)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${root}/run XDG_DATA_HOME=${root}/xdg
                        ${prefix}/bin/skeinly --headless --frames 5
                WORKING_DIRECTORY ${root}/cwd
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
file(REMOVE_RECURSE ${root})
if(NOT result EQUAL 0 OR out MATCHES "No data pack" OR NOT out MATCHES "Skeinly stopped")
  message(FATAL_ERROR "the installed game did not run from its packs (${result}):\n${out}")
endif()
