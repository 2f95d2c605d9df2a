// The options of an operation as the main window shows them at this moment. The engine asks for them at
// the moment of use, never keeping a copy: the update interval and the pattern lists may change while an
// operation runs. The initial value of each field is its default, which a first start shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace copier {

enum class OperationMode { Copy, Move, Delete };

struct OperationOptions {
  OperationMode Mode = OperationMode::Copy;
  std::string SourceFolder;           // as typed
  std::string DestinationFolder;      // as typed; may stay empty in Delete mode
  std::string ChunkSize = "65536";    // bytes per read and write; parsed when an operation starts
  std::string UpdateInterval = "50";  // milliseconds of work per tick; parsed at every use (UpdateInterval)
  std::string PriorityPatterns;       // one wildcard pattern per line (CR LF between lines)
  std::string ForbiddenPatterns;      // the same
  std::string MinSizeMB = "0";  // the size range in megabytes, both bounds included; parsed at the start
  std::string MaxSizeMB = "2000";
  bool EmptyFolders = true;   // create (or remove) the job's empty folders at the finish
  bool AddNumber = false;     // put a sequence number in front of each target name
  bool RemoveNumber = false;  // take such a number off; wins over AddNumber
  std::string NumberSeparator = "_";
  std::string NumberDigits = "3";     // the least count of digits, as text
  bool FlattenToDestination = false;  // every file straight into the destination folder
  bool SaveResults = true;            // write the job list with its verdicts at the finish
  bool ReplaceExisting = false;       // overwrite existing target files
  // A target of the source's size and modification time counts as done, and nothing is read or written.
  bool SkipIdentical = false;
  bool VerifyCopies = false;  // read every finished copy back from the disk and compare it with its source
};

}  // namespace copier

namespace copier {

// The options of a first start, which every front end shows or takes where the user names nothing.
inline OperationOptions DefaultOptions() {
  return OperationOptions{};
}

// The numbers among the options, parsed once when an operation starts, after OptionsProblem (or, for a
// job file, ChunkSizeProblem) has accepted them.
struct OptionValues {
  std::int64_t ChunkSize = 0;
  double MinSizeMB = 0;
  double MaxSizeMB = 0;
};
OptionValues ParseOptionValues(const OperationOptions& options);

// Milliseconds of work per tick. Read anew at every use: the window leaves its field open while an
// operation runs, and a change counts from the next slice on.
std::int64_t UpdateInterval(const OperationOptions& options);

// The root a destination lies on: "D:\" for a Windows path; on this system every other path lies below
// "/".
std::string DriveRoot(std::string_view path);

// What keeps an operation from starting with these options, as the message the user is shown: the
// folders in the order they are checked (a relative one in the program's folder), then the chunk size.
// Nothing when the options are usable.
std::optional<std::string> OptionsProblem(const OperationOptions& options, std::string_view program_folder);
// The chunk size alone, which a job file's start checks as well.
std::optional<std::string> ChunkSizeProblem(const OperationOptions& options);
// The separator of added numbers alone, which a job file's start checks as well.
std::optional<std::string> NumberSeparatorProblem(const OperationOptions& options);

}  // namespace copier
