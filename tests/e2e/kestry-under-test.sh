#!/bin/sh
# The program as WebKitWebDriver starts it. The driver sees neither the program's standard
# output nor its exit status, so this wrapper records both next to $KESTRY_E2E_RECORD.
"${KESTRY_BINARY:?}" "$@" >"${KESTRY_E2E_RECORD:?}.stdout" 2>"${KESTRY_E2E_RECORD}.stderr"
echo $? >"${KESTRY_E2E_RECORD}.status.tmp"
mv "${KESTRY_E2E_RECORD}.status.tmp" "${KESTRY_E2E_RECORD}.status"
