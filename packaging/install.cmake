# What `cmake --install` puts on a user's system, and the Debian package made of it
# (cpack -G DEB, or scripts/package). Only the programs are installed: no test, demo
# or benchmark.
include(GNUInstallDirs)

set(TOLVERA_APP_ID org.tolvera.Tolvera) # the desktop file's name, as the window says
# The day this version was released: the metainfo's release and the manual pages'
# date. The changelog's newest entry is dated the same day (the package test holds
# them together).
set(TOLVERA_RELEASE_DATE 2026-12-12)

install(TARGETS tolvera tolvera-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The daily run of tolvera-cli and the weekly pruning of the history, systemd user
# services and their timers; each user enables them for themselves (see the README).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tolvera-cli.service
              ${CMAKE_CURRENT_LIST_DIR}/tolvera-cli.timer
              ${CMAKE_CURRENT_LIST_DIR}/tolvera-cli-prune.service
              ${CMAKE_CURRENT_LIST_DIR}/tolvera-cli-prune.timer
        DESTINATION lib/systemd/user)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TOLVERA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${TOLVERA_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${TOLVERA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${TOLVERA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128)
  install(FILES ${PROJECT_SOURCE_DIR}/src/assets/art/icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TOLVERA_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/assets/art/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TOLVERA_APP_ID}.svg)

include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvera)
set(CPACK_PACKAGE_VENDOR "Tolvera")
set(CPACK_PACKAGE_CONTACT "Tolvera maintainers <maintainers@tolvera.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "webmaster tool: a site's index, back links and rankings")
# The extended description: Debian shows it in 80 columns, and a Chinese character
# takes two of them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tolvera站长工具 asks the public search engines and ranking services\n"
       "about a web site: indexed pages and back links on five engines, PageRank,\n"
       "Sogou rank, Alexa and ChinaRank, the home page's title and a thumbnail; a\n"
       "keyword's position in the first hundred results of Baidu and Google; and an\n"
       "audit of every friend link. tolvera-cli asks the same without a window.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Depends computed from the program's libraries
# The history's SQLite driver is a plugin Qt loads at run time: no library of the
# program names it, so dpkg-shlibdeps cannot find it. Nor can it see that every
# caption is Chinese: without a CJK font they show as boxes. Both lists end up in
# Depends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
