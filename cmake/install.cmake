# Install rules and the Debian package (cpack -G DEB). Included from the root CMakeLists.txt after
# every target is defined. Paths follow GNUInstallDirs, so --prefix and DESTDIR work as usual.

set(NORVANTA_APP_ID org.example.norvanta.Norvanta)
set(NORVANTA_RELEASE_DATE 2026-12-15)

install(TARGETS norvanta-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tag and Chinese-script readers, loaded on first use from <libexec>/norvanta beside the programs.
install(TARGETS norvanta-readers LIBRARY DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/norvanta)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Language/ DESTINATION ${CMAKE_INSTALL_DATADIR}/norvanta/Language
        PATTERN ".*" EXCLUDE)

# The manual page and shell completions of norvanta-cli, where man and the shells look. They are
# generated at build time; a build that has not made them installs without them.
if(NOT DEFINED NORVANTA_CLI_MAN_PAGE)
    set(NORVANTA_CLI_MAN_PAGE ${CMAKE_BINARY_DIR}/man/norvanta-cli.1)
endif()
if(NOT DEFINED NORVANTA_CLI_COMPLETIONS)
    set(NORVANTA_CLI_COMPLETIONS ${CMAKE_BINARY_DIR}/completions)
endif()
install(FILES ${NORVANTA_CLI_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
install(FILES ${NORVANTA_CLI_COMPLETIONS}/norvanta-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME norvanta-cli OPTIONAL)
install(FILES ${NORVANTA_CLI_COMPLETIONS}/_norvanta-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions OPTIONAL)
install(FILES ${NORVANTA_CLI_COMPLETIONS}/norvanta-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        OPTIONAL)

if(NORVANTA_GUI)
    install(TARGETS norvanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    # "Open with" lists an application only for the types it names (wildcards and the catch-all
    # application/octet-stream do not reach text/plain or image/jpeg), so the entry names every
    # file type the shared MIME database knows, and folders.
    set(NORVANTA_MIME_TYPES "")
    if(EXISTS /usr/share/mime/types)
        file(STRINGS /usr/share/mime/types known_types REGEX "^(application|audio|font|image|model|text|video)/")
        list(JOIN known_types ";" NORVANTA_MIME_TYPES)
    else()
        set(NORVANTA_MIME_TYPES "application/octet-stream;text/plain;image/jpeg;image/png;application/pdf;audio/mpeg;video/mp4")
    endif()
    string(APPEND NORVANTA_MIME_TYPES ";inode/directory;")
    configure_file(${CMAKE_SOURCE_DIR}/data/desktop/${NORVANTA_APP_ID}.desktop.in
                   ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.desktop @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/data/metainfo/${NORVANTA_APP_ID}.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/${NORVANTA_APP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# ---- Debian package ----
# The package holds the programs only: cpack (like "make install") does not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Norvanta authors")
set(CPACK_PACKAGE_CONTACT "The Norvanta authors <norvanta@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch file renamer with rules and a live preview")
set(CPACK_PACKAGE_DESCRIPTION "Norvanta renames files and folders in batches: letter case, plain
and regular-expression replacements, insertions, deletions, serial numbers, templates
with dates and picture data, Chinese script conversions and pinyin, with a live
preview and undo. norvanta-cli offers the same rules to scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://norvanta.example.org)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: the picture tool, the conversion tables OpenCC reads at run time,
# Qt's SVG plug-ins for the program icon, and Qt's translations for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "jhead, libopencc-data")
if(NORVANTA_GUI)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6svg6")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()
include(CPack)
