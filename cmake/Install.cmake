# Installing Taskmere.
#
# The program looks for its user guide beside its own executable, and keeps
# its Projects folder there when that folder can be written (else in each
# user's own data folder), so the executable, the guide and the icon go into
# one program folder, <prefix>/lib/taskmere by default, with a link to it in
# <prefix>/bin. A desktop entry and the icon go where desktops look for
# them. The entry names the installed program by its absolute path, which is
# known only when the install runs, so `cmake --install build --prefix DIR`
# gives a working entry for any DIR.
#
# Included twice: by the top-level CMakeLists.txt to declare the rules, and
# by the install script itself to write the desktop entry.

if(TASKMERE_WRITE_DESKTOP_ENTRY)
    # The command on the PATH links to the program; relative to bin/ when
    # the program's folder is inside the prefix, so a staged tree moves whole.
    if(IS_ABSOLUTE "${TASKMERE_PROGRAM_DIR}")
        set(program_dir "${TASKMERE_PROGRAM_DIR}")
        set(link_target "${program_dir}/taskmere")
    else()
        set(program_dir "${CMAKE_INSTALL_PREFIX}/${TASKMERE_PROGRAM_DIR}")
        set(link_target "../${TASKMERE_PROGRAM_DIR}/taskmere")
    endif()
    set(exec_value "${program_dir}/taskmere")

    # Exec is a command line, which the template ends with %f, the project
    # file the desktop opens. "%" would start a field code; a path holding
    # blanks or other reserved characters is quoted, with \ " ` and $
    # escaped inside the quotes.
    string(REPLACE "%" "%%" exec_value "${exec_value}")
    if(exec_value MATCHES "[^A-Za-z0-9/._+%-]")
        string(REPLACE "\\" "\\\\" exec_value "${exec_value}")
        string(REPLACE "\"" "\\\"" exec_value "${exec_value}")
        string(REPLACE "`" "\\`" exec_value "${exec_value}")
        string(REPLACE "$" "\\$" exec_value "${exec_value}")
        set(exec_value "\"${exec_value}\"")
    endif()
    # The key's value is a desktop-entry string, where a backslash is doubled.
    string(REPLACE "\\" "\\\\" TASKMERE_EXEC "${exec_value}")
    set(TASKMERE_ICON "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps/taskmere.svg")

    set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/taskmere.desktop")
    message(STATUS "Installing: ${entry}")
    configure_file("${TASKMERE_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

    # The program still finds its folder through the link, as the system
    # reports the executable's own path.
    set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/taskmere")
    message(STATUS "Installing: ${link} -> ${link_target}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(CREATE_LINK "${link_target}" "${link}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
    return()
endif()

set(TASKMERE_INSTALL_PROGRAM_DIR "lib/taskmere" CACHE STRING
    "Folder, relative to the install prefix, for the program, its guide and icon; its Projects folder is made there when writable")

install(TARGETS taskmere RUNTIME DESTINATION ${TASKMERE_INSTALL_PROGRAM_DIR})
install(FILES ${TASKMERE_OUTPUT_DIR}/TaskmereGuide.html ${CMAKE_SOURCE_DIR}/src/resources/icons/taskmere.svg
        DESTINATION ${TASKMERE_INSTALL_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/src/resources/icons/taskmere.svg
        DESTINATION share/icons/hicolor/scalable/apps)
# The type of project files, with an icon of its own named after the type,
# so that file managers show them and open them with Taskmere.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/taskmere-mime.xml
        DESTINATION share/mime/packages RENAME taskmere.xml)
install(FILES ${CMAKE_SOURCE_DIR}/src/resources/icons/taskmere.svg
        DESTINATION share/icons/hicolor/scalable/mimetypes RENAME application-x-taskmere-project.svg)
install(CODE "
set(TASKMERE_WRITE_DESKTOP_ENTRY ON)
set(TASKMERE_PROGRAM_DIR [[${TASKMERE_INSTALL_PROGRAM_DIR}]])
set(TASKMERE_DESKTOP_TEMPLATE [[${CMAKE_SOURCE_DIR}/packaging/taskmere.desktop.in]])
include([[${CMAKE_CURRENT_LIST_FILE}]])
")
