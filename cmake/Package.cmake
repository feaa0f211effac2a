# The Debian package, taskmere_<version>_<arch>.deb, made by CPack from the
# install rules; ./scripts/package.sh configures a build for it and runs CPack.
#
# The package installs under /usr, where no user can write beside the
# program, so every user gets a projects folder of their own. Its documents
# (copyright, changelog, manual page) are installed by every install, so a
# program folder made with `cmake --install` carries them too.

find_program(TASKMERE_GZIP gzip)
if(TASKMERE_GZIP)
    # Compressed as Debian wants them: best ratio, no name or time stamp inside.
    set(compressed_docs)
    foreach(doc changelog taskmere.1)
        set(compressed ${CMAKE_BINARY_DIR}/packaging/${doc}.gz)
        add_custom_command(OUTPUT ${compressed}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
            COMMAND ${TASKMERE_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/${doc} > ${compressed}
            DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${doc}
            VERBATIM)
        list(APPEND compressed_docs ${compressed})
    endforeach()
    add_custom_target(taskmere-docs ALL DEPENDS ${compressed_docs})
    install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
            DESTINATION share/doc/taskmere)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/taskmere.1.gz DESTINATION share/man/man1)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/taskmere.metainfo.xml DESTINATION share/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taskmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Taskmere maintainers <maintainers@users.noreply.c-seed-24830731.example>")
# The desktop entry names the program by the prefix it is installed under,
# so the files are staged through DESTDIR with the real prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the SVG icon engine as a plugin, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
# F1 shows the guide through the desktop's opener, and says so when it is missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "keep a to-do list for each of your projects
Taskmere keeps one simple to-do list per project. Give a project a name,
start it with an empty list or with ten suggested tasks, and tick the tasks
off as you go: a progress line and bar show how much of the project is done.
Tasks can be added, edited, removed and printed.

Each project is one XML file, kept in the user's own
~/.local/share/Taskmere/Projects folder.")
include(CPack)
