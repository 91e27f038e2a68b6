# Renders one level's thumbnail through the real game (cmake -P): the level is started as a replay
# without a single pull, so it shows as the player first sees it in play (background, web, animals),
# headless into an offscreen picture at the fixed step, then scaled down to the thumbnail.
#
#   -DSKEINLY=<game executable> -DLEVEL=<level name> -DOUT=<thumbnail.png> -DWORK=<scratch folder>
#   -DCONVERT=<ImageMagick convert> -DSIZE=<width>x<height> -DFRAMES=<frame of the picture>
#   [-DDATA=<data folder>]   another data folder than the one beside the executable
foreach(var SKEINLY LEVEL OUT WORK CONVERT SIZE FRAMES)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "LevelThumb.cmake: -D${var}= is required")
  endif()
endforeach()

set(run ${WORK}/${LEVEL})
file(REMOVE_RECURSE ${run})
file(MAKE_DIRECTORY ${run}/user ${run}/runtime)
file(CHMOD ${run}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${run}/still.solution "level ${LEVEL}\nsettle 60\n")
set(data_args)
if(DATA)
  set(data_args --data ${DATA})
endif()
# A user folder of its own, so no player's profile is read or written.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${run}/user XDG_RUNTIME_DIR=${run}/runtime
          ${SKEINLY} --replay ${run}/still.solution --headless=offscreen --loose ${data_args}
          --frames ${FRAMES} --screenshot ${run}/full.png
  RESULT_VARIABLE status
  OUTPUT_FILE ${run}/game.log
  ERROR_FILE ${run}/game.log)
# The replay never wins, so the game ends with status 1; anything else is a failure.
if(NOT (status STREQUAL "0" OR status STREQUAL "1") OR NOT EXISTS ${run}/full.png)
  file(READ ${run}/game.log log)
  message(FATAL_ERROR "Level ${LEVEL}: no picture (status ${status}); the game said:\n${log}")
endif()
file(READ ${run}/game.log log)
if(log MATCHES "Replay: the level table has no level")
  message(FATAL_ERROR "Level ${LEVEL} is not in the level table: the game would have shown another level")
endif()

execute_process(
  COMMAND ${CONVERT} ${run}/full.png -filter Lanczos -resize ${SIZE}! -strip PNG32:${OUT}.tmp.png
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "Level ${LEVEL}: the picture could not be scaled to ${SIZE}")
endif()
file(RENAME ${OUT}.tmp.png ${OUT})
