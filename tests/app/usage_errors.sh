#!/bin/sh
# Bad command-line values are usage errors (exit 2), never a crash or an endless run.
game="$1"
status=0
for frames in abc '' 99999999999999999999999 -5 12x; do
    timeout 20 "$game" --headless --frames "$frames" >/dev/null 2>&1
    got=$?
    if [ "$got" -ne 2 ]; then
        echo "--frames '$frames': exit $got, expected 2"
        status=1
    fi
done
exit $status
