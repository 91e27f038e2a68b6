# Lays out the animal contact sheet: animsheet draws a strip of frames per animation, montage labels
# them and puts one block per motion sprite under the other.
#   cmake -DANIMSHEET=<tool> -DDATA=<data dir> -DWORK=<scratch dir> -DOUT=<png> -DMOTIONS=<a;b>
#         -DMONTAGE=<montage> -DFONT=<ttf> -P AnimalSheet.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${ANIMSHEET}" "${DATA}" "${WORK}" ${MOTIONS} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "animsheet failed")
endif()
set(blocks)
foreach(motion IN LISTS MOTIONS)
  file(GLOB strips "${WORK}/${motion}_*.png")
  list(SORT strips)
  execute_process(
    COMMAND "${MONTAGE}" -font "${FONT}" -pointsize 13 -fill "#f4ead8" -background "#3b3440"
            -label "%t" ${strips} -tile 3x -geometry +6+6 "${WORK}/block_${motion}.png"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "montage failed for ${motion}")
  endif()
  list(APPEND blocks "${WORK}/block_${motion}.png")
endforeach()
execute_process(COMMAND "${MONTAGE}" ${blocks} -tile 1x -geometry +0+10 -background "#3b3440" "${OUT}.tmp.png"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "montage failed for the sheet")
endif()
file(RENAME "${OUT}.tmp.png" "${OUT}")
message(STATUS "animal_sheet: ${OUT}")
