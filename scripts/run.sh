#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the system.
# Until the client window exists this runs what there is: the autorun helper,
# against a throw-away user folder so nothing of the real user's changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
bin=${BUILD_DIR:-$root/build}/bin
demo_home=$(mktemp -d)
export XDG_DATA_HOME=$demo_home/data XDG_CONFIG_HOME=$demo_home/config
echo "Program folder: $bin"
ls -l "$bin"
echo "Runhelm /mainpage (as $(id -un)):"
"$bin/Runhelm" /mainpage; echo "exit code $?"
echo "Settings file:"; cat "$XDG_DATA_HOME/tarnvale/Data/Settings.ini" 2>/dev/null || echo "(none written)"
