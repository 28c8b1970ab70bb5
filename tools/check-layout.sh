#!/usr/bin/env bash
# Checks the tree's layering: every call of the operating system stays in
# platform/ (tests, benchmarks and tools aside), nothing outside app/ includes
# from app/, and no file keeps a name that does not say what it holds.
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
report "System headers outside platform/:" "$(git ls-files '*.cpp' '*.h' |
  grep -Ev '^(platform|tests|bench|tools)/' | xargs -r grep -EHn "$system_headers" || true)"

# The top folder's name is put together here, so that this script does not
# read as an include of it.
top=app
report "Includes from $top/ outside $top/:" "$(git ls-files '*.cpp' '*.h' |
  grep -Ev "^($top|tests|bench)/" | xargs -r grep -Hn "#include \"$top/" || true)"

report "Files named after the old project instead of what they hold:" \
  "$(git ls-files | grep -Ei '(^|/)(unit[0-9]|project1|aboutman|zem)[^/]*$' || true)"

# A class header is named after its main class: a header that defines types
# and declares no free function of its own must define one of the file's name
# (a namespace of that name counts). Forward declarations do not count.
misnamed=""
for header in $(git ls-files 'platform/*.h' 'save/*.h' 'editor/*.h' 'about/*.h' 'app/*.h' 'cli/*.h'); do
  base=$(basename "$header" .h)
  defined=$(grep -oE '^(class|struct|namespace) [A-Za-z_][A-Za-z0-9_]*( final)?( *:[^:]| *\{|$)' "$header" |
    awk '{print $2}' | sort -u || true)
  [ -n "$defined" ] || continue
  grep -qxF "$base" <<<"$defined" && continue
  grep -qE '^[A-Za-z][A-Za-z0-9_:<>,* &]* [A-Za-z_][A-Za-z0-9_]*\(.*' "$header" && continue
  misnamed+="$header: defines $(echo $defined), none named $base"$'\n'
done
report "Headers whose main class is not named after the file:" "${misnamed%$'\n'}"

# The old framework's names are the old program's, not this one's; only the
# stored keys and object names (UNIT1, Form1, …) keep them, and none of those
# look like these.
old_names='\b(TZem[A-Za-z0-9_]*|TForm[0-9][A-Za-z0-9_]*|TfrmAboutMan|TVersionList|TTabControl|TOpenDialog|TRegistry|ZemFileDump1|ZemBackUpFile1|Button[0-9]+Click|Edit[0-9]+Exit)\b'
report "Old framework names in the code:" "$(git ls-files '*.cpp' '*.h' '*.ui' '*.py' '*.sh' |
  grep -v '^tools/check-layout.sh$' | xargs -r grep -EHn "$old_names" || true)"

[ "$status" -eq 0 ] && echo "layout: platform calls, includes and file names in order"
exit "$status"
