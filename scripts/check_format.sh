#!/usr/bin/env bash
# Checks that the C and C++ files changed since the format base are formatted as .clang-format says:
# the files that differ from the commit named in scripts/format-base (committed since, staged,
# unstaged or new and not ignored). That file holds the hash of the commit that formatted the whole
# tree (lines starting with # are comments). Without git, outside a clone or without the base file it says so
# and passes. CLANG_FORMAT names the formatter (default: clang-format-14, else clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

BASE_FILE=scripts/format-base
skip() {
  echo "check_format: $1; format check skipped" >&2
  exit 0
}

command -v git >/dev/null 2>&1 || skip "git not found"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || skip "not a git clone"
[ -f "$BASE_FILE" ] || skip "no $BASE_FILE (it names the commit the format check starts from)"
base=$(sed -e 's/#.*//' "$BASE_FILE" | tr -d '[:space:]')
[ -n "$base" ] || skip "$BASE_FILE names no commit"
git rev-parse --verify --quiet "$base^{commit}" >/dev/null ||
  skip "commit $base of $BASE_FILE is not in this clone (a shallow clone?)"

formatter=${CLANG_FORMAT:-}
if [ -z "$formatter" ]; then
  for f in clang-format-14 clang-format; do
    if command -v "$f" >/dev/null 2>&1; then
      formatter=$f
      break
    fi
  done
fi
if [ -z "$formatter" ] || ! command -v "$formatter" >/dev/null 2>&1; then
  echo "check_format: clang-format not found; bash scripts/setup.sh installs it" >&2
  exit 1
fi

# Changed since the base (committed or not) and new files, deleted ones left out.
changed=()
while IFS= read -r -d '' path; do
  case "$path" in
  *.c | *.cc | *.cpp | *.cxx | *.h | *.hh | *.hpp | *.hxx) [ -f "$path" ] && changed+=("$path") ;;
  esac
done < <({
  git diff -z --name-only --no-renames --diff-filter=d "$base" --
  git ls-files -z --others --exclude-standard
} | sort -zu)

# One formatter per file, as many at once as there are cores; the files that differ come back.
unformatted=()
if [ ${#changed[@]} -gt 0 ]; then
  while IFS= read -r -d '' path; do
    unformatted+=("$path")
  done < <(printf '%s\0' "${changed[@]}" |
    xargs -0 -n 8 -P "$(nproc 2>/dev/null || echo 2)" sh -c '
      f=$1; shift
      for p; do "$f" --style=file "$p" | cmp -s - "$p" || printf "%s\0" "$p"; done' sh "$formatter" |
    sort -z)
fi

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check_format: ${#unformatted[@]} of ${#changed[@]} changed C/C++ files are not formatted:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Fix them with:" >&2
  printf '  %s -i' "$formatter" >&2
  printf ' %q' "${unformatted[@]}" >&2
  echo >&2
  exit 1
fi
echo "check_format: ${#changed[@]} changed C/C++ files formatted" >&2
