# The hardening flags Debian packages are built with (fortified functions, stack protector,
# read-only relocations bound at start), asked of dpkg-buildflags as a Debian package build does.
# Optimisation and debug flags stay the build type's. Sanitizer builds keep their own flags:
# fortification needs optimisation, and the sanitizers check more than it does.
if(NOT KR471_SANITIZE)
    find_program(KR471_DPKG_BUILDFLAGS dpkg-buildflags)
    if(KR471_DPKG_BUILDFLAGS)
        set(kr471_hardening_env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "DEB_CPPFLAGS_MAINT_STRIP=" "DEB_CXXFLAGS_MAINT_STRIP=-O2 -g")
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env ${kr471_hardening_env}
                    ${KR471_DPKG_BUILDFLAGS} --get ${kind}
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE kr471_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
            separate_arguments(kr471_${kind} UNIX_COMMAND "${kr471_${kind}}")
        endforeach()
    else()
        # Where dpkg is missing, the same flags as Debian 12 gives them.
        set(kr471_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
        set(kr471_CXXFLAGS -fstack-protector-strong -fstack-clash-protection -fcf-protection
            -Wformat -Werror=format-security)
        set(kr471_LDFLAGS -Wl,-z,relro -Wl,-z,now)
    endif()
    # Level 3 also checks the buffers whose size is known only at run time (GCC 12 and glibc
    # 2.34 have it; Debian asks for it from its next release on): at level 2 no call of these
    # programs has a size the compiler knows, so none would be checked. Fortification needs
    # optimisation; a Debug build goes without it.
    list(TRANSFORM kr471_CPPFLAGS REPLACE "^-D_FORTIFY_SOURCE=.*" "-D_FORTIFY_SOURCE=3")
    list(TRANSFORM kr471_CPPFLAGS REPLACE "^(-D_FORTIFY_SOURCE=.*)" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
    add_compile_options(${kr471_CPPFLAGS} ${kr471_CXXFLAGS})
    add_link_options(${kr471_LDFLAGS})
endif()
