# Icons of zubide and of its file types: the SVGs, and PNGs at the usual
# sizes made from them at build time when rsvg-convert (librsvg2-bin) is
# there. Included from the top level before ide/, which takes zubide's window
# icon from ZUB_ICON_DIR; dist/ installs the folder.
set(ZUB_ICON_BUILD ${CMAKE_BINARY_DIR}/dist)
find_program(RSVG_CONVERT rsvg-convert)
set(ZUB_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZUB_ICON_DIR ${ZUB_ICON_BUILD}/icons/hicolor)
set(icon_outputs)
foreach(icon apps/zubide mimetypes/text-x-zub-basic mimetypes/application-x-zub-project)
  get_filename_component(context ${icon} DIRECTORY)
  get_filename_component(name ${icon} NAME)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${name}.svg ${ZUB_ICON_BUILD}/icons/hicolor/scalable/${context}/${name}.svg COPYONLY)
  if(RSVG_CONVERT)
    foreach(size ${ZUB_ICON_SIZES})
      set(png ${ZUB_ICON_BUILD}/icons/hicolor/${size}x${size}/${context}/${name}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUB_ICON_BUILD}/icons/hicolor/${size}x${size}/${context}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_CURRENT_LIST_DIR}/${name}.svg
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${name}.svg)
      list(APPEND icon_outputs ${png})
    endforeach()
  endif()
endforeach()
if(NOT RSVG_CONVERT)
  message(STATUS "Only SVG icons: rsvg-convert (librsvg2-bin) makes the PNG sizes")
endif()
add_custom_target(zub_icons ALL DEPENDS ${icon_outputs})
