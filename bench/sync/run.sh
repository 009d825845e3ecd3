#!/bin/sh
# Sync packet benchmark: prints the time and memory of importing 50,000 records into a database
# that holds 50,000, in memory and in Chromium (build first: npm run build).
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/sync/vitest.config.ts --reporter=default --silent=false "$@"
