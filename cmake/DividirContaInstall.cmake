# `cmake --install`: the package Pkg_Vok00110 and the header declaring its exports, the
# `dividirconta` program and the demo host, and a CMake package configuration, so a host
# project says find_package(DividirConta) and gets:
#   DividirConta::Pkg_Vok00110   the package (headers and library; hosts usually load it at
#                                run time with QLibrary from DividirConta_PACKAGE_FILE)
#   DividirConta::dividirconta   the command line
#   DividirConta_PACKAGE_FILE    the package's full path
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DIVIDIRCONTA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/DividirConta)
set(DIVIDIRCONTA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/DividirConta)

install(TARGETS Pkg_Vok00110 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS dividirconta dividirconta-demo-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The header keeps its include form: #include "package/Pkg_Vok00110.h".
install(FILES package/Pkg_Vok00110.h DESTINATION ${DIVIDIRCONTA_INSTALL_INCLUDEDIR}/package)
install(FILES shared/DividirContaExport.h DESTINATION ${DIVIDIRCONTA_INSTALL_INCLUDEDIR}/shared)

configure_package_config_file(cmake/DividirContaConfig.cmake.in
    ${CMAKE_BINARY_DIR}/install/DividirContaConfig.cmake
    INSTALL_DESTINATION ${DIVIDIRCONTA_INSTALL_CMAKEDIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR DIVIDIRCONTA_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/DividirContaConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_BINARY_DIR}/install/DividirContaConfig.cmake
    ${CMAKE_BINARY_DIR}/install/DividirContaConfigVersion.cmake
    DESTINATION ${DIVIDIRCONTA_INSTALL_CMAKEDIR})
