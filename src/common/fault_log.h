// The program's fault log: a text file beside the program to which a fault of the program's own code is
// appended with its time, once however often it repeats in a row. Nothing is shown to the user.
#pragma once

#include <string>
#include <string_view>

namespace copier {

// The program's folder and "\Ошибки программы.txt".
std::string ProgramErrorLogPath(std::string_view program_folder);

// Appends "fault (dd.mm.yyyy hh:nn:ss)" unless the log's last line already holds the fault. A log that
// exists but cannot be read is left alone rather than replaced by this one entry. False when nothing was
// written, for either reason or because the log could not be written.
bool LogProgramFault(std::string_view log_path, std::string_view fault_text);

}  // namespace copier
