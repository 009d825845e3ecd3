#!/usr/bin/env bash
# Sets everything up, builds, and opens the application window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
scripts/build.sh
exec build/mavelo-civora
