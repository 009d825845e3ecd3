#!/bin/sh
# The derivation's C built natively (clang -O2), scalar and on four SSE lanes, timed on
# 600,000 iterations beside libcrypto's PBKDF2 on this machine. Needs clang and libssl-dev.
set -e
cd "$(dirname "$0")"
dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT
for voies in 1 4; do
  clang -O2 -DVOIES="$voies" -Wall -Wextra -o "$dossier/natif$voies" pbkdf2_natif.c -lcrypto
  "$dossier/natif$voies"
done
