# The Debian package, built by CPack from the install rules: cpack -G DEB in the build folder.
# Its dependencies are worked out from the binary's libraries by dpkg-shlibdeps.

set(FENRO_PACKAGE_MAINTAINER "FENRO developers <fenro@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fenro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FENRO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen editor for 24 x 16 dot character fonts")
# The extended description: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "FENRO is a keyboard-driven, full-screen editor for dot-pattern character fonts
of 256 glyphs of 24 x 16 dots, kept in header-less 12288-byte font files. It
shows one glyph enlarged beside a table of the 256 codes, sets and clears dots,
turns, mirrors, reverses and shifts glyphs, loads and saves fonts through a
name prompt with a directory picker, and previews the font in CGA or Hercules
graphics (sixel, kitty graphics or text in the terminal).
.
It behaves as the MS-DOS program it comes from did, on a small emulated PC
whose drive C: is a host folder. A headless mode reads key scripts and writes
screen dumps for tests and scripts.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FENRO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION fonts)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the program loads on first use are not among its ELF dependencies, so
# dpkg-shlibdeps does not see them: each one's dependency is the one its package's shlibs file
# gives, the same dpkg-shlibdeps would have written.
set(loaded_depends)
foreach(soname IN LISTS FENRO_LOADED_SONAMES)
  string(REGEX REPLACE "^(.*)\\.so\\.([0-9]+)$" "\\1 \\2" shlibs_key "${soname}")
  execute_process(COMMAND dpkg-query -S "*/${soname}" OUTPUT_VARIABLE owner ERROR_QUIET
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "no Debian package holds ${soname}: the package will not depend on it")
    continue()
  endif()
  string(REGEX REPLACE "^([^:,]+).*" "\\1" owner "${owner}")
  execute_process(COMMAND dpkg-query --control-show ${owner} shlibs OUTPUT_VARIABLE shlibs
                  ERROR_QUIET)
  if(shlibs MATCHES "(^|\n)${shlibs_key} ([^\n]+)")
    list(APPEND loaded_depends "${CMAKE_MATCH_2}")
  else()
    list(APPEND loaded_depends "${owner}")
  endif()
endforeach()
list(JOIN loaded_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian keeps manual pages and changelogs compressed; the plain install leaves them as they are.
# The CPACK_FENRO_ variables reach the script through the CPack configuration.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress-docs.cmake)
set(CPACK_FENRO_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(CPACK_FENRO_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_FENRO_MANDIR ${CMAKE_INSTALL_MANDIR})

include(CPack)
