# add_dc_test(NAME <name> SOURCES <files...> DEPENDS <targets...> [GUI])
# Builds one GoogleTest executable and registers its cases with CTest.
# GUI tests get a QApplication in place of the QCoreApplication and run on the offscreen
# platform, so they need no display.
include(GoogleTest)

function(add_dc_test)
    cmake_parse_arguments(T "GUI" "NAME" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_GUI)
        set(main dc_gui_test_support)
    else()
        set(main dc_test_support)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_DEPENDS} ${main} GTest::gtest GTest::gmock)
    set(env "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
