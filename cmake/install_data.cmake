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
