/*
 * Builds an engine state for one job-list block on a temporary folder and drives TransferStep over
 * it. The constructor makes src and dst, points the driver at them, and starts the job list with
 * source, destination and folder lines. AddFile and AddLine append file lines, make the last one
 * current, and keep LineSizes index for index with JobList. Each Step stamps the tick with now,
 * which the slice clock raises by clock_step at every reading.
 */
#include "support/one_block.h"

#include <algorithm>
#include <filesystem>

#include "common/paths.h"
#include "engine/source_deletion.h"
#include "job/job_list.h"
#include "job/tag_line.h"

namespace copier::test {

// Byte i is 'a' plus i mod 23, so the bytes repeat only every 23 places; for example, index 25
// gives 'c'.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

OneBlock::OneBlock() {
  temp.MakeFolder("src");
  temp.MakeFolder("dst");
  state.Clock = [this] { return now += clock_step; };
  state.Driver.RunState = RunStateValue::Process;
  state.Driver.Stage = OperationStage::Transfer;
  state.Driver.TransferBuffer.resize(kChunk);
  state.Driver.CurrentSourceFolder = temp.Child("src");
  state.Driver.CurrentDestinationFolder = temp.Child("dst");
  state.JobList = {SourceLine(temp.Child("src")), DestinationLine(temp.Child("dst")), FolderLine("")};
  // One zero size for each of the three header lines keeps LineSizes aligned with JobList.
  state.LineSizes.assign(state.JobList.size(), 0);
}

void OneBlock::AddFile(std::string_view relative, std::string_view bytes, std::string_view info) {
  temp.MakeFolder("src" + FolderPart(relative));
  temp.WriteFile("src" + std::string(relative), bytes);
  AddLine(relative, static_cast<std::int64_t>(bytes.size()), info);
}

void OneBlock::AddLine(std::string_view relative, std::int64_t size, std::string_view info) {
  state.JobList.push_back(FileLine(relative, SizeText(size), info));
  state.LineSizes.push_back(size);
  state.Driver.CurrentLineIndex = std::ssize(state.JobList) - 1;
}

TransferResult OneBlock::Step(TransferMode mode) {
  // The tick starts at the clock's current value, so a slice is measured from here.
  context.TickStart = now;
  const TransferResult result = TransferStep(state, window, context, mode);
  DeleteSourcesOfDurableCopies(state, window);
  return result;
}

TransferResult OneBlock::RunFile() {
  TransferResult result = Step(TransferMode::Start);
  // Any result other than SliceUsedUp ends the file and is returned.
  while (result == TransferResult::SliceUsedUp)
    result = Step(TransferMode::Continue);
  return result;
}

std::string OneBlock::Info() const {
  return GetAttribute(state.JobList[static_cast<std::size_t>(state.Driver.CurrentLineIndex)], kFileTag,
                      kInfoAttribute);
}

bool OneBlock::Logged(LogCategory category) const {
  const auto& lines = state.Log.Lines();
  return std::find(lines.begin(), lines.end(), CategoryText(category)) != lines.end();
}

bool OneBlock::Exists(std::string_view relative) const {
  return std::filesystem::exists(temp.OsChild(relative));
}

}  // namespace copier::test
