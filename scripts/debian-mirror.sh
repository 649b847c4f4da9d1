#!/bin/sh
# Prints the Debian mirror that this machine's apt configuration uses for its
# own release (Debian's archive, a local mirror or a caching proxy's address),
# so that what the project fetches from Debian comes the same way.
set -eu
mirror() {
    apt-get indextargets --format '$(REPO_URI) $(LABEL) $(TARGET_OF)' |
        awk '$2 == "Debian" && $3 == "deb" { print $1; exit }'
}
found=$(mirror)
# apt reads its lists for this, so a machine without any makes them first.
[ -n "$found" ] || { apt-get update -qq >&2; found=$(mirror); }
[ -n "$found" ] || { echo "$0: apt's configuration names no Debian mirror" >&2; exit 1; }
echo "$found"
