#!/bin/sh
# Records benchmark: prints list load, search keystroke, sorts and save timings for 10,000 and 50,000 records.
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/records/vitest.config.ts --reporter=default --silent=false "$@"
