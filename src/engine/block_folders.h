// The source and destination folders of an operation's blocks, each opened once when the operation
// starts: every later open, create, delete and folder walk of the run goes through these, so a folder
// renamed away or swapped for a link during the run never redirects anything.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "engine/operation_options.h"
#include "job/questions.h"
#include "platform/file_system.h"

namespace copier {

class BlockFolders {
 public:
  // Opens the folders of every block of the job list, as NormalisePath resolves them with the answers; a
  // relative folder lies in the program's folder.
  static BlockFolders Open(const LineList& job_list, const QuestionList& questions,
                           std::string_view program_folder);

  // What keeps the blocks from running, as the message the user is shown; nothing when they can run.
  std::optional<std::string> Problem(OperationMode mode);

  // The open folder of a block's resolved path. One that no start opened (a job list a test built) is
  // opened now; an empty path names no folder.
  NamedFolder& Of(const std::string& folder);

 private:
  struct Block {
    std::string source;
    std::string destination;
    std::optional<bool> done;  // whether every file line is done ("+"); unset without file lines
  };

  std::string program_folder_;
  std::vector<Block> blocks_;
  std::map<std::string, NamedFolder> folders_;
  NamedFolder none_;
};

}  // namespace copier
