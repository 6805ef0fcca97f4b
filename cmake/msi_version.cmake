# Windows Installer compares versions of three numbers, at most
# 255.255.65535, which a version read as a date and time (yyyymmdd.hhmm)
# does not fit: it becomes (year - 2000).month.(minute of the month), which
# orders the same way. Users see the program's own version everywhere. The
# first number stays below 128: Wine's msi compares versions as signed
# 32-bit numbers, and takes 128.0.0 for older than 1.0.0.
#
# Sets `out` to the installer's version of `version`, or to "" with `error`
# saying why when `version` has none.
function(kestrabin_msi_version out error version)
  if(NOT version MATCHES "^(20[0-9][0-9]|21[01][0-9]|212[0-7])(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])\\.([01][0-9]|2[0-3])([0-5][0-9])$")
    set(${out} "" PARENT_SCOPE)
    set(${error} "${version} is not a version yyyymmdd.hhmm from 2000 to 2127" PARENT_SCOPE)
    return()
  endif()
  # A leading 1 keeps math() from reading 08 and 09 as octal.
  math(EXPR major "${CMAKE_MATCH_1} - 2000")
  math(EXPR minor "1${CMAKE_MATCH_2} - 100")
  math(EXPR build "((1${CMAKE_MATCH_3} - 101) * 24 + 1${CMAKE_MATCH_4} - 100) * 60 + 1${CMAKE_MATCH_5} - 100")
  set(${out} ${major}.${minor}.${build} PARENT_SCOPE)
  set(${error} "" PARENT_SCOPE)
endfunction()
