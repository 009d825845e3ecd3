#!/bin/sh
# Start-up benchmark: time from process start to the first interactive screen. Build first
# (npm run build); prints the figures of each side it can run.
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/startup/vitest.config.ts --reporter=default --silent=false "$@"
