# Sourced by the scripts that photograph the windows: one build of the program and its demo windows,
# without the sanitizers, shared by them. COPIER_BUILD_DIR names a configured build folder to use instead.
screenshots_build=${COPIER_BUILD_DIR:-build/screenshots-build}

# Builds the named targets into $screenshots_build.
build_for_screenshots() {
  cmake -S . -B "$screenshots_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPIER_SANITIZE=OFF >/dev/null
  cmake --build "$screenshots_build" --target "$@" -j "$(nproc)"
}
