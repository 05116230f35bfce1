#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the system against the
# local catalogue server with the demo catalogue, in a throw-away user folder
# so nothing of the real user's changes. Until the client window exists this
# runs what there is: the catalogue server (package server and client API
# server on loopback), the autorun helper, and the launcher showing a demo app
# installed the way the client installs it (APP=101..106 picks another; on a
# machine without a display it runs under Xvfb and saves a screenshot).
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

# A demo app, installed as the client installs it, opened in the launcher.
app=${APP:-102}
package=$(find "$build/demo-content/package/uploads" -name "$app.bin" | head -1)
favorites=$XDG_DATA_HOME/tarnvale/Data/Favorites/$app
mkdir -p "$favorites"
7za x -y -p'~#quorvane@@**zeb(ok' -o"$favorites" "$package" >/dev/null
setting() { sed -n "s/^$1=//p" "$favorites/config.ini" | tr -d '\r'; }
args="@0|\"$(setting width),$(setting height),$(setting max),$(setting vscroll),$app,$(setting title),$(setting url)\""
export XDG_RUNTIME_DIR=$demo_home/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# The web process's sandbox needs user namespaces that containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 NO_AT_BRIDGE=1
echo
echo "Skiffrun $args"
if [ -n "${DISPLAY:-}" ]; then
    "$bin/Skiffrun" "$args"
else
    shot=${SHOT:-$root/skiffrun.png}
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        openbox >/dev/null 2>&1 &
        "$1" "$2" &
        sleep 6
        import -window root "$3"
        kill %2 %1 2>/dev/null
        wait' _ "$bin/Skiffrun" "$args" "$shot"
    echo "No display: ran under Xvfb; screenshot in $shot"
fi
