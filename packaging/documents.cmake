# What a Debian system expects beside a program: the copyright file and the changelog
# under share/doc/tolvera/, and the manual pages under share/man/man1/. Debian wants
# them compressed with `gzip -9n`: no file name and no time stamp in the header, so
# that the same sources always give the same bytes.
#
# The manual pages are written in scdoc (docs/man/*.scd). TOLVERA_MANUAL_PAGES=AUTO
# builds them when scdoc is there, so a plain build needs no more than the programs;
# scripts/package says ON, as a package without them is no package.
set(TOLVERA_MANUAL_PAGES AUTO CACHE STRING "Build the manual pages with scdoc: ON, OFF or AUTO")
set_property(CACHE TOLVERA_MANUAL_PAGES PROPERTY STRINGS ON OFF AUTO)

find_program(TOLVERA_GZIP gzip REQUIRED)
set(tolvera_doc_outputs)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(tolvera_changelog ${PROJECT_BINARY_DIR}/doc/changelog)
add_custom_command(
  OUTPUT ${tolvera_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/changelog ${tolvera_changelog}
  COMMAND ${TOLVERA_GZIP} -9nf ${tolvera_changelog}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
list(APPEND tolvera_doc_outputs ${tolvera_changelog}.gz)
install(FILES ${tolvera_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT TOLVERA_MANUAL_PAGES STREQUAL "OFF")
  if(TOLVERA_MANUAL_PAGES STREQUAL "ON")
    find_program(TOLVERA_SCDOC scdoc REQUIRED)
  else()
    find_program(TOLVERA_SCDOC scdoc)
  endif()
  if(TOLVERA_SCDOC)
    foreach(page tolvera.1 tolvera-cli.1)
      set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.scd)
      set(roff ${PROJECT_BINARY_DIR}/man/${page})
      add_custom_command(
        OUTPUT ${roff}.gz
        COMMAND ${CMAKE_COMMAND} -DSCDOC=${TOLVERA_SCDOC} -DGZIP=${TOLVERA_GZIP}
                -DSOURCE=${source} -DROFF=${roff} -DDATE=${TOLVERA_RELEASE_DATE}
                -P ${CMAKE_CURRENT_LIST_DIR}/manual_page.cmake
        DEPENDS ${source} ${CMAKE_CURRENT_LIST_DIR}/manual_page.cmake
        COMMENT "Writing the manual page ${page}"
        VERBATIM)
      list(APPEND tolvera_doc_outputs ${roff}.gz)
      install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
  else()
    message(STATUS "scdoc not found: no manual pages (TOLVERA_MANUAL_PAGES=ON insists)")
  endif()
endif()

add_custom_target(tolvera_documents ALL DEPENDS ${tolvera_doc_outputs})
