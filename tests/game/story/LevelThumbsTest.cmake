# The thumbnail step over a small fixture level (cmake -P, run by ctest): the fixture is compiled under
# a real level's name into a data folder of its own (the rest of the built data linked in), rendered
# by tools/thumbs/LevelThumb.cmake, and the result must be the thumbnail size, not blank, and a picture
# of the fixture rather than of the real level. The build's own thumbnails: one per level source.
#
#   -DSKEINLY= -DLEVELBUILD= -DDATA=<built data> -DLEVELS=<content/levels> -DSOURCE_DIR= -DWORK=
#   -DCONVERT= -DSIZE=<w>x<h>
set(level level_a1_f3)
file(REMOVE_RECURSE ${WORK})
set(data ${WORK}/data)
file(MAKE_DIRECTORY ${data}/scenes)
file(GLOB entries RELATIVE ${DATA} ${DATA}/*)
foreach(entry ${entries})
  if(NOT entry STREQUAL "scenes")
    file(CREATE_LINK ${DATA}/${entry} ${data}/${entry} SYMBOLIC)
  endif()
endforeach()
file(GLOB scenes RELATIVE ${DATA}/scenes ${DATA}/scenes/*)
foreach(scene ${scenes})
  file(CREATE_LINK ${DATA}/scenes/${scene} ${data}/scenes/${scene} SYMBOLIC)
endforeach()
file(REMOVE ${data}/scenes/${level}.zip)
execute_process(
  COMMAND ${LEVELBUILD} --templates ${DATA}/templates ${SOURCE_DIR}/thumb_fixture.level ${data}/scenes/${level}.zip
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "FAIL: the fixture level does not build")
endif()

set(out ${WORK}/${level}.png)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSKEINLY=${SKEINLY} -DLEVEL=${level} -DOUT=${out} -DWORK=${WORK}/run -DCONVERT=${CONVERT}
          -DSIZE=${SIZE} -DFRAMES=200 -DDATA=${data} -P ${SOURCE_DIR}/../../../tools/thumbs/LevelThumb.cmake
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT EXISTS ${out})
  message(FATAL_ERROR "FAIL: no thumbnail of the fixture level")
endif()

set(failures 0)
# check(<what> <condition words>...)
function(check what)
  if(${ARGN})
    message(STATUS "ok: ${what}")
  else()
    message(STATUS "FAIL: ${what}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND ${CONVERT} ${out} -format "%wx%h" info: OUTPUT_VARIABLE size)
check("the thumbnail is ${SIZE} (it is ${size})" size STREQUAL SIZE)
# A blank picture (one colour, or the clear colour only) has next to no spread.
execute_process(COMMAND ${CONVERT} ${out} -colorspace Gray -format "%[fx:standard_deviation]" info:
                OUTPUT_VARIABLE spread)
check("the thumbnail is not blank (grey spread ${spread})" spread GREATER 0.05)
set(real ${DATA}/textures/levels/${level}.png)
if(EXISTS ${real})
  execute_process(COMMAND ${CONVERT} ${out} ${real} -compose difference -composite -colorspace Gray
                          -format "%[fx:mean]" info:
                  OUTPUT_VARIABLE difference)
  # The same level renders the same picture (fixed step), so a few moved pieces already show.
  check("the thumbnail shows the fixture, not the built level (mean difference ${difference})"
        difference GREATER 0.003)
endif()

file(GLOB sources RELATIVE ${LEVELS} ${LEVELS}/*.level)
set(missing)
foreach(source ${sources})
  string(REGEX REPLACE "\\.level$" ".png" thumb ${source})
  if(NOT EXISTS ${DATA}/textures/levels/${thumb})
    list(APPEND missing ${thumb})
  endif()
endforeach()
file(GLOB thumbs RELATIVE ${DATA}/textures/levels ${DATA}/textures/levels/*.png)
list(LENGTH sources source_count)
list(LENGTH thumbs thumb_count)
check("one built thumbnail per level source (${thumb_count} for ${source_count}; missing: ${missing})"
      thumb_count EQUAL source_count AND NOT missing)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
