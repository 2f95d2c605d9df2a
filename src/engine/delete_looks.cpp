#include "engine/delete_looks.h"

#include <cstddef>

#include "engine/engine_state.h"
#include "job/tag_line.h"

namespace copier {

namespace {

// As many as the platform hands to the system in one call.
constexpr std::size_t kLooksAtOnce = 256;
constexpr double kLookLifetimeMilliseconds = 100;

bool HoldsLookFor(const DeleteLooks& looks, const EngineState& state, double now) {
  const DriverState& driver = state.Driver;
  const LineIndex line = driver.CurrentLineIndex;
  return !looks.Places.empty() && looks.SourceFolder == driver.CurrentSourceFolder &&
         looks.Pass == driver.CurrentPass && line >= looks.First &&
         line - looks.First < static_cast<LineIndex>(looks.Places.size()) &&
         now - looks.TakenAt <= kLookLifetimeMilliseconds;
}

}  // namespace

const PlaceBelow& LookBeforeDelete(EngineState& state) {
  DeleteLooks& looks = state.Transfer.Looks;
  const DriverState& driver = state.Driver;
  const double now = state.Clock();
  if (!HoldsLookFor(looks, state, now)) {
    // The file lines from this one to its folder's end: a folder's files stand together below its line.
    std::vector<std::string> relatives;
    const LineList& lines = state.JobList;
    for (auto i = static_cast<std::size_t>(driver.CurrentLineIndex);
         i < lines.size() && relatives.size() < kLooksAtOnce && IsFileLine(lines[i]); ++i) {
      relatives.push_back(GetAttribute(lines[i], kFileTag, kPathAttribute));
    }
    NamedFolder& folder = state.Driver.Folders.Of(driver.CurrentSourceFolder);
    looks = {driver.CurrentSourceFolder, driver.CurrentPass, driver.CurrentLineIndex, now,
             LookUpAll(folder, relatives, &state.Transfer.SourceFolders)};
  }
  return looks.Places[static_cast<std::size_t>(driver.CurrentLineIndex - looks.First)];
}

}  // namespace copier
