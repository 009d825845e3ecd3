#!/bin/sh
# A collaborator's sign-in on a slow phone, in Chromium over plain http (no Web Crypto):
# the join screen's own sign-in (two derivations) and first access (four), at CPU 1x, 4x and
# 6x, with this build's derivation (on the page, as a single-core phone runs it, and in its
# worker) and with the one before WebAssembly (JavaScript on the page), side by side.
# Needs a build (npm run build). MAVELO_DIST_AVANT=<another build's dist> adds that build's
# derivation (e.g. the main branch's, for comparison). MAVELO_BENCH_REPETITIONS=3 repeats
# each measure; MAVELO_BENCH_CPU=6 measures one slowdown only; MAVELO_BENCH_VARIANTES=page,worker
# some of the ways only.
set -e
cd "$(dirname "$0")/../.."
exec npx vitest run --config bench/connexion/vitest.config.ts --reporter=default --silent=false "$@"
