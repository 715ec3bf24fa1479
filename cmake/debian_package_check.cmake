# Read by cpack. The program looks for its data under the prefix it was built with, so a package
# that installs into /usr is made only from a build configured for /usr.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_KR471_BUILT_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
    message(FATAL_ERROR "This build looks for its data under ${CPACK_KR471_BUILT_PREFIX}, the "
        "package installs into ${CPACK_PACKAGING_INSTALL_PREFIX}: configure the build with "
        "-DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
