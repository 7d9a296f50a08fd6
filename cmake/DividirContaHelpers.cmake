# add_dc_test(NAME <name> SOURCES <files...> DEPENDS <targets...> [GUI]
#             [BACKENDS sqlite|postgresql...] [POSTGRES_FILTER <gtest filter>])
# Builds one GoogleTest executable and registers its cases with CTest.
# GUI tests get a QApplication in place of the QCoreApplication and run on the offscreen
# platform, so they need no display.
# BACKENDS (sqlite when not given) lists the engines the cases run on: with postgresql they are
# registered once more as "postgresql.<Suite>.<Case>" (only those POSTGRES_FILTER selects, when
# given), with DC_TEST_BACKEND=postgresql, on the tests' own server (the postgresql fixture of
# tests/CMakeLists.txt); no GUI test is. Without PostgreSQL on the machine that registration is
# left out.
include(GoogleTest)

function(add_dc_test)
    cmake_parse_arguments(T "GUI" "NAME;POSTGRES_FILTER" "SOURCES;DEPENDS;BACKENDS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_GUI)
        set(main dc_gui_test_support)
    else()
        set(main dc_test_support)
    endif()
    if(NOT T_BACKENDS)
        set(T_BACKENDS sqlite)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_DEPENDS} ${main} GTest::gtest GTest::gmock)
    set(env "QT_QPA_PLATFORM=offscreen")
    if(sqlite IN_LIST T_BACKENDS)
        gtest_discover_tests(${T_NAME}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    endif()
    if(postgresql IN_LIST T_BACKENDS AND DC_POSTGRES_TESTS)
        set(filter)
        if(T_POSTGRES_FILTER)
            set(filter TEST_FILTER ${T_POSTGRES_FILTER})
        endif()
        # One variable per property: a list inside a property does not survive the discovery.
        gtest_discover_tests(${T_NAME} ${filter}
            TEST_PREFIX "postgresql."
            TEST_LIST ${T_NAME}_POSTGRES_TESTS
            DISCOVERY_MODE PRE_TEST
            PROPERTIES
                ENVIRONMENT "DC_TEST_POSTGRES_FILE=${DC_POSTGRES_STATE}/connection"
                ENVIRONMENT_MODIFICATION "DC_TEST_BACKEND=set:postgresql"
                FIXTURES_REQUIRED postgresql TIMEOUT 300)
    endif()
endfunction()

# Every library, right after add_library: dc_expose_include_root(<target> <its folder>).
# The target hands on a root of its own under the build tree holding one link, <folder> ->
# the source folder, so "#include "<folder>/X.h"" compiles only where the target is linked:
# an include against the dependency direction fails to build.
function(dc_expose_include_root target folder)
    set(root "${CMAKE_BINARY_DIR}/include/${target}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()

# dc_allow_only_links(<target> <allowed>...): fails configuration when <target> links anything
# else. Checked once every folder has been read, so a link added anywhere later counts too.
function(dc_allow_only_links target)
    # A deferred call reads its arguments when it runs, so the values are written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\"
        CALL _dc_check_links ${target} ${ARGN})")
endfunction()

function(_dc_check_links target)
    set(allowed ${ARGN})
    get_target_property(type ${target} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(own ${target} LINK_LIBRARIES)
        if(own)
            list(APPEND links ${own})
        endif()
    endif()
    get_target_property(handed_on ${target} INTERFACE_LINK_LIBRARIES)
    if(handed_on)
        list(APPEND links ${handed_on})
    endif()
    foreach(link IN LISTS links)
        # A static library hands its private links on as $<LINK_ONLY:...>.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(NOT link IN_LIST allowed)
            message(FATAL_ERROR
                "${target} links ${link}; it may link only: ${allowed}")
        endif()
    endforeach()
endfunction()
