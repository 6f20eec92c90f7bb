# Install rules. Included from the root CMakeLists.txt after every target is defined. Paths follow
# GNUInstallDirs, so --prefix and DESTDIR work as usual.

set(NORVANTA_APP_ID io.github.norvanta.Norvanta)
set(NORVANTA_RELEASE_DATE 2026-12-15)

install(TARGETS norvanta-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules opened on first use from <libexec>/norvanta beside the programs: the tag and
# Chinese-script readers, the script rule's Lua engine and the digests of the hash tags.
install(TARGETS norvanta-readers norvanta-script norvanta-digests LIBRARY DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/norvanta)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Language/ DESTINATION ${CMAKE_INSTALL_DATADIR}/norvanta/Language
        PATTERN ".*" EXCLUDE)

# The manual page (compressed, as man expects it in a package) and the shell completions of
# norvanta-cli, where man and the shells look. Made by the norvanta-cli-docs target, which every
# build runs; an install without them fails rather than leave them out.
install(FILES ${CMAKE_BINARY_DIR}/man/norvanta-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/completions/norvanta-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME norvanta-cli)
install(FILES ${CMAKE_BINARY_DIR}/completions/_norvanta-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${CMAKE_BINARY_DIR}/completions/norvanta-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

if(NORVANTA_GUI)
    install(TARGETS norvanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_BINARY_DIR}/man/norvanta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # The entry names no file types: Norvanta is reached from a file manager's actions and
    # never becomes the default application for anything.
    configure_file(${CMAKE_SOURCE_DIR}/data/desktop/${NORVANTA_APP_ID}.desktop.in
                   ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.desktop @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/data/metainfo/${NORVANTA_APP_ID}.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_BINARY_DIR}/data/${NORVANTA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/${NORVANTA_APP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The Debian package is built from debian/ (dpkg-buildpackage; scripts/make-deb.sh does that).
