#!/usr/bin/env bash
# The installed program and its Debian package, from a built tree:
#   package_test.sh BUILD_DIR
# - `cmake --install` puts the program, its desktop entry, its icons and its AppStream
#   metainfo in place, and both files pass their validators (no network);
# - `cpack -G DEB` makes a package whose files are those and nothing else, whose
#   dependencies were computed from the program's libraries (and name the SQLite
#   driver, which Qt loads as a plugin), and whose program,
#   unpacked, starts under Xvfb and shows a window of the class the entry names;
# - the package carries what Debian asks of every package: the copyright file in the
#   machine-readable format, naming the GPL and the artwork's origin; a changelog whose
#   newest entry is this version, of the metainfo's release day; manual pages for both
#   programs that man renders without a warning; all compressed with `gzip -9n`; an
#   extended description within 80 columns; and the source tree carries the licence.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Installation.
cmake --install "$build" --prefix "$work/prefix/usr" >/dev/null
share=$work/prefix/usr/share
desktop=$share/applications/org.tolvera.Tolvera.desktop
[[ -x $work/prefix/usr/bin/tolvera ]] || fail "no program in bin/"
[[ -x $work/prefix/usr/bin/tolvera-cli ]] || fail "no tolvera-cli in bin/"
units=$work/prefix/usr/lib/systemd/user
grep -qx 'ExecStart=tolvera-cli batch %h/.config/tolvera/sites.txt' \
    "$units/tolvera-cli.service" || fail "the service does not run tolvera-cli's batch"
grep -qx 'OnCalendar=daily' "$units/tolvera-cli.timer" || fail "the timer is not daily"
grep -qx 'TimeoutStartSec=3h' "$units/tolvera-cli.service" ||
    fail "a wedged run of the service would block every later day"
grep -qx 'ExecStart=tolvera-cli history --prune' "$units/tolvera-cli-prune.service" ||
    fail "the pruning service does not prune the history"
grep -qx 'OnCalendar=weekly' "$units/tolvera-cli-prune.timer" || fail "the pruning is not weekly"
for size in 16 32 48 64 128; do
    [[ -f $share/icons/hicolor/${size}x${size}/apps/org.tolvera.Tolvera.png ]] ||
        fail "no ${size}px icon"
done
[[ -f $share/icons/hicolor/scalable/apps/org.tolvera.Tolvera.svg ]] || fail "no scalable icon"
desktop-file-validate "$desktop" || fail "desktop entry rejected"
grep -qx 'Name\[zh_CN\]=Tolvera站长工具' "$desktop" || fail "no Chinese name"
grep -qx 'Categories=Network;WebDevelopment;' "$desktop" || fail "categories"
metainfo=$share/metainfo/org.tolvera.Tolvera.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "metainfo rejected"
grep -qx '  <project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "the metainfo does not name GPL-3.0-or-later"
release_date=$(grep -oP '<release version="[^"]*" date="\K[0-9-]+' "$metainfo")
release_version=$(grep -oP '<release version="\K[^"]+' "$metainfo")

# The licence: its full text at the root, named in the README's last section.
cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 ||
    fail "LICENSE is not the GPL's version 3 as Debian ships it"
last_section=$(awk '/^## /{text = ""} {text = text $0 "\n"} END {printf "%s", text}' \
    "$source/README.md")
[[ $last_section == "## Licence"* && $last_section == *GPL-3.0-or-later* ]] ||
    fail "the README's last section does not name the licence: $last_section"

# What Debian wants compressed is compressed with `gzip -9n`: the header carries no
# file name (flag bit 3) and no time (bytes 4 to 7), and says "best compression" (2).
is_gzip_9n() {
    gzip -t "$1" 2>/dev/null || return 1
    local header
    read -ra header < <(od -An -tu1 -N9 "$1")
    ((header[3] & 8)) && return 1
    ((header[4] + header[5] + header[6] + header[7] == 0 && header[8] == 2))
}
doc=$share/doc/tolvera
for compressed in "$doc/changelog.gz" "$share/man/man1/tolvera.1.gz" \
    "$share/man/man1/tolvera-cli.1.gz"; do
    is_gzip_9n "$compressed" || fail "$compressed is missing or not compressed with gzip -9n"
done

# The copyright file: Debian's machine-readable format; every licence a Files
# paragraph names has a paragraph of its own; the GPL is the system's copy; the
# artwork is said to be the project's own.
copyright=$doc/copyright
[[ $(head -n 1 "$copyright") == \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file is not in the machine-readable format"
awk '/^Files: \*$/{all = 1} all && /^License: GPL-3\+$/{found = 1} /^$/{all = 0}
     END {exit !found}' "$copyright" || fail "the copyright file's Files: * is not GPL-3+"
while read -r licence; do
    grep -qxF "License: $licence" <(awk '/^$/{files = 0} /^Files:/{files = 1} !files' "$copyright") ||
        fail "the copyright file names $licence but has no License paragraph for it"
done < <(awk '/^$/{files = 0} /^Files:/{files = 1} files && /^License:/{print $2}' "$copyright" | sort -u)
grep -q '^ version 3 can be found in "/usr/share/common-licenses/GPL-3".$' "$copyright" ||
    fail "the copyright file does not point to /usr/share/common-licenses/GPL-3"
awk '/^Files:.*src\/assets\/art\/\*/{art = 1} art && /artgen\.cpp/{found = 1} /^$/{art = 0}
     END {exit !found}' "$copyright" || fail "the copyright file does not say who drew the artwork"

# The changelog's newest entry is this version, released the metainfo's day.
changelog=$work/changelog
gzip -dc "$doc/changelog.gz" >"$changelog"
[[ $(dpkg-parsechangelog -l "$changelog" -SVersion) == "$release_version" ]] ||
    fail "the changelog's newest version is not the metainfo's $release_version"
[[ $(date -u -d "$(dpkg-parsechangelog -l "$changelog" -SDate)" +%F) == "$release_date" ]] ||
    fail "the changelog's newest entry is not dated the metainfo's $release_date"

# The manual pages: dated the release's day, with the sections a reader looks for,
# and nothing that man warns about. (Each page is read whole before it is searched:
# a grep -q that stops early would break the pipe of a writer still writing.)
render() { LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null; }
for page in tolvera tolvera-cli; do
    file=$share/man/man1/$page.1.gz
    grep -qx ".TH \"$page\" \"1\" \"$release_date\"" <(gzip -dc "$file") ||
        fail "$page(1) is not dated $release_date"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns about $page(1): $warnings"
done
cli_page=$(render "$share/man/man1/tolvera-cli.1.gz")
for heading in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS" ENVIRONMENT FILES \
    EXAMPLES "SEE ALSO"; do
    [[ $'\n'$cli_page$'\n' == *$'\n'"$heading"$'\n'* ]] || fail "tolvera-cli(1) has no $heading section"
done
window_page=$(render "$share/man/man1/tolvera.1.gz")
for file in velkarn.ini history.sqlite; do
    [[ $window_page == *"$file"* ]] || fail "tolvera(1) does not name the file $file"
done

# The package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
debs=("$work"/deb/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single .deb"
deb=${debs[0]}
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
expected=$(printf '%s\n' ./usr/bin/tolvera ./usr/bin/tolvera-cli \
    ./usr/lib/systemd/user/tolvera-cli.service ./usr/lib/systemd/user/tolvera-cli.timer \
    ./usr/lib/systemd/user/tolvera-cli-prune.service \
    ./usr/lib/systemd/user/tolvera-cli-prune.timer \
    ./usr/share/applications/org.tolvera.Tolvera.desktop \
    ./usr/share/metainfo/org.tolvera.Tolvera.metainfo.xml \
    ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/org.tolvera.Tolvera.png \
    ./usr/share/icons/hicolor/scalable/apps/org.tolvera.Tolvera.svg \
    ./usr/share/doc/tolvera/{copyright,changelog.gz} \
    ./usr/share/man/man1/{tolvera,tolvera-cli}.1.gz | sort)
[[ $files == "$expected" ]] || fail "package files: $files"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libqt6sql6-sqlite libcurl4 libjpeg62-turbo; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ $depends == *"fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei"* ]] ||
    fail "Depends lacks a CJK font: $depends"
for field in Maintainer Section Description; do
    [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "no $field"
done
[[ $(dpkg-deb -f "$deb" Version) == "$release_version" ]] ||
    fail "the package's version is not the metainfo's $release_version"
# The extended description in 80 columns, a Chinese character counted as two.
extended=$(dpkg-deb -f "$deb" Description | tail -n +2)
[[ -n $extended ]] || fail "no extended description"
width=$(LC_ALL=C.UTF-8 wc -L <<<"$extended")
((width <= 80)) || fail "a line of the extended description is $width columns wide"

# The unpacked programs start: the command line says its version, the window shows.
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/tolvera-cli" --version | grep -q '^tolvera-cli ' ||
    fail "the unpacked tolvera-cli does not start"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config \
    xvfb-run -a bash -c '
        "$1" & program=$!
        for _ in $(seq 100); do   # up to 20 s for the window
            if xwininfo -root -tree | grep -q "(\"tolvera\" \"tolvera\")"; then
                kill "$program"; wait "$program" || true; exit 0
            fi
            kill -0 "$program" 2>/dev/null || exit 3
            sleep 0.2
        done
        kill "$program"; exit 4' starter "$work/root/usr/bin/tolvera" ||
    fail "the unpacked program showed no window of class tolvera"
echo "package test: ok ($(basename "$deb"))"
