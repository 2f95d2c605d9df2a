#include "engine/destination_names.h"

#include <cerrno>

#include "common/paths.h"
#include "common/strings.h"
#include "platform/cp1251.h"
#include "platform/system.h"
#include "platform/windows_names.h"

namespace copier {

namespace {

std::string_view LastComponent(std::string_view path) {
  const std::size_t separator = path.find_last_of('\\');
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The names of the folder by their case-folded form, listed once per folder and again when a name is
// not found as it is spelt, which another program may have made since.
const std::string* SpellingOnDisk(TargetSpellings& spellings, const HeldFolder& held, const std::string& folder,
                                  const std::string& name) {
  const auto find = [&]() -> const std::string* {
    const auto found = spellings.ByFolded.find(LowerCase1251(name));
    return found == spellings.ByFolded.end() ? nullptr : &found->second;
  };
  if (spellings.Folder == folder) {
    const std::string* known = find();
    if (known != nullptr && *known == name) return known;
  }
  spellings = {folder, {}};
  for (const FolderEntry& entry : ListFolder(*held.Folder(), "*").value_or(std::vector<FolderEntry>{}))
    spellings.ByFolded.emplace(LowerCase1251(entry.name), entry.name);
  return find();
}

}  // namespace

std::optional<std::string> CaseCollision(EngineState& state, PathBelow target) {
  const HeldFolder held = HoldFolderOf(target);
  TransferState& transfer = state.Transfer;
  if (!held.IsOpen() || !transfer.Ways.Of(held).folds_case) return std::nullopt;
  const std::string name(LastComponent(target.relative));
  const std::string* spelt =
      SpellingOnDisk(transfer.Spellings, held, FolderPart(transfer.CurrentTargetPath), name);
  if (spelt != nullptr && *spelt == name) return std::nullopt;
  const std::string other = spelt != nullptr ? "«"_cp + *spelt + "» и "_cp : std::string();
  return "на этом диске "_cp + other + "«"_cp + name + "» — одно имя: регистр букв не различается"_cp;
}

std::string TargetFailureReason(EngineState& state, PathBelow target, std::string_view refused_part) {
  const int error = errno;
  std::string reason = LastFailureReason();
  if (error == EEXIST) {
    if (std::optional<std::string> collision = CaseCollision(state, target)) return *collision;
  }
  // exFAT through FUSE answers a refused name with ENOENT, NTFS with EINVAL.
  if (error == EINVAL || error == ENOENT || error == EILSEQ) {
    if (std::optional<std::string> refusal = WindowsRefusal(refused_part)) return *refusal + " (" + reason + ")";
  }
  return reason;
}

}  // namespace copier
