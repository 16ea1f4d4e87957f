# Run by CPack on the staged files before it builds the Debian package: compresses the manual
# page and adds the Debian changelog, both with gzip -9n as Debian does (no name or time stamp,
# so the package is the same on every build).

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

function(gzip_file path)
  execute_process(COMMAND gzip -9nf "${path}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${path} failed")
  endif()
endfunction()

file(GLOB pages "${root}/${CPACK_FENRO_MANDIR}/man*/*.[1-9]")
foreach(page IN LISTS pages)
  gzip_file("${page}")
endforeach()

file(COPY_FILE "${CPACK_FENRO_CHANGELOG}" "${root}/${CPACK_FENRO_DOCDIR}/changelog")
gzip_file("${root}/${CPACK_FENRO_DOCDIR}/changelog")
