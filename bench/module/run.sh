#!/bin/sh
# Module screen benchmark in Chromium: first render of a list and the work of each search keystroke,
# for 1,000 and 10,000 records. Needs a build (npm run build).
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/module/vitest.config.ts --reporter=default --silent=false "$@"
