# kv_add_program_icons(TARGET target ICONS "NAME|source.svg|matte" ...)
# Stores named icons in a device program's file, where the shell reads them without running it
# (platform/shell/IconDirectory.h): each SVG of app/res/skin is rendered at 16, 32 and 64 pixels
# (small and large icons at 96 and 192 dpi), its transparent areas in the skin's key colour and
# its soft edges flattened over the matte (RRGGBB, the colour the icon is expected to lie on),
# packed by kv-icon-pack and added to the linked program as the section ".kvicons".
# Included by every folder whose programs carry icons (the function must be known before them).
include_guard(GLOBAL)
set(KV_PROGRAM_ICON_SOURCES "${CMAKE_CURRENT_LIST_DIR}/skin" CACHE INTERNAL "")

function(kv_add_program_icons)
  set(sizes 16 32 64)
  # The key colour kv-skin-convert paints ("key" mode), as RRGGBB.
  set(key 007b7b)
  cmake_parse_arguments(ARG "" "TARGET" "ICONS" ${ARGN})
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/icons/${ARG_TARGET}")
  set(pack "${folder}/icons.kvicons")
  set(pack_arguments "")
  set(images "")
  foreach(icon IN LISTS ARG_ICONS)
    string(REPLACE "|" ";" fields "${icon}")
    list(GET fields 0 name)
    list(GET fields 1 source)
    list(GET fields 2 matte)
    set(source_path "${KV_PROGRAM_ICON_SOURCES}/${source}")
    list(APPEND pack_arguments "${name}:${key}")
    foreach(size IN LISTS sizes)
      set(rendered "${folder}/${name}-${size}.rendered.png")
      set(image "${folder}/${name}-${size}.png")
      add_custom_command(
        OUTPUT "${image}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
        COMMAND "${KV_RSVG_CONVERT}" -w ${size} -h ${size} -o "${rendered}" "${source_path}"
        COMMAND kv_skin_convert "${rendered}" "${image}" png key ${matte}
        DEPENDS "${source_path}" kv_skin_convert
        COMMENT "Rendering icon ${name} of ${ARG_TARGET} at ${size} pixels"
        VERBATIM)
      list(APPEND pack_arguments "${size}=${image}")
      list(APPEND images "${image}")
    endforeach()
  endforeach()
  add_custom_command(
    OUTPUT "${pack}"
    COMMAND kv_icon_pack "${pack}" ${pack_arguments}
    DEPENDS ${images} kv_icon_pack
    COMMENT "Packing the icons of ${ARG_TARGET}"
    VERBATIM)
  add_custom_target(${ARG_TARGET}_icons DEPENDS "${pack}")
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_icons)
  # A changed icon links the program again, which adds the section to the new file.
  set_property(TARGET ${ARG_TARGET} APPEND PROPERTY LINK_DEPENDS "${pack}")
  add_custom_command(
    TARGET ${ARG_TARGET} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --add-section ".kvicons=${pack}" --set-section-flags ".kvicons=contents,readonly"
            "$<TARGET_FILE:${ARG_TARGET}>"
    COMMENT "Adding the icons to ${ARG_TARGET}"
    VERBATIM)
endfunction()
