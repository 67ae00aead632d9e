# `make deb`: a Debian package of the program, its menu entry, its icon and the type of its saved reports.
include(GNUInstallDirs)
# The package needs the program and its icon, not the tests and benchmarks `all` builds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS quillmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/quillmark.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/quillmark.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/quillmark-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quillmark.xml)

# Menus that take no SVG get the icon drawn at 256 pixels, when librsvg's converter is at hand.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
    set(icon_png ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillmark.png)
    add_custom_command(OUTPUT ${icon_png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
                       COMMAND ${RSVG_CONVERT} -w 256 -h 256 -o ${icon_png} ${CMAKE_SOURCE_DIR}/packaging/quillmark.svg
                       DEPENDS packaging/quillmark.svg)
    add_custom_target(quillmark_icon ALL DEPENDS ${icon_png})
    install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillmark)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Optical mark card scoring, statistics and reports for schools")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmark scores the answer cards an optical mark reader wrote against the answer key, ranks the "
    "candidates, analyses the classes and the paper, prints the reports and writes Excel workbooks, in "
    "its window or from the command line.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmark)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillmark developers <quillmark@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program links, found by dpkg-shlibdeps (dpkg-dev); below what it cannot see: the
# SQLite driver Qt loads by name, the SQLite that knows UPDATE … FROM (3.33), and the fonts that stand in
# for the reports' Windows fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libsqlite3-0 (>= 3.33.0), fonts-arphic-uming, fonts-arphic-ukai")
# The standard dialogs in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)

# The package is built by the `deb` target; `make deb` runs it.
set(packaged quillmark)
if(RSVG_CONVERT)
    list(APPEND packaged quillmark_icon)
endif()
add_custom_target(deb
                  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                  DEPENDS ${packaged}
                  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                  COMMENT "Building the Debian package"
                  USES_TERMINAL)
