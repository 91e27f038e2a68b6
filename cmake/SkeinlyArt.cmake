# Texture pipeline: SVG sources rasterised to PNG with rsvg-convert.
#
# The texture manifest (content/art/textures.txt) is the single list of textures. One line per
# texture, fields separated by blanks, '#' starts a comment:
#
#   name   source (relative to the manifest)   width   height   alpha (yes | no)
#
# "name" is the texture name the game asks for; the PNG is written to <output dir>/<name>.png.
# "alpha no" means the picture must cover every pixel (backgrounds, the side bar).
#
# This file is included by the build (content/CMakeLists.txt) and by the content tests in script mode,
# so everything here must also work under `cmake -P`.

# skeinly_read_texture_manifest(<manifest> <prefix>)
# Sets <prefix>_NAMES, and per name <prefix>_<name>_SOURCE (absolute path), _WIDTH, _HEIGHT, _ALPHA
# (TRUE/FALSE). A malformed line, a bad value or a repeated name is a fatal error naming the line.
function(skeinly_read_texture_manifest manifest prefix)
  if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "texture manifest not found: ${manifest}")
  endif()
  get_filename_component(base_dir "${manifest}" DIRECTORY)
  file(STRINGS "${manifest}" lines)
  set(names "")
  set(line_no 0)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(LENGTH fields count)
    set(where "${manifest}:${line_no}")
    if(NOT count EQUAL 5)
      message(FATAL_ERROR "${where}: expected 'name source width height alpha', got '${line}'")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 source)
    list(GET fields 2 width)
    list(GET fields 3 height)
    list(GET fields 4 alpha)
    # Resource names are looked up lower-case; keep file names lower-case so they always match.
    if(NOT name MATCHES "^[a-z0-9_]+(/[a-z0-9_.]+)*$")
      message(FATAL_ERROR "${where}: texture name '${name}' must be lower-case letters, digits, '_' and '/'")
    endif()
    if(NOT width MATCHES "^[1-9][0-9]*$" OR NOT height MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "${where}: size '${width} x ${height}' must be two positive whole numbers")
    endif()
    if(alpha STREQUAL "yes")
      set(has_alpha TRUE)
    elseif(alpha STREQUAL "no")
      set(has_alpha FALSE)
    else()
      message(FATAL_ERROR "${where}: alpha must be 'yes' or 'no', got '${alpha}'")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${where}: texture '${name}' is listed twice")
    endif()
    set(source_path "${base_dir}/${source}")
    if(NOT EXISTS "${source_path}")
      message(FATAL_ERROR "${where}: source '${source}' does not exist")
    endif()
    list(APPEND names "${name}")
    set(${prefix}_${name}_SOURCE "${source_path}" PARENT_SCOPE)
    set(${prefix}_${name}_WIDTH "${width}" PARENT_SCOPE)
    set(${prefix}_${name}_HEIGHT "${height}" PARENT_SCOPE)
    set(${prefix}_${name}_ALPHA "${has_alpha}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_NAMES "${names}" PARENT_SCOPE)
endfunction()

# skeinly_add_textures(TARGET <target> MANIFEST <file> OUTPUT_DIR <dir> [CONTACT_SHEET <png>])
# One rule per texture (re-run only when its own source, or its line in the manifest, changes) and one
# target in ALL that builds them. With CONTACT_SHEET, also a target "contact_sheet" (not in ALL) that
# lays every texture out with its name beneath, using ImageMagick's montage.
function(skeinly_add_textures)
  cmake_parse_arguments(ARG "" "TARGET;MANIFEST;OUTPUT_DIR;CONTACT_SHEET" "" ${ARGN})
  find_program(SKEINLY_RSVG_CONVERT rsvg-convert)
  if(NOT SKEINLY_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found (Debian package librsvg2-bin; scripts/install-deps.sh installs it)")
  endif()

  # Editing the manifest re-runs CMake; a changed size changes the rule's command, so Ninja re-renders
  # just that texture.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_MANIFEST}")
  skeinly_read_texture_manifest("${ARG_MANIFEST}" tex)

  set(outputs "")
  set(sheet_args "")
  foreach(name IN LISTS tex_NAMES)
    set(out "${ARG_OUTPUT_DIR}/${name}.png")
    get_filename_component(out_dir "${out}" DIRECTORY)
    file(MAKE_DIRECTORY "${out_dir}")
    file(RELATIVE_PATH rel_src "${CMAKE_SOURCE_DIR}" "${tex_${name}_SOURCE}")
    # Render to a temporary file and rename, so a failed render never leaves a PNG that looks up to date.
    add_custom_command(
      OUTPUT "${out}"
      COMMAND "${SKEINLY_RSVG_CONVERT}" --format=png
              --width=${tex_${name}_WIDTH} --height=${tex_${name}_HEIGHT}
              --output "${out}.tmp" "${tex_${name}_SOURCE}"
      COMMAND "${CMAKE_COMMAND}" -E rename "${out}.tmp" "${out}"
      DEPENDS "${tex_${name}_SOURCE}"
      COMMENT "Rendering texture ${name} from ${rel_src}"
      VERBATIM)
    list(APPEND outputs "${out}")
    list(APPEND sheet_args -label "${name}" "${out}")
  endforeach()
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})

  if(ARG_CONTACT_SHEET)
    find_program(SKEINLY_MONTAGE montage)
    find_file(SKEINLY_SHEET_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
    if(SKEINLY_MONTAGE AND SKEINLY_SHEET_FONT)
      # Small textures keep their own size (that is how they are judged); larger ones shrink to the cell.
      add_custom_command(
        OUTPUT "${ARG_CONTACT_SHEET}"
        COMMAND "${SKEINLY_MONTAGE}" -font "${SKEINLY_SHEET_FONT}" -pointsize 12 -fill "#f4ead8"
                -background "#3b3440" -bordercolor "#3b3440"
                -geometry "256x192>+8+8" -tile 8x -depth 8
                ${sheet_args}
                "${ARG_CONTACT_SHEET}"
        DEPENDS ${outputs}
        COMMENT "Laying out the texture contact sheet ${ARG_CONTACT_SHEET}"
        VERBATIM)
      add_custom_target(contact_sheet DEPENDS "${ARG_CONTACT_SHEET}")
    else()
      add_custom_target(contact_sheet
        COMMAND "${CMAKE_COMMAND}" -E echo "contact_sheet needs ImageMagick's montage and the DejaVu fonts (scripts/install-deps.sh installs them)"
        COMMAND "${CMAKE_COMMAND}" -E false
        VERBATIM)
    endif()
  endif()
endfunction()
