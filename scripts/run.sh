#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the system against the
# local catalogue server with the demo catalogue. Until the client window
# exists this runs what there is: the catalogue server (package server and
# client API server on loopback), and the autorun helper against a throw-away
# user folder so nothing of the real user's changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
bin=$build/bin
demo_home=$(mktemp -d)
export XDG_DATA_HOME=$demo_home/data XDG_CONFIG_HOME=$demo_home/config
# The machine start-up list too: the demo never changes the real one.
export XDG_CONFIG_DIRS=$demo_home/etc

"$bin/catalogue-server" --content "$build/demo-content" --package-port 18080 --api-port 18081 \
    --log "$demo_home/requests.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$demo_home"' EXIT
for _ in $(seq 50); do
    curl -sf -o /dev/null http://127.0.0.1:18081/update/version.txt && break
    sleep 0.1
done

echo "Program folder: $bin"
ls "$bin"
echo
echo "Catalogue server: packages on http://127.0.0.1:18080, client API on http://127.0.0.1:18081"
echo "Published client version: $(curl -s http://127.0.0.1:18081/update/version.txt)"
echo "Catalogue version: $(curl -s http://127.0.0.1:18081/comments/CommentVersion.txt)"
echo "Apps in the catalogue page:"
curl -s http://127.0.0.1:18081/web/baoku.php | grep -o '/apps/[^"]*' | sed 's/^/  /'
echo
echo "Runhelm /mainpage (as $(id -un)):"
"$bin/Runhelm" /mainpage && echo "exit code 0"
echo "Start-up entry:"
grep -E "^(Exec|Name)=" "$XDG_CONFIG_DIRS/autostart/Kindlebay.desktop" 2>/dev/null || echo "(none: writing the machine list needs an administrator)"
echo "Settings file:"
cat "$XDG_DATA_HOME/tarnvale/Data/Settings.ini" 2>/dev/null || echo "(none written)"
