# Texture atlases: the small pictures of some art folders packed into atlas pages at build time.
#
# The rule, so that new pictures join without anyone keeping a list: a texture of content/art/textures.txt
# goes into the atlas "atlas_<folder>" when its source lies in one of the GROUPS folders, it has alpha and
# neither side is above MAX_SIDE. Pictures that repeat (strands, tiles, walls) must live in other folders:
# an atlas entry is clamped to its own rectangle and cannot wrap. So must pictures that drawables address
# as a whole texture (particles, trails, motion sprites' rig atlases): only sprites read an entry's
# rectangle.

include(${CMAKE_CURRENT_LIST_DIR}/SkeinlyArt.cmake)

# skeinly_add_atlases(TARGET <target> MANIFEST <textures.txt> TEXTURE_DIR <dir> DEFINITION_DIR <dir>
#                     GROUPS <folder>... [MAX_SIDE <n>] [PAGE_SIDE <n>] [EXTRUDE <n>])
# One atlas tool run per group that has pictures; each depends on its pictures and the tool only.
function(skeinly_add_atlases)
  cmake_parse_arguments(ARG "" "TARGET;MANIFEST;TEXTURE_DIR;DEFINITION_DIR;MAX_SIDE;PAGE_SIDE;EXTRUDE" "GROUPS" ${ARGN})
  if(NOT ARG_MAX_SIDE)
    set(ARG_MAX_SIDE 256)
  endif()
  if(NOT ARG_PAGE_SIDE)
    set(ARG_PAGE_SIDE 1024)
  endif()
  if(NOT ARG_EXTRUDE)
    set(ARG_EXTRUDE 4)
  endif()
  skeinly_read_texture_manifest("${ARG_MANIFEST}" atl)
  get_filename_component(art_dir "${ARG_MANIFEST}" DIRECTORY)
  foreach(group IN LISTS ARG_GROUPS)
    set(members_${group} "")
  endforeach()
  foreach(name IN LISTS atl_NAMES)
    file(RELATIVE_PATH rel "${art_dir}" "${atl_${name}_SOURCE}")
    string(REGEX MATCH "^[^/]+" folder "${rel}")
    if(folder IN_LIST ARG_GROUPS AND atl_${name}_ALPHA AND atl_${name}_WIDTH LESS_EQUAL ARG_MAX_SIDE
       AND atl_${name}_HEIGHT LESS_EQUAL ARG_MAX_SIDE)
      list(APPEND members_${folder} "${name}")
    endif()
  endforeach()

  set(outputs "")
  foreach(group IN LISTS ARG_GROUPS)
    if(NOT members_${group})
      continue()
    endif()
    set(atlas "atlas_${group}")
    set(pictures "")
    foreach(name IN LISTS members_${group})
      list(APPEND pictures "${ARG_TEXTURE_DIR}/${name}.png")
    endforeach()
    set(table "${ARG_DEFINITION_DIR}/${atlas}.atex")
    # Further pages, when a group outgrows one, are written beside the first and cooked like it.
    add_custom_command(
      OUTPUT "${table}" "${ARG_TEXTURE_DIR}/${atlas}.png"
      COMMAND atlas --textures "${ARG_TEXTURE_DIR}" --definitions "${ARG_DEFINITION_DIR}" --name ${atlas}
              --max-side ${ARG_PAGE_SIDE} --extrude ${ARG_EXTRUDE} ${members_${group}}
      DEPENDS ${pictures} atlas
      COMMENT "Packing the ${group} textures into ${atlas}"
      VERBATIM)
    list(APPEND outputs "${table}")
  endforeach()
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
endfunction()
