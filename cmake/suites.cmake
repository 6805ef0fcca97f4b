# The test suites' GoogleTest, and the one way a suite is registered.
find_package(GTest REQUIRED)
include(GoogleTest)

# The Debian 13 root that scripts/debian13-root.sh makes, where suites run the
# program with today's dialog tools; the script alone says where it is.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian13-root.sh --path
                OUTPUT_VARIABLE kestrabin_debian13_root OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KESTRABIN_DEBIAN13_ROOT "${kestrabin_debian13_root}" CACHE PATH
    "The Debian 13 root the suites run today's dialog tools in")

# kestrabin_suite(name [library...] [LABELS label...] [PROPERTIES name value...]
#                 [PER_WINDOWS_BUILD])
# A GoogleTest suite built from name.cc in the calling folder, with the
# suites' support and `library...`, told where the program is. Each of its
# cases is a CTest test with LABELS and PROPERTIES. With PER_WINDOWS_BUILD
# the suite is instead one test a Windows build (NAME.win32, NAME.win64,
# labelled wine, windows and the build), whose cases share one Wine prefix;
# the 32-bit one is disabled where kestrabin_wine_left_out says why.
function(kestrabin_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PER_WINDOWS_BUILD" "" "LABELS;PROPERTIES")
  add_executable(${name} ${name}.cc)
  target_link_libraries(${name} PRIVATE kestrabin_test_support GTest::gtest_main
                        ${arg_UNPARSED_ARGUMENTS})
  target_compile_definitions(${name} PRIVATE KESTRABIN_BINARY="$<TARGET_FILE:kestrabin>")
  add_dependencies(${name} kestrabin)
  if(NOT arg_PER_WINDOWS_BUILD)
    set(properties ${arg_PROPERTIES})
    if(arg_LABELS)
      list(APPEND properties LABELS "${arg_LABELS}")
    endif()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                         DISCOVERY_TIMEOUT 30 PROPERTIES ${properties})
    return()
  endif()
  foreach(build ${KESTRABIN_WINDOWS_BUILDS})
    add_test(NAME ${name}.${build} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.${build} PROPERTIES TIMEOUT 900 LABELS "wine;windows;${build}"
                         ENVIRONMENT KESTRABIN_WINDOWS_BUILD=${build}
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endforeach()
  if(DEFINED kestrabin_wine_left_out)
    set_tests_properties(${name}.win32 PROPERTIES DISABLED TRUE)
  endif()
endfunction()
