# The installed game, laid out as a Debian game (the Debian package, debian/, installs it with these
# rules): the launcher in games/, the game in lib/games/pallerokamu
# (made setgid games by the package's postinst), the shipped high-score file in
# share/games/pallerokamu (the machine's list in /var/games/pallerokamu is seeded from it), the man page in section 6, the documents,
# a desktop entry, icons of the creature drawn from its own block art and the AppStream metainfo
# that software centres list the game from; and the list server of a site, where it is built.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/pallerokamu)
set(packaging_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(app_id example.c_seed_e675cff4.pallerokamu)
file(MAKE_DIRECTORY ${packaging_dir})

# The icons are drawn by a script and converted by librsvg. Only an install or a package needs
# them, so a machine without the two still builds and plays the game; an install there stops
# before it copies anything.
find_package(Python3 QUIET COMPONENTS Interpreter)
find_program(PALLEROKAMU_RSVG_CONVERT rsvg-convert)
if(NOT Python3_Interpreter_FOUND OR NOT PALLEROKAMU_RSVG_CONVERT)
  install(CODE "message(FATAL_ERROR \"pallerokamu: the icons are drawn by python3 and converted by \
rsvg-convert, and this build found no \
$<IF:$<BOOL:${Python3_Interpreter_FOUND}>,rsvg-convert,python3>: install the Debian packages \
python3 and librsvg2-bin, then configure ${PROJECT_BINARY_DIR} again.\")")
endif()

install(PROGRAMS play DESTINATION games RENAME pallerokamu)
install(TARGETS pallerokamu RUNTIME DESTINATION lib/games/pallerokamu)
install(PROGRAMS packaging/seed-list DESTINATION lib/games/pallerokamu)
install(FILES data/enkka.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/games/pallerokamu)
install(FILES README.md docs/QUIRKS.md docs/RECORDS.md debian/copyright DESTINATION ${doc_dir})
install(FILES packaging/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The desktop entry starts the launcher where this install puts it, known only at install time
# (cmake --install --prefix, or the package's /usr).
install(CODE "set(desktop_entry_template \"${PROJECT_SOURCE_DIR}/packaging/pallerokamu.desktop.in\")
set(desktop_entry \"${packaging_dir}/pallerokamu.desktop\")")
install(SCRIPT packaging/desktop_entry.cmake)
install(FILES ${packaging_dir}/pallerokamu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Debian wants the man page compressed, without a time stamp in the gzip header. (The change log is
# the package's own: debian/changelog, which dh_installchangelogs installs.)
find_program(PALLEROKAMU_GZIP gzip REQUIRED)
set(man_page ${packaging_dir}/pallerokamu.6.gz)
add_custom_command(OUTPUT ${man_page}
                   COMMAND ${PALLEROKAMU_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/pallerokamu.6 > ${man_page}
                   DEPENDS docs/pallerokamu.6)
set(package_files ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The list server of a site beside the game's launcher, its man page (section 1, compressed as the
# game's) and its systemd unit, which starts it from there. The Debian package ships the unit through
# dh_installsystemd (debian/pallerokamu-list-server.service), which puts it where the release keeps
# units; an install without a package puts it where systemd reads an administrator's own units
# under the prefix.
if(PALLEROKAMU_LIST_SERVER)
  set(PALLEROKAMU_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
      "Where the list server's systemd unit is installed (relative: under the prefix)")
  install(TARGETS pallerokamu-list-server RUNTIME DESTINATION games)
  set(server_man_page ${packaging_dir}/pallerokamu-list-server.1.gz)
  add_custom_command(OUTPUT ${server_man_page}
                     COMMAND ${PALLEROKAMU_GZIP} -9nc ${PROJECT_SOURCE_DIR}/list_server/pallerokamu-list-server.1
                             > ${server_man_page}
                     DEPENDS list_server/pallerokamu-list-server.1)
  list(APPEND package_files ${server_man_page})
  install(FILES ${server_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES list_server/pallerokamu-list-server.service DESTINATION ${PALLEROKAMU_SYSTEMD_UNIT_DIR})
endif()

# The scalable icon and PNG sizes for the menus that want them.
if(Python3_Interpreter_FOUND AND PALLEROKAMU_RSVG_CONVERT)
  set(icon ${packaging_dir}/pallerokamu.svg)
  set(icon_frame scenes/stages_4_6.hpp stage_5_frame_1)  # the creature at 201 to 300 kg
  add_custom_command(OUTPUT ${icon}
                     COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/creature_icon.py
                             ${PROJECT_BINARY_DIR}/pc_tables.json ${icon_frame} ${icon}
                     WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                     DEPENDS scripts/creature_icon.py scenes/stages_4_6.hpp ${PROJECT_BINARY_DIR}/pc_tables.json)
  list(APPEND package_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    set(png ${packaging_dir}/${size}x${size}/pallerokamu.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_dir}/${size}x${size}
                       COMMAND ${PALLEROKAMU_RSVG_CONVERT} -w ${size} -h ${size} ${icon} -o ${png}
                       DEPENDS ${icon})
    list(APPEND package_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
add_custom_target(package_files ALL DEPENDS ${package_files})
