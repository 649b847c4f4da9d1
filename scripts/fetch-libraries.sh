#!/bin/sh
# Fetches the sources of GLFW 3.4 and Dear ImGui 1.90.1 into external/, once,
# for every build folder to share: Debian 12 has only GLFW 3.3.8 and ImGui
# 1.86. They are Debian 13's source packages, taken with apt-get source through
# a source list of our own that is handed to apt for this call alone, so the
# system's apt sources stay as they are; apt checks them against Debian's
# signed release. The patches under cmake/patches/ are applied on extraction.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
external=$root/external
glfwVersion=3.4-3
imguiVersion=1.90.1+ds-1

# The stamp names the versions and the patches: a change to either fetches again.
stamp=$( (echo "$glfwVersion $imguiVersion"; cat "$root"/cmake/patches/*.patch) | cksum | cut -d ' ' -f 1)
[ "$(cat "$external/stamp" 2>/dev/null)" = "$stamp" ] && exit 0

echo "Fetching the sources of GLFW $glfwVersion and Dear ImGui $imguiVersion (Debian 13)"
rm -rf "$external"
mkdir -p "$external/apt/lists/partial" "$external/download"
# From the mirror that the system's apt uses, so a machine behind its own mirror or proxy works.
echo "deb-src $("$root/scripts/debian-mirror.sh") trixie main" >"$external/apt/sources.list"
# Signed-By is left to apt's own keyring, which holds Debian 13's archive key.
set -- -o Dir::Etc::sourcelist="$external/apt/sources.list" -o Dir::Etc::sourceparts=- \
    -o Dir::State::Lists="$external/apt/lists" -o APT::Get::List-Cleanup=0 -o APT::Sandbox::User=root -qq
apt-get "$@" update
(cd "$external/download" && apt-get "$@" source --download-only "glfw3=$glfwVersion" "imgui=$imguiVersion")

# dpkg-source checks each file against the .dsc, whose checksums apt checked
# against the release; the maintainers' own signatures need keys that Debian 12
# does not carry, so its warning about them is only shown when extraction fails.
for package in "glfw3_$glfwVersion glfw" "imgui_$imguiVersion imgui"; do
    set -- $package
    (cd "$external/download" && dpkg-source --no-copy -x "$1.dsc" "$external/$2" >"$external/$2.log" 2>&1) ||
        { cat "$external/$2.log" >&2; exit 1; }
    rm "$external/$2.log"
done
for patch in "$root"/cmake/patches/glfw-*.patch; do
    patch -s --no-backup-if-mismatch -d "$external/glfw" -p1 <"$patch"
done
rm -rf "$external/download" "$external/apt"
echo "$stamp" >"$external/stamp"
