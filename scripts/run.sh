#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the system against the
# local catalogue server with the demo catalogue, in a throw-away user folder
# so nothing of the real user's changes: the catalogue server (package server
# and client API server on loopback), the autorun helper, and the client
# Kindlebay (on a machine without a display under Xvfb, where it also installs
# and opens one recommended app, and saves a screenshot).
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

export XDG_RUNTIME_DIR=$demo_home/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# The web process's sandbox needs user namespaces that containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 NO_AT_BRIDGE=1

# The client: the catalogue refresh fills its recommended page; a click
# installs an app from the local package server and opens it in the launcher.
echo
echo "Kindlebay (the client) against the catalogue server"
if [ -n "${DISPLAY:-}" ]; then
    "$bin/Kindlebay"
else
    shot=${SHOT:-$root/kindlebay.png}
    xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
        openbox >/dev/null 2>&1 &
        "$1" &
        sleep 6
        # An app from the recommended page: it downloads, installs and opens.
        eval "$(xdotool search --name Tarnvale getwindowgeometry --shell | head -4)"
        xdotool mousemove $((X + 60)) $((Y + 175)) click 1
        sleep 8
        import -window root "$2"
        kill %2 %1 2>/dev/null
        wait' _ "$bin/Kindlebay" "$shot"
    echo "No display: ran under Xvfb; screenshot in $shot"
fi
