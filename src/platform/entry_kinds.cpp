#include "platform/entry_kinds.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/extended_attributes.h"
#include "platform/file_metadata.h"
#include "platform/replace_lock.h"
#include "platform/temporary_names.h"

namespace copier {

namespace {

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::RegularFile;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::SymbolicLink;
  if (S_ISFIFO(mode)) return EntryKind::Fifo;
  if (S_ISSOCK(mode)) return EntryKind::Socket;
  return EntryKind::Device;
}

std::optional<struct stat> StatusOf(const HeldFolder& folder) {
  struct stat status {};
  if (!folder.IsOpen() ||
      fstatat(folder.Descriptor(), folder.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return status;
}

std::optional<std::string> LinkText(const HeldFolder& folder, std::size_t size) {
  // A link's size is the length of its text, but the link may change between the look and the read: a
  // text that fills the buffer may have been cut.
  std::vector<char> text(size + 2);
  const ssize_t length = readlinkat(folder.Descriptor(), folder.Name().c_str(), text.data(), text.size());
  if (length < 0 || static_cast<std::size_t>(length) >= text.size()) return std::nullopt;
  return std::string(text.data(), static_cast<std::size_t>(length));
}

// Makes an entry of the given name in the target's folder.
using MakeEntry = std::function<bool(const std::string& name)>;

// Made under the target's name, or, when replacing, under a fresh hidden name that one rename then puts
// in place of the old entry, so the old one is never missing before the new one is whole. `finish` runs
// on the entry before the rename.
bool MakeInPlace(const HeldFolder& target, bool replace, const MakeEntry& make, const MakeEntry& finish) {
  if (!replace) return make(target.Name()) && finish(target.Name());
  const int folder = target.Descriptor();
  const std::string temporary = TemporaryName();
  if (!make(temporary)) return false;
  const bool placed = finish(temporary) && LockReplaced(folder, target.Name()) &&
                      renameat(folder, temporary.c_str(), folder, target.Name().c_str()) == 0;
  if (!placed) {
    const int reason = errno;
    unlinkat(folder, temporary.c_str(), 0);
    errno = reason;
  }
  return placed;
}

}  // namespace

EntryKind KindOf(PathBelow path) {
  const auto status = StatusOf(HoldFolderOf(path));
  return status ? KindOfMode(status->st_mode) : EntryKind::Missing;
}

std::optional<std::string> LinkTextOf(PathBelow path) {
  const HeldFolder folder = HoldFolderOf(path);
  const auto status = StatusOf(folder);
  if (!status || !S_ISLNK(status->st_mode)) return std::nullopt;
  return LinkText(folder, static_cast<std::size_t>(status->st_size));
}

SpecialPlacement RecreateSpecial(PathBelow source, PathBelow target, bool replace, bool link_metadata) {
  const HeldFolder source_folder = HoldFolderOf(source);
  const HeldFolder target_folder = HoldFolderOf(target);
  const auto status = StatusOf(source_folder);
  const auto metadata = MetadataOf(source);
  if (!status || !metadata || !target_folder.IsOpen()) return {};
  const int folder = target_folder.Descriptor();
  MakeEntry make;
  switch (KindOfMode(status->st_mode)) {
    case EntryKind::SymbolicLink: {
      const auto text = LinkText(source_folder, static_cast<std::size_t>(status->st_size));
      if (!text) return {};
      make = [folder, text = *text](const std::string& name) {
        return symlinkat(text.c_str(), folder, name.c_str()) == 0;
      };
      break;
    }
    case EntryKind::Fifo:
    case EntryKind::Device:
    // A socket node is only a name that a program may bind to; the node made here is one too, as
    // `cp -a` makes it, bound by nobody yet.
    case EntryKind::Socket:
      make = [folder, mode = status->st_mode & (S_IFMT | 0777), device = status->st_rdev](
                 const std::string& name) { return mknodat(folder, name.c_str(), mode, device) == 0; };
      break;
    default:
      return {};
  }
  SpecialPlacement placement;
  const MakeEntry made = [&](const std::string& name) {
    if (make(name)) return true;
    placement.not_kept.special_files = RefusedByDesign(errno);
    return false;
  };
  const ExtendedAttributes attributes = ExtendedAttributesOf(source_folder);
  const bool link = S_ISLNK(status->st_mode);
  const MakeEntry finish = [&](const std::string& name) {
    if (link && !link_metadata) {
      placement.not_kept.link_metadata = true;
    } else {
      const MetadataApplied applied = ApplyMetadata(target_folder, name, *metadata);
      placement.not_kept |= applied.not_kept;
      if (!applied.applied) return false;
    }
    placement.missing_attributes = GiveExtendedAttributes(target_folder, name, attributes);
    return true;
  };
  placement.placed = MakeInPlace(target_folder, replace, made, finish);
  return placement;
}

bool DeleteSpecial(PathBelow path) {
  const HeldFolder folder = HoldFolderOf(path);
  const auto status = StatusOf(folder);
  if (!status || S_ISREG(status->st_mode) || S_ISDIR(status->st_mode)) return false;
  return unlinkat(folder.Descriptor(), folder.Name().c_str(), 0) == 0;
}

bool LinkExisting(PathBelow existing, PathBelow target, bool replace) {
  const HeldFolder existing_folder = HoldFolderOf(existing);
  const HeldFolder target_folder = HoldFolderOf(target);
  if (!existing_folder.IsOpen() || !target_folder.IsOpen()) return false;
  const int folder = target_folder.Descriptor();
  const MakeEntry make = [&](const std::string& name) {
    return linkat(existing_folder.Descriptor(), existing_folder.Name().c_str(), folder, name.c_str(), 0) == 0;
  };
  const MakeEntry nothing_more = [](const std::string&) { return true; };
  return MakeInPlace(target_folder, replace, make, nothing_more);
}

}  // namespace copier
