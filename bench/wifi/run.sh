#!/bin/sh
# Wi-Fi sharing benchmark: the owner's real window with 10,000 shared records and six
# collaborators each sending one change a second for a minute. Build first (scripts/build.sh);
# prints the owner's pull-cycle times, how long a change takes to reach the owner's database,
# and how late the owner's window answered meanwhile.
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/wifi/vitest.config.ts --reporter=default --silent=false "$@"
