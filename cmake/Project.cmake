# Shared build settings and helpers for every folder of the project.

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wno-unknown-pragmas>)
# windres reads the .rc files as UTF-8 only when told so.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# The build output is laid out as an installed suite:
#   suite/                 host program, UI kit, common services, localisation, both engines
#   suite/Brambix/         the page module (its folder's parent is the suite folder)
#   suite/lang/chs/        the localised resource module; suite/lang/config/ its configuration
#   suite/lang/enu/        the English one in res/, with its own configuration in config/
#   unlatcher/             Unlatcher.exe with its MINI folder
set(SUITE_DIR       ${CMAKE_BINARY_DIR}/suite)
set(MODULE_DIR      ${SUITE_DIR}/Brambix)
set(LANG_DIR        ${SUITE_DIR}/lang/chs)
set(CONFIG_DIR      ${SUITE_DIR}/lang/config)
set(LANG_ENU_DIR    ${SUITE_DIR}/lang/enu/res)
set(CONFIG_ENU_DIR  ${SUITE_DIR}/lang/enu/config)
set(UNLATCHER_DIR   ${CMAKE_BINARY_DIR}/unlatcher)
set(TEST_BIN_DIR    ${CMAKE_BINARY_DIR}/tests/bin)

# A Unix path as the Windows program sees it through Wine's Z: drive.
function(to_wine_path out path)
  string(REPLACE "/" "\\" win "${path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

# Puts a target's DLL or EXE into one folder of the suite layout, without mingw's "lib" prefix.
function(place_binary target dir)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()

# GoogleTest from Debian's sources, built with the cross compiler.
if(NOT TARGET gtest)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

to_wine_path(SUITE_DIR_WIN ${SUITE_DIR})
to_wine_path(SOURCE_DIR_WIN ${CMAKE_SOURCE_DIR})
to_wine_path(BINARY_DIR_WIN ${CMAKE_BINARY_DIR})
to_wine_path(UNLATCHER_DIR_WIN ${UNLATCHER_DIR})

# brambix_test(name SOURCES ... [LIBS ...] [WOW64] [EXCLUSIVE] [OWN_MAIN] [TIMEOUT s])
#   One test program = one ctest entry, run through Wine. WOW64 runs it in the 64-bit prefix;
#   EXCLUSIVE keeps it from running beside other EXCLUSIVE tests (focus, clipboard, input, shell);
#   OWN_MAIN: the program brings its own main() instead of GoogleTest's.
function(brambix_test name)
  cmake_parse_arguments(T "WOW64;EXCLUSIVE;OWN_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main gtest)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # The paths become C string literals, in which each backslash has to be doubled.
  foreach(dir SUITE SOURCE BINARY UNLATCHER)
    string(REPLACE "\\" "\\\\" ${dir}_DIR_C "${${dir}_DIR_WIN}")
  endforeach()
  target_compile_definitions(${name} PRIVATE
    "TEST_SUITE_DIR=L\"${SUITE_DIR_C}\""
    "TEST_SOURCE_DIR=L\"${SOURCE_DIR_C}\""
    "TEST_BINARY_DIR=L\"${BINARY_DIR_C}\""
    "TEST_UNLATCHER_DIR=L\"${UNLATCHER_DIR_C}\"")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TEST_BIN_DIR})
  set(runner ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
  if(T_WOW64)
    set(cmd ${runner} --wow64 $<TARGET_FILE:${name}>)
  else()
    set(cmd ${runner} $<TARGET_FILE:${name}>)
  endif()
  add_test(NAME ${name} COMMAND ${cmd} WORKING_DIRECTORY ${TEST_BIN_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 900)
  endif()
  # The runner's own bound comes after ctest's, so that a long program is ended by ctest's limit,
  # with its name in the report, and not cut short by the runner's default.
  math(EXPR run_timeout "${T_TIMEOUT} + 60")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "BRAMBIX_RUN_TIMEOUT=${run_timeout}")
  if(T_EXCLUSIVE)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
  endif()
  add_dependencies(${name} suite_layout suite_manifest)
endfunction()

# Every test depends on the whole suite layout being built; folders add their binaries to it.
if(NOT TARGET suite_layout)
  add_custom_target(suite_layout)
endif()

# The suite's integrity manifest (modules.sha256 beside the host program), written once every suite
# binary is built.
if(NOT TARGET suite_manifest)
  add_custom_target(suite_manifest
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/write-manifest.sh ${SUITE_DIR}
    COMMENT "Writing the suite's module manifest" VERBATIM)
  add_dependencies(suite_manifest suite_layout)
endif()
