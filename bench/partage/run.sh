#!/bin/sh
# The randomized Wi-Fi sharing simulation, run longer than in CI. Build first (scripts/build.sh
# builds build/tests/sharing_sim_host). Every schedule prints its seed, its figures and
# whether it held; a failing seed is rerun alone with SIM_SEED=<seed> SIM_SCHEDULES=1.
# Usage: [SIM_SCHEDULES=200] [SIM_SEED=1000] [SIM_STEPS=300] bench/partage/run.sh
set -e
cd "$(dirname "$0")/../.."
export SIM_SCHEDULES="${SIM_SCHEDULES:-200}"
export SIM_SEED="${SIM_SEED:-1000}"
export SIM_STEPS="${SIM_STEPS:-300}"
exec nice -n 10 npx vitest run --config e2e/vitest.partage.config.ts --reporter=default --silent=false "$@"
