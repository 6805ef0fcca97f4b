# Builds the Windows installer from packaging/windows/kestrabin.wxs with
# msitools' wixl, byte for byte the same on every run:
#
#   cmake -DVERSION=yyyymmdd.hhmm -DARCH=x86|x64 -DPROGRAM=kestrabin.exe
#         -DREADME=README.txt -DLICENSE=LICENSE.txt -DICON=kestrabin.ico
#         -DWXS=kestrabin.wxs -DPAGES=installer-pages -DNAME=Kestrabin
#         -DPUBLISHER=... -DCOMMENTS=... -DVERB=... -DOUTPUT=kestrabin.msi -P msi.cmake
#
# The build runs it for the build's own program; the installer suite runs it
# again for other versions, to install one over another.
cmake_minimum_required(VERSION 3.25)

foreach(input VERSION ARCH PROGRAM README LICENSE ICON WXS PAGES NAME PUBLISHER COMMENTS VERB
              OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "msi.cmake: ${input} is not set")
  endif()
endforeach()

# Every installer of Kestrabin, of any version, shares this code: it is how a
# newer one finds the older one to replace. Never change it.
set(upgrade_code 6B1F2F0E-6C55-4D8E-9A55-7F1B5B0B9C11)

include(${CMAKE_CURRENT_LIST_DIR}/msi_version.cmake)
kestrabin_msi_version(product_version version_error ${VERSION})
if(version_error)
  message(FATAL_ERROR "msi.cmake: ${version_error}")
endif()

# Codes derived rather than drawn at random, so that a rebuild gives the same
# bytes: the product's and the package's from the version and from what goes
# into the installer, so that two different installers (the 32- and the
# 64-bit build of one version, say) are two products, one replacing the other,
# and never share a code; the components' stay the same across versions.
function(derived_code out name)
  string(UUID code NAMESPACE ${upgrade_code} NAME "${name}" TYPE SHA1 UPPER)
  set(${out} ${code} PARENT_SCOPE)
endfunction()
file(GLOB pages LIST_DIRECTORIES false ${PAGES}/*.idt)
list(SORT pages)
set(content "")
foreach(file ${PROGRAM} ${README} ${LICENSE} ${ICON} ${WXS} ${pages})
  file(SHA256 ${file} hash)
  string(APPEND content " ${hash}")
endforeach()
string(SHA256 content "${COMMENTS} ${PUBLISHER} ${VERB}${content}")
derived_code(product_code "product ${VERSION} ${ARCH} ${content}")
derived_code(package_code "package ${VERSION} ${ARCH} ${content}")
foreach(component Program UserPrograms Shortcuts AppsEntry)
  derived_code(${component}_code "component ${component} ${ARCH}")
endforeach()

# The program's own file version, from the fixed part of its version resource
# (after the signature FEEF04BD and the structure's version: two 32-bit words
# holding four 16-bit numbers, little-endian). Windows Installer compares it
# when a file is already in place; wixl leaves it out.
file(READ ${PROGRAM} program_hex HEX)
string(FIND "${program_hex}" "bd04effe" signature)
if(signature LESS 0 OR NOT signature MATCHES "^[0-9]*[02468]$")
  message(FATAL_ERROR "msi.cmake: ${PROGRAM} has no version resource")
endif()
math(EXPR fields_at "${signature} + 16")
string(SUBSTRING "${program_hex}" ${fields_at} 16 fields)
set(file_version "")
foreach(at 4 0 12 8)
  string(SUBSTRING "${fields}" ${at} 4 word)
  string(REGEX REPLACE "^(..)(..)$" "\\2\\1" word ${word})
  math(EXPR number "0x${word}")
  list(APPEND file_version ${number})
endforeach()
list(JOIN file_version "." file_version)

# What the list of apps shows as the size, in KiB.
set(size 0)
foreach(input PROGRAM README LICENSE)
  file(SIZE ${${input}} bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
math(EXPR size_kib "(${size} + 1023) / 1024")

# One time for everything wixl records (the summary's dates, the cabinet's
# file times): the commit's when SOURCE_DATE_EPOCH is set, else the version's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  string(REGEX REPLACE "^(....)(..)(..)\\.(..)(..)$" "\\1-\\2-\\3 \\4:\\5:00" stamp ${VERSION})
else()
  string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S" UTC)
endif()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(stage ${OUTPUT}.stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage} ${output_dir})
foreach(input PROGRAM README LICENSE ICON)
  get_filename_component(name ${${input}} NAME)
  file(COPY_FILE ${${input}} ${stage}/${name})
  set(staged_${input} ${stage}/${name})
  set(${input}_name ${name})
endforeach()

find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(FAKETIME faketime REQUIRED)
# wixl takes the files by names relative to its working folder, the stage.
# A frozen clock (faketime -f with an absolute time) in UTC, and the staged
# files' times set to it (the cabinet records them; touch's "now" would be
# the kernel's, which faketime does not reach).
set(frozen ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} -f "${stamp}")
execute_process(COMMAND ${frozen} touch -d "${stamp}" ${staged_PROGRAM} ${staged_README}
                        ${staged_LICENSE} ${staged_ICON}
                COMMAND_ERROR_IS_FATAL ANY)

execute_process(
  COMMAND ${frozen} ${WIXL} --arch ${ARCH} --output ${OUTPUT}
    -D Name=${NAME} -D Publisher=${PUBLISHER} -D Comments=${COMMENTS} -D Verb=${VERB}
    -D Version=${VERSION}
    -D ProductVersion=${product_version} -D ProductCode=${product_code}
    -D UpgradeCode=${upgrade_code} -D ProgramComponent=${Program_code}
    -D UserProgramsComponent=${UserPrograms_code} -D ShortcutsComponent=${Shortcuts_code}
    -D AppsEntryComponent=${AppsEntry_code} -D SizeKiB=${size_kib}
    -D "VerbKey=Software\\Classes\\SystemFileAssociations\\.swf\\shell\\${NAME}"
    -D "UninstallKey=Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${NAME}"
    -D Program=${PROGRAM_name} -D Readme=${README_name} -D License=${LICENSE_name}
    -D Icon=${ICON_name} ${WXS}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE built ERROR_VARIABLE wixl_errors)
# wixl warns through GLib about attributes it does not know; any such
# attribute would be missing from the tables, so a warning fails the build.
if(NOT built EQUAL 0 OR NOT wixl_errors STREQUAL "")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "msi.cmake: wixl failed (${built}):\n${wixl_errors}")
endif()

# What wixl gets wrong or lacks, mended in one pass: it draws the package
# code at random (set to the derived one; the template names the platform, as
# Windows Installer reads it), and leaves the program unversioned (its version
# goes in the File table, and its hash, which Windows Installer keeps for
# files without a version, goes). Its MajorUpgrade replaces only an older
# version: the same version is made to count (VersionMaxInclusive, 512, in
# a row of its own: the attributes are part of the row's key), so
# that the other build's installer of this version replaces it too. It makes
# no dialogs: the pages' tables are imported, and shown in the user interface
# sequence (the first page only on a first install; -1, -2 and -3 are the
# pages for an install that ended, was cancelled or failed).
set(page_tables "")
foreach(page ${pages})
  list(APPEND page_tables -i ${page})
endforeach()
if(ARCH STREQUAL "x64")
  set(platform x64)
else()
  set(platform Intel)
endif()
execute_process(
  COMMAND ${frozen} ${MSIBUILD} ${OUTPUT}
    -q "UPDATE `File` SET `Version` = '${file_version}', `Language` = '1033' WHERE `File` = 'kestrabin.exe'"
    -q "DELETE FROM `MsiFileHash` WHERE `File_` = 'kestrabin.exe'"
    -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
    -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${upgrade_code}}', '${product_version}', 513, 'WIX_UPGRADE_DETECTED')"
    ${page_tables}
    -q "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('WelcomeDlg', 'NOT Installed', 1230)"
    -q "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ProgressDlg', 1299)"
    -q "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ExitDlg', -1)"
    -q "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('UserExitDlg', -2)"
    -q "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('FatalErrorDlg', -3)"
    -s "${NAME} ${VERSION}" "${PUBLISHER}" "${platform};1033" "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
message(STATUS "msi.cmake: ${OUTPUT}: ${NAME} ${VERSION} (${product_version}), ${ARCH}, "
               "kestrabin.exe ${file_version}")
