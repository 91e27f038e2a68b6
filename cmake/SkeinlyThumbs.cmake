# Level thumbnails: every level scene rendered through the real game (tools/thumbs/LevelThumb.cmake)
# and scaled down to textures/levels/<level>.png, the picture the level menu shows.
#
#   skeinly_add_level_thumbs(TARGET <target> OUTPUT_DIR <dir> SCENE_DIR <dir> LEVELS <name> ...
#                            DATA_TARGETS <targets the game needs to show a level> [SHEET <png>])
#
# A thumbnail is made again only when its level's scene or the game executable changes. The SHEET
# target <target>_sheet lays them all out with their names (built on request).
set(SKEINLY_THUMB_SIZE 256x192 CACHE STRING "Level thumbnail size (a quarter of the 1024 x 768 picture)")
set(SKEINLY_THUMB_FRAME 200 CACHE STRING "Frame of a level's start shown in its thumbnail")

function(skeinly_add_level_thumbs)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT_DIR;SCENE_DIR;SHEET" "LEVELS;DATA_TARGETS" ${ARGN})
  find_program(SKEINLY_CONVERT convert)
  if(NOT SKEINLY_CONVERT)
    message(WARNING "ImageMagick's convert is missing: no level thumbnails (run scripts/install-deps.sh)")
    return()
  endif()
  set(outputs)
  foreach(level IN LISTS ARG_LEVELS)
    set(out ${ARG_OUTPUT_DIR}/${level}.png)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
      COMMAND ${CMAKE_COMMAND} -DSKEINLY=$<TARGET_FILE:skeinly> -DLEVEL=${level} -DOUT=${out}
              -DWORK=${CMAKE_BINARY_DIR}/level_thumbs -DCONVERT=${SKEINLY_CONVERT}
              -DSIZE=${SKEINLY_THUMB_SIZE} -DFRAMES=${SKEINLY_THUMB_FRAME}
              -P ${PROJECT_SOURCE_DIR}/tools/thumbs/LevelThumb.cmake
      DEPENDS ${ARG_SCENE_DIR}/${level}.zip skeinly ${PROJECT_SOURCE_DIR}/tools/thumbs/LevelThumb.cmake
      COMMENT "Rendering the thumbnail of ${level}"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
  if(ARG_DATA_TARGETS)
    add_dependencies(${ARG_TARGET} ${ARG_DATA_TARGETS})
  endif()

  if(ARG_SHEET AND SKEINLY_MONTAGE AND SKEINLY_SHEET_FONT)
    add_custom_target(${ARG_TARGET}_sheet
      COMMAND ${SKEINLY_MONTAGE} -font ${SKEINLY_SHEET_FONT} -pointsize 14 -fill "#f4ead8" -background "#2a2420"
              -label "%t" ${outputs} -tile 4x -geometry +8+8 ${ARG_SHEET}
      DEPENDS ${ARG_TARGET}
      COMMENT "Laying out the level thumbnails in ${ARG_SHEET}"
      VERBATIM)
    # Built on request only, so the packs must not wait for it.
    set_target_properties(${ARG_TARGET}_sheet PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()
