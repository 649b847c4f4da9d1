#!/bin/sh
# Installs the Debian packages listed in the given files under scripts/packages/
# that are not installed yet; does nothing (and needs no network) when all are.
set -eu
here=$(dirname "$0")

missing=""
for list in "$@"; do
    for package in $(grep -v '^#' "$here/packages/$list.txt"); do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $package"
        fi
    done
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then asRoot=""; else asRoot="sudo"; fi
$asRoot apt-get update -qq
DEBIAN_FRONTEND=noninteractive $asRoot apt-get install -y -qq --no-install-recommends $missing
