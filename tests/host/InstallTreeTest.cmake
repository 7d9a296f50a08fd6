# Installs the build tree into a fresh prefix, then configures, builds and runs a small host
# project that finds it with find_package(DividirConta).
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DHOST_SOURCE=... -DGENERATOR=... -P InstallTreeTest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}")
    endif()
    set(step_output "${out}" PARENT_SCOPE)
endfunction()

step(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(file
        bin/dividirconta
        bin/dividirconta-demo-host
        include/DividirConta/package/Pkg_Vok00110.h
        include/DividirConta/shared/DividirContaExport.h)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(GLOB_RECURSE package_files "${prefix}/*/Pkg_Vok00110.so")
file(GLOB_RECURSE config_files "${prefix}/*/DividirContaConfig.cmake")
if(NOT package_files OR NOT config_files)
    message(FATAL_ERROR "the package or its CMake configuration is not installed")
endif()

# The host is built as the tree was: with the same compiler and, in a sanitized tree, the same
# sanitizer flags (an uninstrumented program cannot load the instrumented package).
load_cache("${BUILD_DIR}" READ_WITH_PREFIX tree_ CMAKE_CXX_COMPILER DC_SANITIZE
    DC_SANITIZE_COMPILE_FLAGS DC_SANITIZE_LINK_FLAGS)
set(host_flags -DCMAKE_CXX_COMPILER=${tree_CMAKE_CXX_COMPILER})
if(tree_DC_SANITIZE)
    list(APPEND host_flags "-DCMAKE_CXX_FLAGS=${tree_DC_SANITIZE_COMPILE_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${tree_DC_SANITIZE_LINK_FLAGS}")
endif()
step(${CMAKE_COMMAND} -S "${HOST_SOURCE}" -B "${WORK_DIR}/host" -G "${GENERATOR}"
     -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${host_flags})
step(${CMAKE_COMMAND} --build "${WORK_DIR}/host")
# The host links the package and nothing else of ours.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${WORK_DIR}/host/installed_host"
    RESOLVED_DEPENDENCIES_VAR needed DIRECTORIES "${prefix}/lib")
foreach(library IN LISTS needed)
    if(library MATCHES "^${prefix}/" AND NOT library MATCHES "/Pkg_Vok00110\\.so$")
        message(FATAL_ERROR "the installed host links ${library}")
    endif()
endforeach()
step(${CMAKE_COMMAND} -E env --unset=DIVIDIRCONTA_PACKAGE "${prefix}/bin/dividirconta" demo-db
     "${WORK_DIR}/demo.db")
# getItProdVend, then DividirConta, through the package alone.
set(ENV{DIVIDIRCONTA_CONEXAO} "Provider=SQLite;Data Source=${WORK_DIR}/demo.db")
step(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${WORK_DIR}/host/installed_host")
unset(ENV{DIVIDIRCONTA_CONEXAO})
if(NOT step_output MATCHES "(^|\n)ok\n")
    message(FATAL_ERROR "the installed host said: ${step_output}")
endif()

# The installed program finds the installed package on its own (the library folder beside
# bin/): with no display, `show` gets past the package and stops at the missing display.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DIVIDIRCONTA_PACKAGE --unset=DISPLAY
        --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
        "${prefix}/bin/dividirconta" show --db "${WORK_DIR}/demo.db" 0001 0000000001 0000000101
        --mode 2
    RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 1 OR NOT err MATCHES "tela")
    message(FATAL_ERROR "the installed dividirconta show said (${code}): ${err}")
endif()
message(STATUS "installed into ${prefix}; the host built against it runs")
