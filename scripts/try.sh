#!/usr/bin/env bash
# Installs what is missing, builds copier-cli and copies an example tree with it, so that a new user sees
# the program at work: the operation log, the status lines, the copied tree and the results file.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_missing.sh g++ cmake make
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCOPIER_BUILD_TESTS=OFF -DCOPIER_BUILD_UI=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target copier-cli

example=build/example
rm -rf "$example"
mkdir -p "$example/Фото/2010" "$example/Фото/Отпуск" "$example/Фото/пустая папка" "$example/program"
echo "Письмо маме" >"$example/Фото/письмо.txt"
head -c 5000000 /dev/urandom >"$example/Фото/2010/снимок.jpg"
head -c 20000 /dev/urandom >"$example/Фото/Отпуск/море.jpg"
echo "черновик" >"$example/Фото/Отпуск/заметки.bak"

echo "== copier-cli --source Фото --dest Архив --priority '*.jpg' --main-list --forbid '*.bak'"
(cd "$example" && ../release/copier-cli --program-folder program --source Фото --dest Архив \
  --priority '*.jpg' --main-list --forbid '*.bak') || true
echo
echo "== the copied tree"
(cd "$example" && find Архив | sort)
echo
echo "== the results file, a job file that can be run again with copier-cli --job"
iconv -f WINDOWS-1251 -t UTF-8 "$example"/program/*.txt
