#!/bin/sh
# Installs the Debian packages listed in the given files under scripts/packages/
# that are not installed yet; does nothing (and needs no network) when all are.
set -eu
here=$(dirname "$0")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# A name ending in "?" is wanted only where the release has the package.
inRelease() { apt-cache show "$1" >/dev/null 2>&1; }

missing=""
optional=""
for list in "$@"; do
    for package in $(grep -v '^#' "$here/packages/$list.txt"); do
        case $package in
            *\?) installed "${package%\?}" || optional="$optional ${package%\?}" ;;
            *) installed "$package" || missing="$missing $package" ;;
        esac
    done
done
wanted() { for package in $optional; do inRelease "$package" && echo "$package"; done; }
missing="$missing $(wanted | tr '\n' ' ')"
[ -z "$(echo $missing)" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then asRoot=""; else asRoot="sudo"; fi
$asRoot apt-get update -qq
# The package lists are fresh now: the release's own optional ones are known.
missing="$missing $(wanted | tr '\n' ' ')"
missing=$(echo $missing | tr ' ' '\n' | sort -u | tr '\n' ' ')
echo "Installing: $missing"
DEBIAN_FRONTEND=noninteractive $asRoot apt-get install -y -qq --no-install-recommends $missing
