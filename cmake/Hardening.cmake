# The Linux build hardened as Debian builds its packages: the compiler and linker
# flags dpkg-buildflags gives with every hardening feature on (stack protector,
# _FORTIFY_SOURCE, format checks, PIE, read-only relocations bound at start-up),
# without its optimisation and debug flags, which the build type decides. Not
# in sanitizer builds, whose Debug optimisation level _FORTIFY_SOURCE refuses.
find_program(ZEK_DPKG_BUILDFLAGS dpkg-buildflags DOC "Debian's build flags (dpkg-dev)")
if(NOT ZEK_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the build is not hardened")
  return()
endif()

function(zek_debian_flags kind out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${ZEK_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The build type's own: optimisation, debug information, the source prefix map.
  list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g[0-9]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

zek_debian_flags(CPPFLAGS zek_hardening_cppflags)
zek_debian_flags(CXXFLAGS zek_hardening_cxxflags)
zek_debian_flags(LDFLAGS zek_hardening_ldflags)
add_compile_options(${zek_hardening_cppflags} ${zek_hardening_cxxflags})
add_link_options(${zek_hardening_ldflags})
message(STATUS "Hardened with dpkg-buildflags: ${zek_hardening_cppflags} "
               "${zek_hardening_cxxflags} ${zek_hardening_ldflags}")
