#!/usr/bin/env bash
# Installs what is missing, builds the program and starts its window, with an example tree of Cyrillic
# names ready to be copied. On a machine without a display it says so and shows copier-cli copying the
# example tree instead: the operation log, the status lines, the copied tree and the results file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

example=build/example
make_example_tree() {
  rm -rf "$example"
  mkdir -p "$example/Фото/2010" "$example/Фото/Отпуск" "$example/Фото/пустая папка" "$example/program"
  echo "Письмо маме" >"$example/Фото/письмо.txt"
  head -c 5000000 /dev/urandom >"$example/Фото/2010/снимок.jpg"
  head -c 20000 /dev/urandom >"$example/Фото/Отпуск/море.jpg"
  echo "черновик" >"$example/Фото/Отпуск/заметки.bak"
}

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  bash scripts/install_missing.sh "${build_packages[@]}" "${window_packages[@]}"
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCOPIER_BUILD_TESTS=OFF -DCOPIER_BUILD_UI=ON >/dev/null
  cmake --build build/release -j "$(nproc)" --target copier
  make_example_tree
  # The window opens with the example's folders filled in: "Выполнить" copies it.
  printf 'Исходная папка=%s\r\nКонечная папка=%s\r\n' "$PWD/$example/Фото" "$PWD/$example/Архив" |
    iconv -f UTF-8 -t WINDOWS-1251 >"$example/program/Программа.ini"
  echo "== copier, with the folders of an example filled in; the results file goes to $example/program"
  exec build/release/copier --program-folder "$example/program"
fi

echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot be shown;"
echo "this runs the same copy with the command-line program copier-cli instead."
echo
bash scripts/install_missing.sh "${build_packages[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCOPIER_BUILD_TESTS=OFF -DCOPIER_BUILD_UI=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target copier-cli
make_example_tree

echo "== copier-cli --source Фото --dest Архив --priority '*.jpg' --main-list --forbid '*.bak'"
(cd "$example" && ../release/copier-cli --program-folder program --source Фото --dest Архив \
  --priority '*.jpg' --main-list --forbid '*.bak') || true
echo
echo "== the copied tree"
(cd "$example" && find Архив | sort)
echo
echo "== the results file, a job file that can be run again with copier-cli --job"
iconv -f WINDOWS-1251 -t UTF-8 "$example"/program/*.txt
