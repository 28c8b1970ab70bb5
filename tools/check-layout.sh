#!/usr/bin/env bash
# Checks the tree's layering: every call of the operating system stays in
# platform/ and widgets/ (tests, benchmarks and tools aside), every include
# keeps to the folder table of docs/architecture.md, and no file keeps a name
# that does not say what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

# What a check found, under its heading; anything found fails the run.
report() {
  if [ -n "$2" ]; then
    echo "$1" >&2
    echo "$2" >&2
    status=1
  fi
}

system_headers='#include <(unistd|fcntl|signal|csignal|pwd|grp|dirent|poll|termios|sys/[a-z_]+|windows|io|aclapi|sddl|shlobj|winreg|winbase)\.h?>'
report "System headers outside platform/ and widgets/:" "$(git ls-files '*.cpp' '*.h' |
  grep -Ev '^(platform|widgets|tests|bench|tools)/' | xargs -r grep -EHn "$system_headers" || true)"

# Which folder may use which: the table of docs/architecture.md, read from its
# rows "| `folder/` | library | holds | `a`, `b` |" (bench and tests may use
# every folder and are left out). A folder may always include its own files.
folders="platform widgets save about editor cli app tools"
table=docs/architecture.md
broken=""
for folder in $folders; do
  row=$(grep -E "^\| \`$folder/\` \|" "$table" || true)
  if [ -z "$row" ]; then
    broken+="$table: no row for $folder/"$'\n'
    continue
  fi
  may_use=$(awk -F'|' '{print $(NF-1)}' <<<"$row")
  # The backquotes are the table's own, not a shell's.
  # shellcheck disable=SC2016
  allowed="$folder $(grep -oE '`[a-z]+`' <<<"$may_use" | tr -d '`' | tr '\n' ' ' || true)"
  for used in $folders; do
    grep -qw "$used" <<<"$allowed" && continue
    hits=$(git ls-files "$folder/*.cpp" "$folder/*.h" "$folder/*.ui" |
      xargs -r grep -Hn "#include \"$used/\|<header>$used/" || true)
    [ -n "$hits" ] && broken+="$hits (the table: $folder/ may use ${allowed#"$folder "})"$'\n'
  done
done
report "Includes that break the folder table of $table:" "${broken%$'\n'}"

report "Files named after the old project instead of what they hold:" \
  "$(git ls-files | grep -Ei '(^|/)(unit[0-9]|project1|aboutman|zem)[^/]*$' || true)"

# A class header is named after its main class: a header that defines types
# and declares no free function of its own must define one of the file's name
# (a namespace of that name counts). Forward declarations do not count.
misnamed=""
for header in $(git ls-files 'platform/*.h' 'widgets/*.h' 'save/*.h' 'editor/*.h' 'about/*.h' 'app/*.h' 'cli/*.h'); do
  base=$(basename "$header" .h)
  defined=$(grep -oE '^(class|struct|namespace) [A-Za-z_][A-Za-z0-9_]*( final)?( *:[^:]| *\{|$)' "$header" |
    awk '{print $2}' | sort -u || true)
  [ -n "$defined" ] || continue
  grep -qxF "$base" <<<"$defined" && continue
  grep -qE '^[A-Za-z][A-Za-z0-9_:<>,* &]* [A-Za-z_][A-Za-z0-9_]*\(.*' "$header" && continue
  misnamed+="$header: defines ${defined//$'\n'/ }, none named $base"$'\n'
done
report "Headers whose main class is not named after the file:" "${misnamed%$'\n'}"

# The old framework's names are the old program's, not this one's: its class
# names (a T or E before a capital word: TZemFileDump, TForm2, EConvertError,
# and the Tfrm forms), its Zem prefix, its numbered handlers (Button3Click,
# Edit1Exit), and test classes named after any of them. A test class is named
# after the class it tests (TestSaveImage). Only the stored keys and object
# names (UNIT1, Form1, frmAboutMan, ~ZEMBKUP) keep old spellings, and none of
# those look like these.
old_names='\b(Test)?([TE][A-Z][a-z]|Tfrm)[A-Za-z0-9_]*|Zem|\bTest[A-Za-z0-9]*AboutMan\b|\b[A-Za-z]*[0-9]+(Click|Exit)\b'
report "Old framework names in the code:" "$(git ls-files '*.cpp' '*.h' '*.ui' '*.py' '*.sh' |
  grep -v '^tools/check-layout.sh$' | xargs -r grep -EHn "$old_names" || true)"

# One spelling for one word: the operations say BackUp (BeginBackUp,
# DeleteBackUp, BackUpCopier), so no name says Backup; a save image is an
# image, never a dump. Texts and file names on disk are not names.
report "Names spelled the other way (BackUp, image):" "$(git ls-files '*.cpp' '*.h' '*.py' |
  grep -v '^tools/check-layout.sh$' | xargs -r grep -EHn '[A-Za-z]*Backup|\bbackup[A-Z]|\bdump\b' || true)"

[ "$status" -eq 0 ] && echo "layout: system calls, the folder table, names in order"
exit "$status"
