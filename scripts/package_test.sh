#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: its contents, its declared
# dependencies, lintian, and the copier-cli it holds run from a temporary root on a real copy.
#   bash scripts/package_test.sh [build folder]      (passed on to scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/package.sh "$@"
package=$(echo build/package/copier_*_amd64.deb)
fail() {
  echo "package_test: $*" >&2
  exit 1
}

echo "== contents of $package"
contents=$(dpkg-deb -c "$package")
echo "$contents"
for path in usr/bin/copier usr/bin/copier-cli usr/share/applications/copier.desktop \
  usr/share/icons/hicolor/scalable/apps/copier.svg usr/share/man/man1/copier.1.gz \
  usr/share/man/man1/copier-cli.1.gz usr/share/doc/copier/copyright usr/share/doc/copier/changelog.gz; do
  grep -q " \./$path\$" <<<"$contents" || fail "the package lacks /$path"
done

# dpkg-shlibdeps' reading of the binaries: the Qt libraries the window links, and the C++ runtime.
depends=$(dpkg-deb -f "$package" Depends)
echo "== Depends: $depends"
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6; do
  grep -qxF "$library" <<<"$depended" || fail "the package does not depend on $library"
done

echo "== lintian"
lintian --fail-on error "$package"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$package" "$work/root"
cli=$work/root/usr/bin/copier-cli
version=$(dpkg-deb -f "$package" Version)
[[ $("$cli" --version) == "copier-cli $version" ]] || fail "copier-cli --version does not say $version"
# The version is set once, in CMakeLists.txt; the texts written by hand must follow it.
zcat "$work/root/usr/share/doc/copier/changelog.gz" | head -n 1 | grep -qF "copier ($version)" ||
  fail "the changelog's last entry is not for $version"
for page in copier copier-cli; do
  zcat "$work/root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"copier $version\"" ||
    fail "the manual page $page(1) is not for $version"
done

# A copy by an ordinary user, who may not write the folder the program lies in: the results file goes to
# the user's data folder.
mkdir -p "$work/Фото/2010" "$work/Архив" "$work/home"
echo "Письмо маме" >"$work/Фото/письмо.txt"
head -c 300000 /dev/urandom >"$work/Фото/2010/снимок.jpg"
user=()
if ((EUID == 0)); then
  chmod -R a+rwX "$work/Фото" "$work/Архив" "$work/home"
  chmod a+rx "$work"
  user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$work" && "${user[@]}" env -i HOME="$work/home" "$cli" --source Фото --dest Архив --quiet) ||
  fail "the unpacked copier-cli did not copy"
diff -r "$work/Фото" "$work/Архив/Фото" || fail "the copy differs from the source"
results=$(find "$work/home/.local/share/copier" -name '*.txt' | wc -l)
((results == 1)) || fail "no results file in ~/.local/share/copier"
grep -q ' \./usr/bin/copier\.portable$' <<<"$contents" && fail "the package holds the portable marker"

# Root may write the folder the program lies in, but an installed program never writes there.
if ((EUID == 0)); then
  mkdir -p "$work/root-home"
  (cd "$work" && env -i HOME="$work/root-home" "$cli" --source Фото --dest Корень --quiet) ||
    fail "the unpacked copier-cli did not copy as root"
  [[ -z $(find "$work/root/usr/bin" -name '*.txt') ]] || fail "root's run wrote its results beside the program"
  results=$(find "$work/root-home/.local/share/copier" -name '*.txt' | wc -l)
  ((results == 1)) || fail "no results file in root's ~/.local/share/copier"
fi
echo "package_test: $package holds what it should and its copier-cli copies"
