#!/bin/sh
# Documents benchmark: time to build and generate the PDF of a 1,000-row landscape list,
# beside Chromium's headless print to PDF of the same print page (Debian's chromium),
# and the size of the JavaScript the window loads before any PDF is asked for.
# Needs a UI build (npm run build); MAVELO_DIST points at another build folder.
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/documents/vitest.config.ts --reporter=default --silent=false "$@"
