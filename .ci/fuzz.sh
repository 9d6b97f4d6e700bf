#!/usr/bin/env bash
# CI: each libFuzzer harness for 30 seconds; any crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/fuzz.sh 30
