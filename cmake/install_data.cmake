# Where the installed program's data goes: the places a Debian desktop looks in.
set(KR471_APP_ID com.norvex.kr471)

install(FILES resources/SIN1KHZ.MP2 DESTINATION ${CMAKE_INSTALL_DATADIR}/kr471)
install(FILES resources/${KR471_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/${KR471_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The setting file's MIME type, so that file managers open .stf files with the program.
install(FILES resources/${KR471_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# The icon the MIME type names, so that file managers show a .stf as the program's file.
install(FILES resources/mime-icon/application-x-kr471-setting.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES resources/app-icon/kr471.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KR471_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES resources/app-icon/kr471-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${KR471_APP_ID}.png)
endforeach()

# Manual pages and the changelog are installed compressed, without a time stamp in the gzip
# header, so that the same sources give the same package.
find_program(KR471_GZIP gzip REQUIRED)
set(compressed)
foreach(doc docs/kr471.1 docs/kr471ctl.1 docs/changelog)
    get_filename_component(name ${doc} NAME)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${out}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${doc} ${out}
        COMMAND ${KR471_GZIP} -9nf ${out}
        DEPENDS ${doc} VERBATIM)
    list(APPEND compressed ${out}.gz)
endforeach()
add_custom_target(kr471_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/kr471.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/compressed/kr471ctl.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES resources/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME kr471)
install(FILES docs/copyright ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The user guide: its pages are copied into the build tree's share/doc/kr471/guide, one folder up
# from the programs as in the installed tree, so that F1 finds it from a build too. Its
# screenshots are made there from the real windows by scripts/guide-screenshots (a test).
set(KR471_GUIDE_DIR ${CMAKE_BINARY_DIR}/share/doc/kr471/guide)
set(guide_pages index.html guide.css)
set(guide_built)
foreach(page ${guide_pages})
    add_custom_command(OUTPUT ${KR471_GUIDE_DIR}/${page}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/docs/guide/${page}
                ${KR471_GUIDE_DIR}/${page}
        DEPENDS docs/guide/${page} VERBATIM)
    list(APPEND guide_built ${KR471_GUIDE_DIR}/${page})
endforeach()
add_custom_target(kr471_guide ALL DEPENDS ${guide_built})
install(DIRECTORY ${KR471_GUIDE_DIR} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Registered with doc-base, so that documentation browsers list it.
install(FILES resources/kr471-guide.doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base
    RENAME kr471-guide)
