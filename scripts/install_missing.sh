#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing, waiting while another apt or dpkg runs.
set -euo pipefail

missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
((${#missing[@]})) || exit 0

export DEBIAN_FRONTEND=noninteractive
wait_for_lock=(-o DPkg::Lock::Timeout=900)
apt-get "${wait_for_lock[@]}" update -q
apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
