/*
 * Tests, creates, splits and resolves paths over the platform's attribute and folder calls. IsFile
 * accepts a path only when its rebuilt name has an attribute word found exactly in
 * kFileAttributeSets; splitting accepts either separator, while built paths join with a backslash
 * unless the base is POSIX. ResolveDrivePath hands relative forms to ExpandDotPath and probes
 * drive letters with IsFile.
 */
#include "common/paths.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/strings.h"

namespace copier {

namespace {

// Matched by whole value, not by bit: a word counts as a file only if it equals one entry here.
constexpr std::array<FileAttributes, 38> kFileAttributeSets = {
    0x1,   0x2,    0x3,    0x4,    0x5,    0x6,    0x7,    0x20,   0x21,   0x22,   0x23,   0x24,  0x25,
    0x26,  0x27,   0x80,   0x120,  0x121,  0x122,  0x800,  0x820,  0x821,  0x822,  0x823,  0x824, 0x825,
    0x826, 0x2006, 0x2020, 0x2021, 0x2022, 0x2023, 0x2024, 0x2025, 0x2026, 0x2820, 0x2821, 0x2822};

constexpr std::array<FileAttributes, 26> kFolderAttributeSets = {
    0x10,  0x11,  0x12,  0x13,  0x14,  0x15,   0x16,   0x30,   0x31,   0x32,   0x810,  0x811,  0x812,
    0x813, 0x814, 0x815, 0x816, 0x817, 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2016, 0x2810};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::size_t LastSeparator(std::string_view path) {
  return path.find_last_of("\\/");
}

}  // namespace

bool InFileAttributeSets(FileAttributes attributes) {
  return std::ranges::find(kFileAttributeSets, attributes) != kFileAttributeSets.end();
}

bool InFolderAttributeSets(FileAttributes attributes) {
  return std::ranges::find(kFolderAttributeSets, attributes) != kFolderAttributeSets.end();
}

namespace {

// The path a file check looks at: the name as the system would store it, and none for a wildcard.
std::optional<std::string> CheckedFilePath(std::string_view path) {
  const std::string name = FileNamePart(path);
  // A name that is empty once its trailing dots go, as in "a\..", or that holds a wildcard, makes
  // IsFile false.
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return std::nullopt;
  const std::string folder = FolderPart(path);
  return folder.empty() ? name : folder + "\\" + name;
}

bool IsFileAttributes(const std::optional<FileAttributes>& attributes) {
  return attributes && InFileAttributeSets(*attributes);
}

}  // namespace

bool IsFile(std::string_view path) {
  const auto checked = CheckedFilePath(path);
  return checked && IsFileAttributes(AttributesOf(*checked));
}

bool IsFile(PathBelow path) {
  const auto checked = CheckedFilePath(path.relative);
  // Only the relative part is checked and rebuilt; the folder and cache pass as they are.
  return checked && IsFileAttributes(AttributesOf(PathBelow{path.folder, *checked, path.cache}));
}

bool IsFolder(std::string_view path) {
  return !path.empty() && CanEnterFolder(path);
}

bool CreateFolderPath(std::string_view path) {
  // Each prefix ending before a separator goes to CreateFolder with its result ignored, so "a\b\c"
  // tries "a", "a\b", then "a\b\c", which alone decides.
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) CreateFolder(path.substr(0, i));
  }
  return CreateFolder(path);
}

FolderCreation CreateFolderPath(PathBelow path) {
  const FolderCreation named = path.folder.CreateMissing();
  // An empty relative part, or one of only separators and dots, has no level below, so the named
  // folder's result is the answer.
  const bool nothing_below = path.relative.find_first_not_of("\\/.") == std::string_view::npos;
  if (named == FolderCreation::Failed || nothing_below) return named;
  return CreateFolderPathBelow(path);
}

PathParts SplitPath(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  const std::size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  std::size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: "x.d\f" has no extension, and
  // "C:\x\f.tar.gz" splits into "C:\x", "f.tar" and "gz".
  if (dot == std::string_view::npos || dot < name_start) dot = path.size();
  PathParts parts;
  parts.folder = std::string(path.substr(0, name_start == 0 ? 0 : name_start - 1));
  parts.base_name = std::string(path.substr(name_start, dot - name_start));
  parts.extension = dot < path.size() ? std::string(path.substr(dot + 1)) : std::string();
  return parts;
}

// The two below are asked of every file, often more than once: they cut the path where SplitPath would
// without building all three of its parts.
std::string FolderPart(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator));
}

// The name and its extension; a name without an extension loses the dots it ends in.
std::string FileNamePart(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  while (name.ends_with('.'))
    name.remove_suffix(1);
  return std::string(name);
}

std::string BelowProgramFolder(std::string_view program_folder, std::string_view path) {
  if (IsAbsolutePath(path) || program_folder.empty()) return std::string(path);
  return std::string(program_folder) + "\\" + std::string(path);
}

std::string ExpandDotPath(std::string_view program_folder, std::string_view path) {
  if (path.empty()) return {};
  std::string base(program_folder);
  // One trailing separator is dropped and the base loses a trailing backslash, so each join adds
  // exactly one.
  if (IsSeparator(path.back())) path.remove_suffix(1);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  std::string result(path);
  while (!path.empty() && path.front() == '.') {
    // A dot segment with nothing after it ("." or ".." alone) is the last segment.
    const std::size_t separator = path.find_first_of("\\/");
    const std::size_t segment = separator == std::string_view::npos ? path.size() : separator;
    path.remove_prefix(std::min(path.size(), segment + 1));
    // A two-character segment, as "..", moves the base up one folder: base "C:\Prog" with
    // "..\data" gives "C:\data", and "." alone gives "C:\Prog".
    if (segment == 2) base = FolderPart(base);
    // A POSIX base is joined with "/": there "\\" would be part of a name.
    const std::string_view joint = base.starts_with('/') ? "/" : "\\";
    result = path.empty() ? base : base + std::string(joint) + std::string(path);
  }
  return result;
}

std::string ResolveDrivePath(std::string_view program_folder, std::string_view path) {
  if (path.empty()) return {};
  std::string candidate(path);
  // A leading backslash means the program's folder: "\x" is treated as ".\x".
  if (candidate.front() == '\\') candidate.insert(0, ".");
  if (candidate.front() == '.') return ExpandDotPath(program_folder, candidate);
  // Both ":\x" and "?:\x" start the search at drive C.
  if (candidate.starts_with(":\\")) candidate.insert(0, "?");
  if (candidate.front() == '?') candidate.front() = 'C';
  candidate.front() = UpperCase1251(candidate.substr(0, 1)).front();
  // Anything still not of the form "X:\..." is returned unchanged.
  if (candidate.substr(1, 2) != ":\\") return std::string(path);
  const std::string rest = candidate.substr(1, 260);
  char letter = candidate.front();
  for (int tried = 0; tried < 26; ++tried) {
    const std::string drive_path = letter + rest;
    if (IsFile(drive_path)) return drive_path;
    // Letters run up to Z and wrap to C, never to A or B; the loop ends on reaching the first
    // letter again or after 26 tries.
    letter = letter == 'Z' ? 'C' : static_cast<char>(letter + 1);
    if (letter == candidate.front()) break;
  }
  // The caller's own text returns, not the uppercased or placeholder-filled one.
  return std::string(path);
}

}  // namespace copier
