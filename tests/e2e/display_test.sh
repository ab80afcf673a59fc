#!/usr/bin/env bash
# A display started afresh in place of one that went away under a test: the old
# server is ended, the new one answers, and the script still ends, since its exit
# trap waits for every server it started.
. "$(dirname "$0")/lib.sh"

inner='. "$0"
e2e_start_display
first=$E2E_XVFB_PID
e2e_restart_display
kill -0 "$first" 2>/dev/null && e2e_fail "the display replaced still runs"
xdotool getdisplaygeometry >/dev/null || e2e_fail "the fresh display does not answer"
exit 0'
timeout 30 bash -c "$inner" "$(dirname "$0")/lib.sh"
rc=$?
[ "$rc" -ne 124 ] || e2e_fail "the script never ended: its exit trap waited on a display left running"
[ "$rc" -eq 0 ] || e2e_fail "restarting the display failed ($rc)"
echo "display restarted: the old server ended, the new one answers, the script ends"
