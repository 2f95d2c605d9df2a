/*
 * Locates the fault log and appends a timed fault line by loading the whole file and saving it
 * back.
 */
#include "common/fault_log.h"

#include "common/formatting.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "platform/cp1251.h"
#include "platform/system.h"

namespace copier {

std::string ProgramErrorLogPath(std::string_view program_folder) {
  return std::string(program_folder) + "\\Ошибки программы.txt"_cp;
}

bool LogProgramFault(std::string_view log_path, std::string_view fault_text) {
  LineList lines;
  if (IsFile(log_path) && !LoadTextFile(lines, log_path)) return false;
  // Only the last line is checked, so a fault that returns after another fault is logged again.
  if (!lines.empty() && lines.back().find(fault_text) != std::string::npos) return false;
  lines.push_back(std::string(fault_text) + " (" + NowText() + ")");
  return SaveTextFile(lines, log_path);
}

}  // namespace copier
