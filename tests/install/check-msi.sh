#!/usr/bin/env bash
# Checks the Windows installer's tables without running it (msitools):
#   check-msi.sh MSI PROGRAM README LICENSE ICON VERSION FILE_VERSION SCRATCH
# It installs for the current user without elevation, runs no custom action,
# holds exactly the built program, readme and licence (the program with its
# version), and makes the shortcuts, the Explorer verb and the entry in the
# list of apps as the Explorer scripts and the README say; it replaces any
# installed Kestrabin of its own version or older, and shows its pages.
set -euo pipefail
[ $# -eq 8 ] || { echo "usage: $0 MSI PROGRAM README LICENSE ICON VERSION FILE_VERSION SCRATCH" >&2; exit 2; }
msi=$1 program=$2 readme=$3 license=$4 icon=$5 version=$6 file_version=$7 scratch=$8
rm -rf "$scratch"
mkdir -p "$scratch"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A table's rows, tab-separated, without msiinfo's three header lines and
# carriage returns.
rows() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }
# Fails unless TABLE holds the row ROW exactly.
expect_row() {
  local table=$1 row=$2
  rows "$table" | grep -qxF "$row" || fail "$table has no row: $(tr '\t' '|' <<<"$row")"
}

# Per user, no administrator: Windows Installer asks for elevation only when
# bit 8 of the summary's word count (msiinfo's Source) is clear, or when
# ALLUSERS asks for a machine-wide install.
suminfo=$(msiinfo suminfo "$msi")
source_bits=$(sed -n 's/^Source: \([0-9]*\) .*/\1/p' <<<"$suminfo")
[ -n "$source_bits" ] && (( source_bits & 8 )) || fail "the summary asks for elevation (Source: $source_bits)"
(( source_bits & 2 )) || fail "the files are not compressed inside the installer (Source: $source_bits)"
grep -qx "Template: Intel;1033" <<<"$suminfo" || fail "not a 32-bit installer: $(grep Template <<<"$suminfo")"
grep -qx "Subject: Kestrabin $version" <<<"$suminfo" || fail "the summary's subject is not Kestrabin $version"
if rows Property | grep -q "^ALLUSERS"$'\t'; then
  fail "ALLUSERS is set: $(rows Property | grep "^ALLUSERS")"
fi

# No script and no custom action of any kind.
[ -z "$(rows CustomAction)" ] || fail "custom actions: $(rows CustomAction | cut -f1 | tr '\n' ' ')"
[ -z "$(rows Binary)" ] || fail "binary streams (custom action code?): $(rows Binary | cut -f1)"

# Into %LOCALAPPDATA%\Programs\Kestrabin, which it removes when it is empty.
dirs=$(rows Directory)
programs_dir=$(awk -F'\t' '$2 == "LocalAppDataFolder" && $3 == "Programs" {print $1}' <<<"$dirs")
[ -n "$programs_dir" ] || fail "no folder Programs in LocalAppDataFolder"
grep -qxF "INSTALLDIR"$'\t'"$programs_dir"$'\tKestrabin' <<<"$dirs" ||
  fail "INSTALLDIR is not Programs\\Kestrabin"
# Both folders removed on uninstall (install mode 2) when empty: Wine's msi
# removes an emptied folder by itself, so only this shows that Windows will.
for dir in INSTALLDIR "$programs_dir"; do
  rows RemoveFile | awk -F'\t' -v dir="$dir" '$3 == "" && $4 == dir && $5 == 2 {found = 1}
    END {exit !found}' || fail "the folder $dir is not removed on uninstall"
done

# The files: the built program with its own version, the readme and the
# licence, nothing else; extracted, they are the build's bytes.
files=$(rows File | cut -f3,4,5,6 | sort)
expected_files=$(printf '%s\t%s\t\t\n' LICENSE.txt "$(stat -c %s "$license")" README.txt \
  "$(stat -c %s "$readme")"; printf 'kestrabin.exe\t%s\t%s\t1033\n' "$(stat -c %s "$program")" "$file_version")
[ "$files" = "$(sort <<<"$expected_files")" ] ||
  fail "File table:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected_files"
msiextract -C "$scratch/files" "$msi" >/dev/null
for pair in "kestrabin.exe:$program" "README.txt:$readme" "LICENSE.txt:$license"; do
  cmp -s "$scratch/files/Programs/Kestrabin/${pair%%:*}" "${pair#*:}" ||
    fail "the installed ${pair%%:*} is not ${pair#*:}"
done
msiinfo extract "$msi" Icon.kestrabin.ico >"$scratch/icon" && cmp -s "$scratch/icon" "$icon" ||
  fail "the shortcuts' icon is not $icon"

# Three shortcuts named Kestrabin to the installed program, with its icon:
# on the desktop (to drop movies onto), in the Start menu's Kestrabin folder
# and in Send To; beside it in that folder, the readme and the licence.
menu_dir=$(awk -F'\t' '$2 == "ProgramMenuFolder" && $3 == "Kestrabin" {print $1}' <<<"$dirs")
[ -n "$menu_dir" ] || fail "no folder Kestrabin in the Start menu"
for folder in DesktopFolder "$menu_dir" SendToFolder; do
  rows Shortcut | awk -F'\t' -v folder="$folder" '
    $2 == folder && $3 == "Kestrabin" && $5 == "[#kestrabin.exe]" && $9 == "kestrabin.ico" &&
    $12 == "INSTALLDIR" {found = 1} END {exit !found}' ||
    fail "no shortcut Kestrabin to the program, with its icon, in $folder"
done
for document in README LICENSE; do
  rows Shortcut | awk -F'\t' -v folder="$menu_dir" -v name="$document" '
    $2 == folder && $3 == name && $5 == "[#" name ".txt]" {found = 1} END {exit !found}' ||
    fail "no shortcut $document to $document.txt in the Start menu's folder"
done
[ "$(rows Shortcut | wc -l)" -eq 5 ] || fail "$(rows Shortcut | wc -l) shortcuts, not 5"
rows RemoveFile | awk -F'\t' -v dir="$menu_dir" '$3 == "" && $4 == dir && $5 == 2 {found = 1}
  END {exit !found}' || fail "the Start menu's folder is not removed on uninstall"

# Every registry value is the current user's (root 1, HKCU): the verb with
# the values add-to-explorer.cmd writes, and the list of apps' entry.
registry=$(rows Registry | cut -f2-5)
[ -z "$(awk -F'\t' '$1 != 1' <<<"$registry")" ] || fail "registry values outside HKCU"
verb='Software\Classes\SystemFileAssociations\.swf\shell\Kestrabin'
entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrabin'
expected_registry=$(cat <<EOF
1	$verb\\		Set SWF Version to 9
1	$verb\\	MultiSelectModel	Single
1	$verb\\	Icon	"[#kestrabin.exe]",0
1	$verb\\command		"[#kestrabin.exe]" "%1"
1	$entry\\	DisplayName	Kestrabin
1	$entry\\	DisplayVersion	$version
1	$entry\\	Publisher	The Kestrabin developers
1	$entry\\	Comments	Sets the version byte of a SWF file to 9
1	$entry\\	DisplayIcon	[#kestrabin.exe],0
1	$entry\\	EstimatedSize	#$(( ($(stat -c %s "$program") + $(stat -c %s "$readme") + $(stat -c %s "$license") + 1023) / 1024 ))
1	$entry\\	NoModify	#1
1	$entry\\	NoRepair	#1
1	$entry\\	UninstallString	MsiExec.exe /X[ProductCode]
1	$entry\\	QuietUninstallString	MsiExec.exe /X[ProductCode] /qn
1	$entry	InstallLocation	[INSTALLDIR]
EOF
)
diff <(sort <<<"$expected_registry") <(sort <<<"$registry") >"$scratch/registry.diff" ||
  fail "registry values differ (< expected, > installer):"$'\n'"$(cat "$scratch/registry.diff")"

# Windows Installer's own entry is hidden (its version is not the program's),
# and would offer neither Modify nor Repair.
for property in ARPSYSTEMCOMPONENT ARPNOMODIFY ARPNOREPAIR; do
  expect_row Property "$property"$'\t1'
done
expect_row Property $'ARPPRODUCTICON\tkestrabin.ico'

# No help or about link: the project has no public address yet.
for property in ARPHELPLINK ARPURLINFOABOUT ARPURLUPDATEINFO ARPCONTACT; do
  if rows Property | grep -q "^$property"$'\t'; then
    fail "$property is set: $(rows Property | grep "^$property")"
  fi
done

# Upgrades: an older version, or the same one (the other build's installer of
# it: VersionMaxInclusive, 512), is found and removed first; a newer one stops
# the install with a message.
product_version=$(rows Property | awk -F'\t' '$1 == "ProductVersion" {print $2}')
rows Upgrade | awk -F'\t' -v max="$product_version" '$2 == "" && $3 == max && $5 == 513 &&
  $7 == "WIX_UPGRADE_DETECTED" {found = 1} END {exit !found}' ||
  fail "the same version is not replaced: $(rows Upgrade | tr '\t\n' '| ')"

expect_row LaunchCondition $'NOT WIX_DOWNGRADE_DETECTED\tA newer version of Kestrabin is already installed. Uninstall it first to install version '"$version."
rows InstallExecuteSequence | grep -q "^RemoveExistingProducts"$'\t' ||
  fail "no RemoveExistingProducts: an upgrade would leave the old version"

# The pages of an install with its user interface: what goes where, the
# progress, and how to use it at the end; and the end of a cancelled or
# failed one. Each is in the sequence, the first only on a first install.
ui=$(rows InstallUISequence)
for page in $'WelcomeDlg\tNOT Installed\t1230' $'ProgressDlg\t\t1299' $'ExitDlg\t\t-1' \
  $'UserExitDlg\t\t-2' $'FatalErrorDlg\t\t-3'; do
  grep -qxF "$page" <<<"$ui" || fail "the pages' sequence has no row: $(tr '\t' '|' <<<"$page")"
  [ -n "$(rows Dialog | awk -F'\t' -v d="${page%%$'\t'*}" '$1 == d')" ] ||
    fail "no page ${page%%$'\t'*}"
done
texts=$(rows Control | cut -f1,2,10)
for text in $'WelcomeDlg\tWhere\t[INSTALLDIR]' \
  $'ExitDlg\tUse\tTo use it, drop a .swf file onto the Kestrabin icon on your desktop, or use Send To or the right-click menu.'; do
  grep -qxF "$text" <<<"$texts" || fail "no text: $(tr '\t' '|' <<<"$text")"
done
rows EventMapping | grep -qxF $'ProgressDlg\tProgressBar\tSetProgress\tProgress' ||
  fail "the progress bar does not follow the install"
[ -z "$(rows ControlEvent | awk -F'\t' '$3 == "DoAction"')" ] || fail "a page runs an action"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of $msi failed" >&2
  exit 1
fi
echo "ok: $msi"
