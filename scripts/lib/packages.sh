# Sourced by the scripts: the Debian packages each kind of work needs, in one place, so that the scripts
# cannot drift apart. Pass the lists to scripts/install_missing.sh.

# Compiling the engine and copier-cli.
build_packages=(g++ cmake make libxxhash-dev liburing-dev)
# The windows: Qt 6 with its X and Wayland platform plugins and its Russian texts, and fonts with
# Cyrillic letters.
window_packages=(qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins qt6-wayland qt6-translations-l10n
  fonts-liberation2 fonts-dejavu-core)
# The tests and the benchmarks; the file systems users write to, which the tests make and mount: NTFS,
# exFAT, btrfs, xfs, and an sshfs share served by a loopback sshd.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev util-linux ntfs-3g exfat-fuse exfatprogs btrfs-progs
  xfsprogs fuse3 sshfs openssh-server openssh-client)
# The fuzz targets, built with clang's libFuzzer.
fuzz_packages=(clang-14 libclang-rt-14-dev cmake make libxxhash-dev liburing-dev)
# Windows shown on a real X server, driven and photographed.
x_packages=(xvfb openbox x11-xserver-utils x11-apps x11-utils x11-xkb-utils xdotool xclip imagemagick python3-xlib)
# Building for Windows with mingw-w64 and running the tests under wine; the build also needs cmake, the
# xxhash header (build_packages) and GoogleTest's source (libgtest-dev, test_packages).
windows_packages=(g++-mingw-w64-x86-64-posix wine64 wine)
# Building the Debian package and checking it.
package_packages=(dpkg-dev lintian)
