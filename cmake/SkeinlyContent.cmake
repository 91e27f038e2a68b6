# Content compiled by our own tools: scene sources to scene archives, rigs to motion sprites.
#
#   skeinly_add_scenes(TARGET <target> OUTPUT_DIR <dir> SOURCES <a.scene> ...)   -> <dir>/<a>.zip
#   skeinly_add_rigs(TARGET <target> OUTPUT_DIR <dir> SOURCES <a.rig> ...)       -> <dir>/<a>.mspr
#
# One rule per source, re-run only when the source or the tool changes; one target in ALL that builds
# them. The tools write through a temporary file, so a failed build leaves no output that looks up to
# date, and report errors as "file:line: message".

# _skeinly_add_tool_outputs(<tool> <extension> <what> <one> TARGET ... OUTPUT_DIR ... SOURCES ...)
# <what> names the kind of source in messages ("scenes"), <one> a single one ("scene").
# TOOL_ARGS go before the source on the tool's command line; DEPENDS are files every output needs.
function(_skeinly_add_tool_outputs tool extension what one)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT_DIR" "SOURCES;TOOL_ARGS;DEPENDS" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_OUTPUT_DIR)
    message(FATAL_ERROR "skeinly_add_${what}: TARGET and OUTPUT_DIR are required")
  endif()
  file(MAKE_DIRECTORY "${ARG_OUTPUT_DIR}")
  set(outputs "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE)
    get_filename_component(name "${source}" NAME_WE)
    # Data is looked up by lower-case name; a name that differs only in case would never be found.
    if(NOT name MATCHES "^[a-z0-9_]+$")
      message(FATAL_ERROR "${source}: file names of ${what} are lower-case letters, digits and '_'")
    endif()
    set(out "${ARG_OUTPUT_DIR}/${name}.${extension}")
    if(out IN_LIST outputs)
      message(FATAL_ERROR "${source}: a second source named '${name}' among the ${what}")
    endif()
    file(RELATIVE_PATH rel_src "${CMAKE_SOURCE_DIR}" "${source}")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${tool} ${ARG_TOOL_ARGS} "${source}" "${out}"
      DEPENDS "${source}" ${tool} ${ARG_DEPENDS}
      COMMENT "Building ${one} ${name} from ${rel_src}"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
endfunction()

# skeinly_add_scenes(TARGET <target> OUTPUT_DIR <dir> SOURCES <file.scene> ...)
# Scenes may place template instances: they build after the templates of skeinly_add_templates (call
# that first) and again when one of those changes.
function(skeinly_add_scenes)
  _skeinly_add_tool_outputs(scenebuild zip scenes scene ${ARGN}
    TOOL_ARGS --templates "${SKEINLY_TEMPLATE_DIR}"
    DEPENDS ${SKEINLY_TEMPLATE_LISTS})
endfunction()

# skeinly_add_templates(TARGET <target> SOURCE_DIR <dir> OUTPUT_DIR <dir>)
# Every <SOURCE_DIR>/<topic>/<file>.templates becomes the node templates <OUTPUT_DIR>/<topic>/<Name>.CNode,
# one per top-level node, and the list of them <OUTPUT_DIR>/<topic>/<file>.templates.list. New files
# are picked up by the glob; a template's file name is its node's name.
function(skeinly_add_templates)
  cmake_parse_arguments(ARG "" "TARGET;SOURCE_DIR;OUTPUT_DIR" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_SOURCE_DIR}/*.templates")
  set(outputs "")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel "${ARG_SOURCE_DIR}" "${source}")
    get_filename_component(topic "${rel}" DIRECTORY)
    get_filename_component(name "${source}" NAME)
    if(NOT topic MATCHES "^[a-z0-9_]+$")
      message(FATAL_ERROR "${source}: template files sit one folder deep, in a lower-case topic folder")
    endif()
    set(out "${ARG_OUTPUT_DIR}/${topic}/${name}.list")
    file(RELATIVE_PATH rel_src "${CMAKE_SOURCE_DIR}" "${source}")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND scenebuild "${source}" "${out}"
      DEPENDS "${source}" scenebuild
      COMMENT "Building templates ${topic}/${name} from ${rel_src}"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
  set(SKEINLY_TEMPLATE_DIR "${ARG_OUTPUT_DIR}" PARENT_SCOPE)
  set(SKEINLY_TEMPLATE_LISTS ${outputs} PARENT_SCOPE)
endfunction()

# skeinly_add_rigs(TARGET <target> OUTPUT_DIR <dir> SOURCES <file.rig> ...)
function(skeinly_add_rigs)
  _skeinly_add_tool_outputs(rigbake mspr rigs rig ${ARGN})
endfunction()

# skeinly_add_levels(TARGET <target> OUTPUT_DIR <dir> SOURCES <file.level> ...)   -> <dir>/<file>.zip
# Levels place template instances, so they build after the templates, like scenes.
function(skeinly_add_levels)
  _skeinly_add_tool_outputs(levelbuild zip levels level ${ARGN}
    TOOL_ARGS --templates "${SKEINLY_TEMPLATE_DIR}"
    DEPENDS ${SKEINLY_TEMPLATE_LISTS})
endfunction()
