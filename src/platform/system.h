// Services of the operating system besides files: the program's own path, the clock, sleeping and random
// numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace copier {

// The full path of the running program file (Windows-1251). With a program folder set by
// SetProgramFolder, the file is taken to lie in that folder instead, so that the settings, the fault log
// and results files go there. A relative folder is taken against the folder current when it is set.
std::string ProgramFilePath();
void SetProgramFolder(std::string_view folder);
// The folder SetProgramFolder named last, absolute; empty while none is named.
std::string NamedProgramFolder();
// Takes "--program-folder DIR" out of the command line, so that the rest can go to whoever parses it
// next, and sets that folder. Without the option, a program whose own folder its user may not write
// keeps its files in $XDG_DATA_HOME/copier (by default ~/.local/share/copier), made when missing. Both
// programs refuse to start when the option lacks its folder, when that user folder cannot be made, or
// when the program's folder, named or not, cannot be spelt in Windows-1251: what is wrong, in UTF-8 for
// the terminal, else empty.
std::string_view ApplyProgramFolderOption(int& argc, char** argv);
// That user folder (Windows-1251, "/"-separated), empty when the environment names none.
std::string UserProgramFolder();

// A local date-time: days since 1899-12-30 00:00, the fraction being the time of day.
using DateTime = double;
inline constexpr double kSecondsPerDay = 86400.0;

struct CalendarTime {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, millisecond = 0;
};

DateTime Now();
DateTime FromCalendar(const CalendarTime& time);
CalendarTime ToCalendar(DateTime time);

// Milliseconds on a clock that only ever goes forward, from an arbitrary start long past. Time slices are
// measured on it: unlike the local date-time it does not jump when the wall clock is set back by a
// daylight-saving change or a time server, which would stretch a slice for an hour.
double MonotonicMilliseconds();

void SleepMilliseconds(int milliseconds);

// The system's reason for the call that failed last, as a user reads it (Windows-1251); to be taken
// before another call may fail.
std::string LastFailureReason();

// A uniform whole number from 0 to limit - 1, from a generator of the calling thread's own that the
// system seeded: two threads, or two runs of the program, never draw the same numbers by design.
int RandomBelow(int limit);

}  // namespace copier
