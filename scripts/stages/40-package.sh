#!/bin/sh
# Builds the Debian package from a release build in build-package/, checks its contents,
# the desktop entry, the AppStream metadata and lintian, installs it, opens the installed
# program's window on a virtual display, closes it and removes the package again.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
self="$root/scripts/stages/$(basename "$0")"
build="$root/build-package"

fail() {
    echo "40-package: $*" >&2
    exit 1
}

# Whether a process has ended; a child that ended stays a zombie until it is waited for.
hasEnded() {
    state=$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}

# Asks a window to close the way a window manager's close button does: WM_DELETE_WINDOW.
askToClose() { PYTHONPATH="$root" /usr/bin/python3 -m tests.support.xserver close "$1"; }

# Runs inside xvfb-run: the installed program must map its window and end by itself,
# with status 0, once the window is asked to close.
windowCheck() {
    work=$1
    env -u WAYLAND_DISPLAY /usr/bin/digitshifter >"$work/program.log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    trap 'exit 1' INT TERM HUP

    window=""
    tries=0
    while [ -z "$window" ]; do
        hasEnded "$pid" && { cat "$work/program.log" >&2; fail "the program ended before its window appeared"; }
        tries=$((tries + 1))
        [ "$tries" -le 300 ] || fail "no window titled digitshifter was mapped within 30 s"
        window=$(xdotool search --onlyvisible --name '^digitshifter$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] || sleep 0.1
    done
    echo "window $window mapped after about $((tries / 10)).$((tries % 10)) s"
    # Docks match a window to its desktop entry by the class in WM_CLASS, the second string.
    class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
    wmClass=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/digitshifter.desktop)
    [ -n "$class" ] && [ "$class" = "$wmClass" ] \
        || fail "the window's X11 class is '$class', the desktop entry's StartupWMClass '$wmClass'"

    askToClose "$window"
    tries=0
    until hasEnded "$pid"; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "the program was still running 10 s after its window was asked to close"
        sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    trap - EXIT
    [ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "the program exited with status $status after its window closed"; }
    ! grep -q "screen readers cannot read the window" "$work/program.log" \
        || { cat "$work/program.log" >&2; fail "the installed program could not open its accessibility module"; }
    echo "closed; the program ended by itself within about $((tries / 10)).$((tries % 10)) s with status 0"
}

if [ "${1:-}" = --window-check ]; then
    windowCheck "$2"
    exit 0
fi

"$root/scripts/install-dependencies.sh" build test
if [ "$(id -u)" -eq 0 ]; then asRoot=""; else asRoot="sudo"; fi

work=$(mktemp -d)
started=$(date +%s)
stepStarted=$started
times=""
step() {
    now=$(date +%s)
    [ -z "${stepName:-}" ] || times="$times${times:+, }$stepName $((now - stepStarted)) s"
    stepName=$1
    stepStarted=$now
    echo "-- $1"
}

cleanup() {
    status=$?
    if dpkg-query -W -f='${Status}' digitshifter 2>/dev/null | grep -q "install ok installed"; then
        $asRoot env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq digitshifter >"$work/remove.log" 2>&1 \
            || { cat "$work/remove.log" >&2; echo "40-package: could not remove the package" >&2; status=1; }
    fi
    rm -rf "$work"
    [ "$status" -eq 0 ] || echo "40-package: FAILED${stepName:+ while: $stepName}" >&2
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

step build
# Debian's own build flags, so every object in the package is hardened, not just main.
flags() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DDIGITSHIFTER_BUILD_WINDOW=ON -DDIGITSHIFTER_BUILD_BENCHMARKS=OFF -DDIGITSHIFTER_PACKAGE_HARDENING=ON \
    "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" \
    "-DCMAKE_MODULE_LINKER_FLAGS=$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the build failed"; }

step package
rm -f "$build"/package/*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$build/package") >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
set -- "$build"/package/digitshifter_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "expected one digitshifter_*.deb in $build/package, found: $*"; fi
deb=$1

step contents
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb -f "$deb" Package)" = digitshifter ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not the project's $version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
case $(dpkg-deb -f "$deb" Section) in math | utils) ;; *) fail "section is not math or utils" ;; esac
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>=' || fail "dependencies were not computed (no libc6)"
dpkg-deb -f "$deb" Depends | grep -q 'libatk-bridge2.0-0' || fail "the screen readers' bridge is not a dependency"
# GLFW is linked in; what it loads at run time for Wayland must still come with the package.
dpkg-deb -f "$deb" Depends | grep -q 'libglfw' && fail "the package depends on a shared GLFW"
dpkg-deb -f "$deb" Depends | grep -q 'libwayland-client0' || fail "the Wayland client library is not a dependency"
dpkg-deb -f "$deb" Recommends | grep -q 'at-spi2-core' || fail "the accessibility bus is not recommended"
# The title bar's plugin on GNOME: GTK's first, cairo's where the release has no GTK one.
dpkg-deb -f "$deb" Recommends | grep -q 'libdecor-0-plugin-1-gtk | libdecor-0-plugin-1-cairo' \
    || fail "libdecor's GTK plugin, or else its cairo one, is not recommended"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no long description"

dpkg-deb -c "$deb" >"$work/contents"
awk '
    $2 != "root/root" { print "not owned by root: " $6; bad = 1 }
    substr($1, 1, 1) == "d" && $1 != "drwxr-xr-x" { print "directory mode " $1 ": " $6; bad = 1 }
    substr($1, 1, 1) == "-" && $6 == "./usr/bin/digitshifter" && $1 != "-rwxr-xr-x" { print "program mode " $1; bad = 1 }
    substr($1, 1, 1) == "-" && $6 != "./usr/bin/digitshifter" && $1 != "-rw-r--r--" { print "file mode " $1 ": " $6; bad = 1 }
    substr($1, 1, 1) != "d" && substr($1, 1, 1) != "-" { print "unexpected entry: " $0; bad = 1 }
    END { exit bad }
' "$work/contents" >&2 || fail "wrong ownership or permissions in the package"
for path in ./usr/bin/digitshifter ./usr/share/applications/digitshifter.desktop \
    ./usr/share/man/man1/digitshifter.1.gz ./usr/share/doc/digitshifter/copyright \
    ./usr/share/doc/digitshifter/changelog.gz; do
    awk -v path="$path" '$6 == path { found = 1 } END { exit !found }' "$work/contents" || fail "missing: $path"
done
# The screen readers' module, in the package's own library folder.
awk '$6 ~ /^\.\/usr\/lib\/([^/]+\/)?digitshifter\/digitshifter-accessibility\.so$/ { found = 1 } END { exit !found }' \
    "$work/contents" || fail "missing: the accessibility module"
metainfo=$(awk '$6 ~ /^\.\/usr\/share\/metainfo\/[^/]+\.metainfo\.xml$/ { print $6 }' "$work/contents")
[ "$(echo "$metainfo" | grep -c .)" -eq 1 ] || fail "expected one metainfo file, found: $metainfo"

dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - >"$work/control"
awk '$1 ~ /^-/ && ($1 != "-rw-r--r--" || $2 != "root/root") { print "control member " $1 " " $2 ": " $6; bad = 1 }
     END { exit bad }' "$work/control" >&2 || fail "wrong permissions on the control members"
grep -q ' \./md5sums$' "$work/control" || fail "no md5sums"
mkdir "$work/tree"
dpkg-deb -R "$deb" "$work/tree"
(cd "$work/tree" && md5sum --quiet -c DEBIAN/md5sums) || fail "md5sums do not match the contents"
# The icon the desktop entry names, as SVG and at every PNG size, in hicolor's apps folders.
icon=$(sed -n 's/^Icon=//p' "$work/tree/usr/share/applications/digitshifter.desktop")
[ -n "$icon" ] || fail "the desktop entry names no icon"
for path in "./usr/share/icons/hicolor/scalable/apps/$icon.svg" $(for size in 16 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x$size/apps/$icon.png"; done); do
    awk -v path="$path" '$6 == path { found = 1 } END { exit !found }' "$work/contents" || fail "missing icon: $path"
done
gzip -t "$work/tree/usr/share/man/man1/digitshifter.1.gz" "$work/tree/usr/share/doc/digitshifter/changelog.gz"
changelogVersion=$(gzip -dc "$work/tree/usr/share/doc/digitshifter/changelog.gz" | sed -n '1s/^digitshifter (\([^)]*\)).*/\1/p')
[ "$changelogVersion" = "$version" ] || fail "the changelog's latest entry is $changelogVersion, not $version"
grep -q "<release version=\"$version\"" "$work/tree/$metainfo" || fail "the metainfo has no release $version"

step validators
desktop-file-validate "$work/tree/usr/share/applications/digitshifter.desktop" || fail "invalid desktop entry"
# AppStream 1.0 warns when a program names no home page, and the project has
# published none yet (DIGITSHIFTER_HOMEPAGE_URL): that one warning, and no
# other, is let through, here and in lintian's run of the same validator.
lintianExceptions=""
if ! appstreamcli validate --no-net "$work/tree/$metainfo" >"$work/appstream.log" 2>&1; then
    if grep -q '<url type="homepage">' "$work/tree/$metainfo" || ! grep -q 'url-homepage-missing' "$work/appstream.log" ||
        ! appstreamcli validate --no-net --override=url-homepage-missing=info "$work/tree/$metainfo" \
            >"$work/appstream.log" 2>&1; then
        cat "$work/appstream.log" >&2
        fail "invalid AppStream metadata"
    fi
    lintianExceptions="--suppress-tags appstream-metadata-validation-failed"
    echo "   AppStream: valid but for the missing home page"
fi
id=$(basename "$metainfo" .metainfo.xml)
grep -q "<id>$id</id>" "$work/tree/$metainfo" || fail "the metainfo file name does not match its id"

step lintian
lintianStatus=0
# lintian leaves its ELF cache files behind in TMPDIR.
# shellcheck disable=SC2086 # none or two words
TMPDIR="$work" lintian --display-info --pedantic --fail-on error,warning $lintianExceptions "$deb" >"$work/lintian.log" 2>"$work/lintian.err" \
    || lintianStatus=$?
sed 's/^/   /' "$work/lintian.log"
if [ "$lintianStatus" -ne 0 ] || grep -q '^[EW]: ' "$work/lintian.log"; then
    cat "$work/lintian.err" >&2
    fail "lintian reported errors or warnings (status $lintianStatus)"
fi
lintianNotes=$(grep -c '^[IPX]: ' "$work/lintian.log" || true)

step install
$asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "apt-get could not install the package"; }
[ -x /usr/bin/digitshifter ] || fail "/usr/bin/digitshifter is missing after installing"
# Our icons activate hicolor-icon-theme's file trigger on /usr/share/icons/hicolor, which refreshes the icon cache; apt names it when it runs.
grep -q '^Processing triggers for hicolor-icon-theme ' "$work/install.log" \
    || { cat "$work/install.log" >&2; fail "installing did not run hicolor-icon-theme's icon cache trigger"; }

step "no display"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 /usr/bin/digitshifter >"$work/headless.out" 2>"$work/headless.err" \
    || status=$?
[ "$status" -eq 1 ] || fail "without a display the program exited with status $status, not 1"
grep -q '^digitshifter: cannot open a window: ' "$work/headless.err" \
    || fail "without a display the program wrote: $(cat "$work/headless.err")"

step window
timeout 120 xvfb-run -a -e "$work/xvfb.log" -s "-screen 0 1280x800x24" "$self" --window-check "$work" \
    || { cat "$work/xvfb.log" >&2; fail "the window check failed"; }

step wayland
# A native Wayland window on a headless compositor, closed by the compositor's request.
# The tests' own keyboard and pointer for the compositor, from the test build.
"$root/scripts/build.sh" test --target waylandInput >"$work/waylandInput.log" 2>&1 \
    || { cat "$work/waylandInput.log" >&2; fail "could not build the Wayland tests' input helper"; }
PYTHONPATH="$root" /usr/bin/python3 -m tests.e2e.waylandScenarios --program /usr/bin/digitshifter \
    --input "$root/build/tests/e2e/waylandInput" native \
    >"$work/wayland.log" 2>&1 || { cat "$work/wayland.log" >&2; fail "the Wayland window check failed"; }

step remove
$asRoot env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq digitshifter >"$work/remove.log" 2>&1 \
    || { cat "$work/remove.log" >&2; fail "apt-get could not remove the package"; }
[ ! -e /usr/bin/digitshifter ] || fail "/usr/bin/digitshifter is still there after removing the package"

step finished
echo "40-package: $(basename "$deb") ($(($(stat -c %s "$deb") / 1024)) KiB), Depends: $(dpkg-deb -f "$deb" Depends); Recommends: $(dpkg-deb -f "$deb" Recommends)"
echo "40-package: lintian found no errors or warnings ($lintianNotes info or pedantic notes)"
echo "40-package: installed, opened and closed its window on X11 and on Wayland, removed; $times; total $(($(date +%s) - started)) s"
