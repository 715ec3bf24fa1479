# The Debian package, made from the build folder with `cpack -G DEB`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kr471)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR NORVEX)
set(CPACK_PACKAGE_CONTACT "NORVEX KR-471 setting software team <kr471@norvex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setting software of the KR-471 announcement unit")
# The long description: CPack indents it and marks the empty lines as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION
    "The KR-471 announcement unit plays recorded announcements (sentences,
MP2 files) from a memory card. This program prepares such a card on the
PC: a project with the card's 128 or 512 sentence slots and 64 programs
of up to 128 steps each, saved as a setting file; it writes, formats and
reads back cards and prints the settings on A4 paper.

The command-line companion kr471ctl does the same for scripts, with the
same code the application uses: check, resave, card-file and show read
and write setting files; drives lists the volumes that can hold a card;
write-card writes one card or several at once, verify-card compares a
card with a project, format formats a card and image makes a card image
without mounting; print prints the settings into a PDF file; convert
makes sentence files from recordings and mp2-check says whether the unit
plays a file.")
# Printing draws in DejaVu Sans Condensed; a card image is made with mkfs.fat and mtools. The
# disk service formats a card without root; Qt's own dialogs speak the user's language with Qt's
# translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra, dosfstools, mtools")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udisks2, qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://norvex.com/kr471/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folder and control file modes as Debian has them, whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian_package_check.cmake)
set(CPACK_KR471_BUILT_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
