#!/usr/bin/env bash
# Checks that the C++ files changed since BASE are laid out as .clang-format says.
#   tools/format_check.sh [BASE]
# BASE is any commit; the files checked are those changed between the merge
# base of BASE and HEAD, and HEAD (git diff BASE...HEAD), plus files changed in
# the working tree but not yet committed. Without BASE:
#   - $PALVENT_FORMAT_BASE when set;
#   - else the tag ci-landed (the last commit CI passed, see tools/dev.sh) when
#     it exists;
#   - else HEAD~1 (a merge commit is compared with its first parent, so a merged
#     branch is checked whole);
#   - else, with no parent at all (first commit or a shallow clone), every file.
# Exits 1 listing the files clang-format would change; fix them with
#   clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "format_check: $clang_format not found" >&2
    exit 1
  fi
  echo "format_check: $clang_format not found, skipping the layout check" >&2
  exit 0
fi

base=${1:-${PALVENT_FORMAT_BASE:-}}
if [ -z "$base" ]; then
  if git rev-parse -q --verify 'refs/tags/ci-landed^{commit}' >/dev/null; then
    base=ci-landed
  elif git rev-parse -q --verify 'HEAD~1^{commit}' >/dev/null; then
    base=HEAD~1
  fi
fi

is_cpp() {
  case "$1" in
    *.cpp|*.cc|*.cxx|*.h|*.hh|*.hpp) return 0 ;;
    *) return 1 ;;
  esac
}

if [ -n "$base" ]; then
  if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "format_check: '$base' is not a commit" >&2
    exit 2
  fi
  what="changed since $(git rev-parse --short "$base")"
  list=$( { git diff --name-only --diff-filter=d "$base...HEAD"; git diff --name-only --diff-filter=d HEAD; } | sort -u)
else
  what="in the tree"
  list=$(git ls-files)
fi

files=()
while IFS= read -r f; do
  [ -n "$f" ] && [ -f "$f" ] && is_cpp "$f" && files+=("$f")
done <<< "$list"

bad=()
for f in ${files[@]+"${files[@]}"}; do
  if ! "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done

if [ ${#bad[@]} -gt 0 ]; then
  echo "format_check: ${#bad[@]} of ${#files[@]} C++ files $what are not laid out as .clang-format says:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "format_check: run: $clang_format -i ${bad[*]}" >&2
  exit 1
fi
echo "format_check: ${#files[@]} C++ files $what are laid out as .clang-format says"
