#!/bin/sh
# Installs the Debian packages listed in the given files under scripts/packages/
# that are not installed yet; does nothing (and needs no network) when all are.
# A line "a | b" names alternatives: the first that the release has (as apt's
# lists say) is the one wanted, the last when apt knows none of them.
set -eu
here=$(dirname "$0")

chosen() {
    case $1 in *'|'*) ;; *) echo "$1"; return ;; esac
    last=""
    for alternative in $(echo "$1" | tr '|' ' '); do
        apt-cache show "$alternative" >/dev/null 2>&1 && { echo "$alternative"; return; }
        last=$alternative
    done
    echo "$last"
}

missing=""
for list in "$@"; do
    while read -r line; do
        case $line in '' | '#'*) continue ;; esac
        package=$(chosen "$line")
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $package"
        fi
    done <"$here/packages/$list.txt"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then asRoot=""; else asRoot="sudo"; fi
$asRoot apt-get update -qq
DEBIAN_FRONTEND=noninteractive $asRoot apt-get install -y -qq --no-install-recommends $missing
