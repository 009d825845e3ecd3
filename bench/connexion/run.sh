#!/bin/sh
# A collaborator's sign-in on a slow phone, in Chromium over plain http (no Web Crypto):
# the join screen's own sign-in (two derivations) and first access (four), at CPU 1x, 4x and
# 6x, with this build's derivation and with the previous one (JavaScript on the page), side
# by side. Needs a build (npm run build). MAVELO_BENCH_REPETITIONS=3 repeats each measure;
# MAVELO_BENCH_CPU=6 measures one slowdown only.
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/connexion/vitest.config.ts --reporter=default --silent=false "$@"
