# The operator guides as HTML with their pictures, for the Windows delivery and
# the .deb alike: zek_render_guides(<folder> <outputs-var> LANG...) renders
# docs/guide.LANG.md to <folder>/guide.LANG.html and the pictures they show to
# <folder>/guide-images/. The tree's pictures are drawn from the pictures'
# source by a small program built with the build host's compiler; the panel's
# parts are numbered on docs/panel.png. Debian's python3 runs the scripts: it is
# the one python3-pil belongs to.
find_program(ZEK_HOST_CXX NAMES g++ c++ REQUIRED DOC "The build host's C++ compiler")
find_program(ZEK_CMARK cmark-gfm DOC "GitHub-flavoured Markdown renderer (Debian cmark-gfm)")
find_program(ZEK_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED DOC "Debian's python3")
find_file(ZEK_MARKER_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy REQUIRED
          NO_CMAKE_FIND_ROOT_PATH
          DOC "The font of the numbers on the panel's picture (Debian fonts-wqy-microhei)")

set(ZEK_GUIDE_IMAGES
    device-refused device device-selected slot-idle slot-idle-selected slot-connected
    slot-connected-selected slot-missing slot-missing-selected panel-parts)

function(zek_render_guides folder outputs_var)
  set(render ${PROJECT_SOURCE_DIR}/docs/render)
  set(icon ${PROJECT_SOURCE_DIR}/platform/windows/icon)
  set(drawer_sources ${icon}/tree_pictures_raw.cpp ${icon}/sample_painter.cpp
                     ${PROJECT_SOURCE_DIR}/platform/windows/window/picture_layers.cpp)
  set(drawer_headers ${icon}/sample_painter.h
                     ${PROJECT_SOURCE_DIR}/platform/windows/window/picture_layers.h)
  set(drawer ${CMAKE_CURRENT_BINARY_DIR}/zek-tree-pictures)
  set(raw ${CMAKE_CURRENT_BINARY_DIR}/tree-pictures.rgba)
  add_custom_command(
    OUTPUT ${drawer}
    COMMAND ${ZEK_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}
            ${drawer_sources} -o ${drawer}
    DEPENDS ${drawer_sources} ${drawer_headers}
    COMMENT "Building the tree pictures' drawer for the build host"
    VERBATIM)
  add_custom_command(
    OUTPUT ${raw}
    COMMAND ${drawer} ${raw}
    DEPENDS ${drawer}
    COMMENT "Drawing the tree's pictures for the guides"
    VERBATIM)

  set(images "")
  foreach(name IN LISTS ZEK_GUIDE_IMAGES)
    list(APPEND images ${folder}/guide-images/${name}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${images}
    COMMAND ${ZEK_DEBIAN_PYTHON3} ${render}/render_pictures.py ${raw}
            ${PROJECT_SOURCE_DIR}/docs/panel.png ${ZEK_MARKER_FONT} ${folder}/guide-images
    DEPENDS ${raw} ${render}/render_pictures.py ${PROJECT_SOURCE_DIR}/docs/panel.png
    COMMENT "Rendering the guides' pictures"
    VERBATIM)

  set(outputs ${images})
  foreach(lang IN LISTS ARGN)
    set(md ${PROJECT_SOURCE_DIR}/docs/guide.${lang}.md)
    set(html ${folder}/guide.${lang}.html)
    add_custom_command(
      OUTPUT ${html}
      COMMAND ${ZEK_DEBIAN_PYTHON3} ${render}/render_guide.py ${ZEK_CMARK} ${md} ${html}
      DEPENDS ${md} ${render}/render_guide.py
      COMMENT "Rendering guide.${lang}.md as HTML"
      VERBATIM)
    list(APPEND outputs ${html})
  endforeach()
  set(${outputs_var} ${outputs} PARENT_SCOPE)
endfunction()
