# Runs at install time, so the desktop entry names the program under the prefix actually
# installed to (cmake --install --prefix ~/.local works too). Expects TESSAREL_DESKTOP_IN and
# TESSAREL_BINDIR.
set(TESSAREL_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/${TESSAREL_BINDIR}/tessarel")
set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
configure_file("${TESSAREL_DESKTOP_IN}" "${dest}/tessarel.desktop" @ONLY)
message(STATUS "Installing: ${dest}/tessarel.desktop")

# Refresh the desktop's caches when installing for real (not into a staging DESTDIR).
if("$ENV{DESTDIR}" STREQUAL "")
    set(share "${CMAKE_INSTALL_PREFIX}/share")
    find_program(UPDATE_MIME update-mime-database)
    find_program(UPDATE_DESKTOP update-desktop-database)
    find_program(UPDATE_ICONS gtk-update-icon-cache)
    if(UPDATE_MIME)
        execute_process(COMMAND "${UPDATE_MIME}" "${share}/mime" RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(UPDATE_DESKTOP)
        execute_process(COMMAND "${UPDATE_DESKTOP}" "${share}/applications" RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(UPDATE_ICONS AND EXISTS "${share}/icons/hicolor/index.theme")
        execute_process(COMMAND "${UPDATE_ICONS}" -q -t "${share}/icons/hicolor" RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
    endif()
endif()
