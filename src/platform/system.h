// Services of the operating system besides files: the program's folder, the clock, sleeping and random
// numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace copier {

// Where the program keeps its settings, its fault log and its results files, and against which the
// relative folders typed into the window or a job file are taken; or why the command line is wrong.
struct ProgramFolderChoice {
  std::string folder;      // Windows-1251, absolute; empty when the environment names no user folder
  std::string_view error;  // UTF-8 for the terminal; empty when the option is well formed
  bool made = true;        // false for the user's data folder until MakeProgramFolder has made it
};

// The file whose presence beside the program file makes a copy portable: the build writes it beside
// the programs it builds, and a copy on a USB stick takes it along.
inline constexpr std::string_view kPortableMarker = "copier.portable";

// Takes "--program-folder DIR" out of the command line, so that the rest can go to whoever parses it
// next; a relative DIR is taken against the folder current now. Without the option the folder is the
// program file's own when the portable marker lies beside it and its user may write there (the build
// tree, a copy on a USB stick); an installed program, which has no marker, never writes into its own
// folder, even when run by root: its files go to $XDG_DATA_HOME/copier (by default
// ~/.local/share/copier), which is not made yet.
ProgramFolderChoice TakeProgramFolderOption(int& argc, char** argv);
// Makes the user's data folder of the choice when it is missing, as the program is about to write
// there; what keeps it from being made (UTF-8 for the terminal), empty when the folder is there.
std::string_view MakeProgramFolder(ProgramFolderChoice& choice);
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
// The same for a failure kept as its code.
std::string FailureReason(int code);

// A uniform whole number from 0 to limit - 1, from a generator of the calling thread's own that the
// system seeded: two threads, or two runs of the program, never draw the same numbers by design.
int RandomBelow(int limit);

}  // namespace copier
