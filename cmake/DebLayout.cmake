# Run by CPack on the staged .deb tree (CPACK_PRE_BUILD_SCRIPTS): the udev rule,
# installed under the prefix like everything else, moves to where udev reads
# the rules of packages.
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(from ${stage}${CPACK_ZEK_DEB_RULES_FROM})
set(to ${stage}${CPACK_ZEK_DEB_RULES_TO})
if(NOT IS_DIRECTORY ${from})
  message(FATAL_ERROR "DebLayout: no udev rules staged at ${from}")
endif()
get_filename_component(to_parent ${to} DIRECTORY)
file(MAKE_DIRECTORY ${to_parent})
file(RENAME ${from} ${to})
# Leave no empty folders behind (usr/lib/udev, usr/lib).
get_filename_component(parent ${from} DIRECTORY)
while(NOT parent STREQUAL stage)
  file(GLOB left ${parent}/*)
  if(left)
    break()
  endif()
  file(REMOVE_RECURSE ${parent})
  get_filename_component(parent ${parent} DIRECTORY)
endwhile()
