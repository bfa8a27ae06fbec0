# zek-tool for Linux users: `cmake --install` puts the tool in <prefix>/bin, its
# man page in <prefix>/share/man/man1 and the udev rule in
# <prefix>/lib/udev/rules.d; `cpack` (run by scripts/release) packs the same as
# zek-tool_VERSION_ARCH.deb with the rule in /lib/udev/rules.d, where udev reads
# the rules of packages.
include(GNUInstallDirs)

set(ZEK_RELEASE_SUFFIX "" CACHE STRING
    "Appended to the version in release file names (scripts/release sets -devtext)")
set(ZEK_DEB_MAINTAINER "ZEK panel project <zek-panel@example.org>" CACHE STRING
    "Maintainer field of the .deb: name <address>")
set(zek_udev_rules_dir lib/udev/rules.d)
set(zek_deb_udev_rules_dir /lib/udev/rules.d)

install(TARGETS zek-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/70-zek.rules
        DESTINATION ${zek_udev_rules_dir} COMPONENT tool)

# The man page is written for operators (packaging/linux/zek-tool.1.in: the
# device commands first, examples, exit status, files), compressed as Debian
# wants (gzip -n: no name or time inside, so it is the same from the same source).
# Not in sanitizer builds: nobody installs or packs those.
find_program(ZEK_GZIP gzip)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch 315532800)
endif()
execute_process(COMMAND date -u +%Y-%m-%d -d @${epoch} OUTPUT_VARIABLE ZEK_MAN_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The page with its version and date, then a copy that gzip replaces by man/zek-tool.1.gz.
set(man_source ${CMAKE_CURRENT_BINARY_DIR}/man-source/zek-tool.1)
set(man ${CMAKE_CURRENT_BINARY_DIR}/man/zek-tool.1)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/zek-tool.1.in ${man_source} @ONLY)
if(ZEK_SANITIZE)
  message(STATUS "Sanitizer build: no man page and no .deb check for zek-tool")
elseif(ZEK_GZIP)
  add_custom_command(
    OUTPUT ${man}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${man_source} ${man}
    COMMAND ${ZEK_GZIP} -9nf ${man}
    DEPENDS ${man_source}
    COMMENT "zek-tool's man page"
    VERBATIM)
  add_custom_target(zek_tool_man ALL DEPENDS ${man}.gz)
  install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
else()
  message(STATUS "gzip not found: no man page for zek-tool")
endif()

# The operator guides with their pictures and the example scripts, in the
# documentation folder of zek-tool (/usr/share/doc/zek-tool in the .deb).
if(NOT ZEK_SANITIZE)
  include(${PROJECT_SOURCE_DIR}/cmake/GuideRendering.cmake)
  set(zek_guide_languages zh-CN en)
  set(guides ${CMAKE_CURRENT_BINARY_DIR}/guides)
  zek_render_guides(${guides} guides_rendered ${zek_guide_languages})
  add_custom_target(zek_guides ALL DEPENDS ${guides_rendered})
  set(zek_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zek-tool)
  foreach(lang IN LISTS zek_guide_languages)
    install(FILES ${guides}/guide.${lang}.html DESTINATION ${zek_doc_dir} COMPONENT tool)
  endforeach()
  install(DIRECTORY ${guides}/guide-images DESTINATION ${zek_doc_dir} COMPONENT tool)
  file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.txt)
  install(FILES ${examples} DESTINATION ${zek_doc_dir}/examples COMPONENT tool)
  if(ZEK_BUILD_TESTS)
    add_test(NAME guide_html_checks
             COMMAND ${ZEK_DEBIAN_PYTHON3} ${PROJECT_SOURCE_DIR}/docs/render/check_guide.py
                     ${guides} ${zek_guide_languages})
    add_test(NAME guide_renderer_checks
             COMMAND ${ZEK_DEBIAN_PYTHON3} ${PROJECT_SOURCE_DIR}/docs/render/render_guide_test.py
                     ${ZEK_CMARK})
    set_tests_properties(guide_html_checks guide_renderer_checks PROPERTIES LABELS unit)
  endif()
endif()

# What Debian wants of every package: a copyright file and a compressed changelog.
set(ZEK_DEB_VERSION ${PROJECT_VERSION}${ZEK_RELEASE_SUFFIX})
execute_process(COMMAND date -u +%Y -d @${epoch} OUTPUT_VARIABLE year
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ZEK_DEB_COPYRIGHT "${year} ZEK panel project")
set(ZEK_DEB_LICENSE "other")
execute_process(COMMAND date -u -R -d @${epoch} OUTPUT_VARIABLE ZEK_DEB_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(deb_doc ${CMAKE_CURRENT_BINARY_DIR}/deb-doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/copyright.in ${deb_doc}/copyright @ONLY)
# A version with a Debian revision (0.1.0-devtext) makes the package non-native,
# whose changelog Debian names changelog.Debian.
if(ZEK_DEB_VERSION MATCHES "-")
  set(changelog_name changelog.Debian)
else()
  set(changelog_name changelog)
endif()
file(REMOVE ${deb_doc}/changelog.gz ${deb_doc}/changelog.Debian.gz)
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in ${deb_doc}/${changelog_name} @ONLY)
if(ZEK_GZIP)
  execute_process(COMMAND ${ZEK_GZIP} -9nf ${deb_doc}/${changelog_name} COMMAND_ERROR_IS_FATAL ANY)
  set(deb_changelog ${deb_doc}/${changelog_name}.gz)
endif()

# The .deb: only the tool's component, /usr as prefix; the rule moves to
# /lib/udev/rules.d in the staged tree (DebLayout.cmake) so that `cmake
# --install` keeps every path under its prefix.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zek-tool)
set(CPACK_PACKAGE_VERSION ${ZEK_DEB_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZEK_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line control of ZEK panel USB devices")
set(CPACK_PACKAGE_DESCRIPTION
    "zek-tool lists ZEK panel devices (USB 1a86:2107), authenticates them and sends\n\
keyboard, mouse, media-key and touch input, scripts and settings to them. The\n\
package installs a udev rule that lets the user at the seat, and members of the\n\
plugdev group, open the devices without root.")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};tool;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debug information stays in the build tree; Debian ships stripped programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/deb/postinst ${PROJECT_SOURCE_DIR}/packaging/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT deb_arch)
  set(deb_arch amd64)
endif()
set(CPACK_DEBIAN_FILE_NAME "zek-tool_${ZEK_DEB_VERSION}_${deb_arch}.deb")
set(ZEK_DEB_FILE_NAME ${CPACK_DEBIAN_FILE_NAME} CACHE INTERNAL "The .deb's file name")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebLayout.cmake)
set(ZEK_DEB_RULES_FROM ${CPACK_PACKAGING_INSTALL_PREFIX}/${zek_udev_rules_dir})
set(ZEK_DEB_RULES_TO ${zek_deb_udev_rules_dir})
set(CPACK_ZEK_DEB_RULES_FROM ${ZEK_DEB_RULES_FROM})
set(CPACK_ZEK_DEB_RULES_TO ${ZEK_DEB_RULES_TO})
set(CPACK_PACKAGE_FILE_NAME "zek-tool_${ZEK_DEB_VERSION}_${deb_arch}")
install(FILES ${deb_doc}/copyright ${deb_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zek-tool COMPONENT deb EXCLUDE_FROM_ALL)
list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
include(CPack)
# The .deb of this build in <build>/deb, for the end-to-end guest to install.
if(TARGET zek_tool_man)
  add_custom_target(zek_deb
    COMMAND cpack --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${CMAKE_BINARY_DIR}/deb
    DEPENDS zek-tool zek_tool_man zek_guides
    COMMENT "Packing zek-tool as a .deb into deb/"
    VERBATIM)
endif()

if(ZEK_BUILD_TESTS AND NOT ZEK_SANITIZE)
  add_test(NAME zek_tool_man_page
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/tests/man_page_test ${man_source}
                   $<TARGET_FILE:zek-tool>)
  set_tests_properties(zek_tool_man_page PROPERTIES LABELS unit)
  add_test(NAME deb_package_contents
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/tests/deb_package_test ${CMAKE_BINARY_DIR}
                   ${ZEK_DEB_VERSION})
  set_tests_properties(deb_package_contents PROPERTIES LABELS unit)
endif()
