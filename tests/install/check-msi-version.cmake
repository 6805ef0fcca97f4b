# The installer's version of a program version (cmake/msi_version.cmake),
# case by case: the ends of the range, a month's last minute, versions that
# have none; and that it orders as the versions do.
#   cmake -P check-msi-version.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/msi_version.cmake)

set(failures 0)
# version, the installer's version ("" when there is none)
set(cases
  20000101.0000 0.1.0
  20110919.2000 11.9.27120
  20110930.2359 11.9.43199
  20111001.0000 11.10.0
  20110831.2359 11.8.44639
  20120229.1205 12.2.41045
  21271231.2359 127.12.44639
  19991231.2359 ""
  21280101.0000 ""
  20111301.0000 ""
  20110001.0000 ""
  20110900.1200 ""
  20110932.1200 ""
  20110919.2400 ""
  20110919.2060 ""
  2011091.2000 ""
  20110919-2000 "")
while(cases)
  list(POP_FRONT cases version expected)
  kestrabin_msi_version(got error ${version})
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${version}: got \"${got}\", expected \"${expected}\"")
    math(EXPR failures "${failures} + 1")
  elseif(expected STREQUAL "" AND error STREQUAL "")
    message(SEND_ERROR "${version}: refused without saying why")
    math(EXPR failures "${failures} + 1")
  endif()
endwhile()

# Consecutive versions, each across a boundary of the date or the time,
# compare the same way as installer versions.
set(ascending 20000101.0000 20000101.0001 20000101.0100 20000102.0000 20000131.2359
    20000201.0000 20001231.2359 20010101.0000 20110919.2000 21271231.2358 21271231.2359)
set(previous "")
foreach(version IN LISTS ascending)
  kestrabin_msi_version(current error ${version})
  if(previous AND NOT current VERSION_GREATER previous)
    message(SEND_ERROR "${version} (${current}) is not after the version before it (${previous})")
    math(EXPR failures "${failures} + 1")
  endif()
  set(previous ${current})
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
message(STATUS "ok: installer versions")
