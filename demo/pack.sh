#!/usr/bin/env bash
# Builds the demo content folder that catalogue-server serves:
#
#   package/uploads/<dir>/<id>.bin   each app packed with 7za and the password
#   package/webapps/<name>/          the apps' pages (their config.ini url)
#   api/web/apps.tsv, api/web/icons/ the catalogue page's app list and icons
#   api/comments/Comments.bin        Comments.xml and its icons, packed
#   api/comments/CommentVersion.txt
#   api/update/version.txt, readme.txt
#
# usage: pack.sh SOURCE_DIR OUTPUT_DIR PACKAGE_BASE_URL
set -euo pipefail

src=$1
out=$2
package_base=$3
password='~#quorvane@@**zeb(ok'

for tool in 7za convert; do
  command -v "$tool" >/dev/null || { echo "pack.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${out}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/content
mkdir -p "$stage/package/uploads" "$stage/package/webapps" "$stage/api/web/icons" \
         "$stage/api/comments" "$stage/api/update" "$work/comments"

# 7za prints a page per archive; only its failures matter here.
pack() { # archive, folder whose content goes in
  (cd "$2" && 7za a -t7z -mx=9 -mhe=on "-p$password" "$1" . >/dev/null) ||
    { echo "pack.sh: 7za failed for $1" >&2; exit 1; }
}

# The app's icon: its drawing at 256 px, then a 48/32/16 px .ico.
draw_icon() { # app folder, ico path, png48 path
  local args=()
  eval "args=($(tr '\n' ' ' < "$1/icon.args"))"
  convert -size 256x256 xc:none "${args[@]}" "$work/icon256.png"
  convert "$work/icon256.png" -define icon:auto-resize=48,32,16 "$2"
  convert "$work/icon256.png" -resize 48x48 "$3"
}

xml_escape() {
  local t=${1//&/&amp;}
  t=${t//</&lt;}
  t=${t//>/&gt;}
  printf '%s' "${t//\"/&quot;}"
}

declare -A ico_of
for app in "$src"/apps/*/; do
  app=${app%/}
  name=$(basename "$app")
  declare -A conf=()
  while IFS='=' read -r key value; do
    [[ -n $key ]] && conf[$key]=$value
  done < "$app/app.conf"
  id=${conf[id]} class=${conf[class]} dir=${conf[dir]} classname=${conf[classname]}
  title=${conf[title]} description=${conf[description]}
  width=${conf[width]} height=${conf[height]} max=${conf[max]} vscroll=${conf[vscroll]}

  pkg=$work/pkg/$name
  mkdir -p "$pkg"
  cp -r "$app"/. "$pkg"/
  rm -f "$pkg/app.conf" "$pkg/icon.args"
  draw_icon "$app" "$pkg/logo.ico" "$stage/api/web/icons/$id.png"
  cat > "$pkg/config.ini" <<INI
[Setting]
width=$width
height=$height
max=$max
vscroll=$vscroll
title=$title
url=$package_base/webapps/$name/index.html
INI
  mkdir -p "$stage/package/uploads/$dir" "$stage/package/webapps/$name"
  pack "$stage/package/uploads/$dir/$id.bin" "$pkg"
  cp -r "$app"/. "$stage/package/webapps/$name"/
  rm -f "$stage/package/webapps/$name/app.conf" "$stage/package/webapps/$name/icon.args"
  cp "$pkg/logo.ico" "$stage/package/webapps/$name/logo.ico"

  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$id" "$class" "$dir" "$title" "$description" \
    "icons/$id.png" >> "$work/apps.tsv"
  ico_of[$name]="$id|$class|$dir|$classname|$title"
done

# The store's catalogue page lists the apps by id.
{
  printf '# id\tclass\tdir\ttitle\tdescription\ticon\n'
  sort -n "$work/apps.tsv"
} > "$stage/api/web/apps.tsv"

# The recommended catalogue: UTF-8 XML, icons beside it.
version=$(cat "$src/comments/CommentVersion.txt")
xml=$work/comments/Comments.xml
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Comments Version="%s">\n' "$version" > "$xml"
while read -r name; do
  [[ -z $name || $name == \#* ]] && continue
  IFS='|' read -r id class dir classname title <<< "${ico_of[$name]}"
  cp "$work/pkg/$name/logo.ico" "$work/comments/$id.ico"
  printf '  <App id="%s" icon="%s.ico" type="%s" classname-e="%s" classname="%s">%s</App>\n' \
    "$id" "$id" "$class" "$(xml_escape "$dir")" "$(xml_escape "$classname")" \
    "$(xml_escape "$title")" >> "$xml"
done < "$src/comments/recommended.txt"
printf '</Comments>\n' >> "$xml"
pack "$stage/api/comments/Comments.bin" "$work/comments"
cp "$src/comments/CommentVersion.txt" "$stage/api/comments/CommentVersion.txt"
cp "$src/update/version.txt" "$src/update/readme.txt" "$stage/api/update/"

rm -rf "$out"
mv "$stage" "$out"
