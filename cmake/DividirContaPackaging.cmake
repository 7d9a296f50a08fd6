# `make package`: the Debian package dividirconta_<version>_amd64.deb, made by CPack from what
# `cmake --install` puts under /usr (the library, its headers and CMake configuration, both
# programs, the demo database scripts). Its dependencies: the shared libraries the programs and
# the library link (found by dpkg-shlibdeps), plus what they load at run time and no linker
# sees: Qt's SQL driver plugins (SQLite, PostgreSQL, ODBC), the window platform plugins and
# the fonts the windows draw with.

# One version for the package, the CMake configuration, the installed version header and
# `dividirconta --version` (host/CMakeLists.txt hands it PROJECT_VERSION too).
set(DIVIDIRCONTA_VERSION "${PROJECT_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/DividirContaVersion.h.in
    ${CMAKE_BINARY_DIR}/generated/DividirContaVersion.h @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/DividirContaVersion.h
    DESTINATION ${DIVIDIRCONTA_INSTALL_INCLUDEDIR})

# The demo restaurant's schema for each engine and its data, for loading on a server by hand;
# `dividirconta demo-db` carries its own copy.
install(FILES db/demo.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/dividirconta/db)
foreach(dialect mssql postgresql sqlite)
    install(FILES db/${dialect}/schema.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dividirconta/db/${dialect})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dividirconta)
set(CPACK_PACKAGE_VERSION "${DIVIDIRCONTA_VERSION}")
set(CPACK_PACKAGE_VENDOR "Dividir Conta")
set(CPACK_PACKAGE_CONTACT "Dividir Conta <dividirconta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Dividir Conta: split a restaurant comanda among seats or into other comandas")
set(CPACK_PACKAGE_DESCRIPTION
    "The loadable package Pkg_Vok00110 a till loads to split the items of a comanda, its\n\
headers and CMake configuration, the dividirconta command line and the demo host.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time: the databases' driver plugins, the window platform plugins, the fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, qt6-qpa-plugins, fonts-dejavu-core")
# SQL Server through ODBC needs the FreeTDS driver; the condensed face draws the narrow buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc, fonts-dejavu-extra")
# A till needs no debugging information: a quarter of the size.
set(CPACK_STRIP_FILES ON)
include(CPack)
