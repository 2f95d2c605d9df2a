#!/usr/bin/env bash
# Keeps a program's manual page from drifting from its usage text: every option that --help lists has
# its entry in the page, and the page names no option that --help does not.
#   manual_pages_test.sh PROGRAM PAGE
set -euo pipefail
program=$1
page=$2
name=$(basename "$program")

options_in() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
in_usage=$("$program" --help | options_in)
# The page spells a hyphen "\-" so that it is not turned into a typographic one.
in_page=$(sed 's/\\-/-/g' "$page" | options_in)

missing=$(comm -23 <(echo "$in_usage") <(echo "$in_page"))
stale=$(comm -13 <(echo "$in_usage") <(echo "$in_page"))
[[ -z $missing ]] || echo "options of $name --help missing from $page:" $missing
[[ -z $stale ]] || echo "options in $page that $name --help no longer lists:" $stale
[[ -z $missing && -z $stale && -n $in_usage ]]
