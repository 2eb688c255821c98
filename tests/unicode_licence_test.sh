#!/usr/bin/env bash
# unicode_licence_test.sh SOURCE: the licence of the table generated from Unicode's data is
# named alike everywhere it is named. The SPDX name in the table's header
# (console/keys/joining_class_table.inc) is the one that LICENSE.Unicode, README.md's licence
# section and debian/copyright's stanza for the table give, and debian/copyright's text of
# that licence is LICENSE.Unicode's (after its first paragraph, which says what it covers).
set -uo pipefail
source_tree=$1
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
table=$source_tree/console/keys/joining_class_table.inc
licence=$(sed -n 's|^// SPDX-License-Identifier: \(.*\)$|\1|p' "$table")
if [[ -z "$licence" ]]; then
    echo "FAILED: $table names no SPDX-License-Identifier"
    exit 1
fi
echo "the table's licence: $licence"
# (A paragraph's lines joined, to be read as one text.)
first=$(awk -v RS= 'NR == 1' "$source_tree/LICENSE.Unicode" | tr '\n' ' ')
[[ "$first" == *"SPDX name is $licence."* ]] ||
    fail "LICENSE.Unicode's first paragraph does not name $licence: $first"
# README's licence section, its lines joined.
section=$(sed -n '/^## Licence$/,/^## /p' "$source_tree/README.md" | tr '\n' ' ')
[[ "$section" == *"licence, $licence: see \`LICENSE.Unicode\`"* ]] ||
    fail "README.md's licence section does not name $licence and LICENSE.Unicode: $section"
# debian/copyright's stanzas, a paragraph each.
copyright=$source_tree/debian/copyright
stanza=$(awk -v RS= '/^Files: console\/keys\/joining_class_table\.inc\n/' "$copyright")
[[ "$stanza" == *$'\n'"License: $licence" ]] ||
    fail "debian/copyright's stanza for the table does not end in License: $licence: $stanza"
# The text of the licence's own stanza, the one that begins with its name, as plain text.
text=$(awk -v RS= -v name="License: $licence" 'index($0, name "\n") == 1' "$copyright" |
    tail -n +2 | sed -e 's/^ \.$//' -e 's/^ //')
shipped=$(awk 'on { print } /^$/ { on = 1 }' "$source_tree/LICENSE.Unicode")
[[ -n "$text" && "$text" == "$shipped" ]] ||
    fail "debian/copyright's text of $licence is not LICENSE.Unicode's: $(diff <(echo "$text") \
        <(echo "$shipped") | head -n 6 | paste -sd' ')"
((failures == 0)) && echo "$licence named alike in the table, LICENSE.Unicode, README.md and debian/copyright"
((failures == 0))
