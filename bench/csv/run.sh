#!/bin/sh
# CSV benchmark in Chromium: export of 10,000 records from the module screen, and import of that
# file into an empty module, with the page's longest frame during the import. Needs a build
# (npm run build). MAVELO_BENCH_CSV_ROWS=50000 sets another number of records; MAVELO_DIST another build.
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/csv/vitest.config.ts --reporter=default --silent=false "$@"
