# The installed game, laid out as a Debian game, and `cpack -G DEB`, which makes
# pallerokamu_<version>_<arch>.deb of it: the launcher in games/, the game in lib/games/pallerokamu,
# the shipped high-score file in share/games/pallerokamu, the man page in section 6, the documents,
# a desktop entry and an icon of the creature drawn from its own block art.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/pallerokamu)
set(packaging_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_dir})

install(PROGRAMS play DESTINATION games RENAME pallerokamu)
install(TARGETS pallerokamu RUNTIME DESTINATION lib/games/pallerokamu)
install(FILES data/enkka.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/games/pallerokamu)
install(FILES README.md docs/QUIRKS.md packaging/copyright DESTINATION ${doc_dir})
install(FILES packaging/pallerokamu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Debian wants the man page and the change log compressed, without a time stamp in the gzip header.
find_program(PALLEROKAMU_GZIP gzip REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(man_page ${packaging_dir}/pallerokamu.6.gz)
set(change_log ${packaging_dir}/changelog.gz)
set(icon ${packaging_dir}/pallerokamu.svg)
set(icon_frame scenes/stages_4_6.hpp stage_5_frame_1)  # the creature at 201 to 300 kg
add_custom_command(OUTPUT ${man_page}
                   COMMAND ${PALLEROKAMU_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/pallerokamu.6 > ${man_page}
                   DEPENDS docs/pallerokamu.6)
add_custom_command(OUTPUT ${change_log}
                   COMMAND ${PALLEROKAMU_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${change_log}
                   DEPENDS packaging/changelog)
add_custom_command(OUTPUT ${icon}
                   COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/creature_icon.py ${icon_frame} ${icon}
                   WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                   DEPENDS scripts/creature_icon.py scenes/stages_4_6.hpp)
set(package_files ${man_page} ${change_log} ${icon})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${change_log} DESTINATION ${doc_dir})
install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# PNG sizes for the menus that want them, where librsvg's converter is at hand.
find_program(PALLEROKAMU_RSVG_CONVERT rsvg-convert)
if(PALLEROKAMU_RSVG_CONVERT)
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

set(CPACK_PACKAGE_NAME pallerokamu)
set(CPACK_PACKAGE_VENDOR "pallerokamu developers")
set(CPACK_PACKAGE_CONTACT "pallerokamu developers <maintainers@users.noreply.c-seed-e675cff4.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual-pet game in Finnish for the PC colour text console")
set(CPACK_PACKAGE_DESCRIPTION
    "Pallerokamu is a virtual-pet game for the PC colour text console, all its\n\
texts in Finnish, played in a Unix terminal: CP437 block art in the PC\n\
colours, speaker tones and exact pauses. Feed the creature from a menu of\n\
five meals; mind its thirst and its diet; a heavy one earns a line in the\n\
high-score list.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pallerokamu)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ncurses-term")  # the direct-colour entries, such as xterm-direct
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
