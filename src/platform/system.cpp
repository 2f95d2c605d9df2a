#include "platform/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/name_escape.h"

namespace copier {

namespace {

std::minstd_rand& Generator() {
  thread_local std::minstd_rand generator(std::random_device{}());
  return generator;
}

std::string RunningExecutable() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string FolderOf(const std::string& os_path) {
  return os_path.substr(0, os_path.find_last_of('/'));
}

// The user's data folder of the XDG base directories, where only an absolute path counts; empty when
// the environment names none.
std::string UserDataOsFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/copier";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/copier";
  return {};
}

// A user's data folder holds their results and settings: only its owner may enter it, as the desktop
// expects of folders below ~/.local/share.
bool MakeUserFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ignored);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat made {};
  return stat(folder.c_str(), &made) == 0 && S_ISDIR(made.st_mode) && access(folder.c_str(), W_OK) == 0;
}

// The folder the option names, absolute: relative paths are later taken against it, so it must not
// itself depend on the folder that is current then.
std::string AbsoluteFolder(std::string_view named) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (IsAbsolutePath(named) || error) return std::string(named);
  return HeldFromSystem(current.string()) + "\\" + std::string(named);
}

// A program in a folder of its own (the build tree, a portable copy on a stick) keeps its settings,
// results and fault log beside itself. An installed program never does: its folder is the system's
// (/usr/bin), which root may write as well, so only the marker tells the two apart. Its files go to the
// user's data folder, made only once something is written there: a dry run leaves no trace.
ProgramFolderChoice UnnamedFolder() {
  const std::string executable = RunningExecutable();
  const std::string beside = FolderOf(executable);
  const std::string marker = beside + "/" + std::string(kPortableMarker);
  if (executable.empty() || (access(marker.c_str(), F_OK) == 0 && access(beside.c_str(), W_OK) == 0))
    return {HeldFromSystem(beside), {}};
  return {HeldFromSystem(UserDataOsFolder()), {}, false};
}

// Days from 1970-01-01 to a civil date (Howard Hinnant's algorithm), in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = year - era * 400;
  const int shifted_month = month + (month > 2 ? -3 : 9);
  const auto day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const auto day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(std::int64_t days, CalendarTime& time) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = days - era * 146097;
  const auto year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const auto day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const auto shifted_month = (5 * day_of_year + 2) / 153;
  time.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  time.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  time.year = static_cast<int>(year_of_era + era * 400 + (time.month <= 2));
}

constexpr std::int64_t kUnixEpochInDays = 25569;  // 1970-01-01 counted from 1899-12-30

}  // namespace

std::string UserProgramFolder() {
  return HeldFromSystem(UserDataOsFolder());
}

std::string_view MakeProgramFolder(ProgramFolderChoice& choice) {
  if (choice.made) return {};
  const std::optional<std::string> folder = SystemFromHeld(choice.folder);
  if (choice.folder.empty() || !folder || !MakeUserFolder(*folder)) {
    return "папку программы $XDG_DATA_HOME/copier (~/.local/share/copier) создать не удалось; "
           "укажите --program-folder";
  }
  choice.made = true;
  return {};
}

ProgramFolderChoice TakeProgramFolderOption(int& argc, char** argv) {
  const std::string_view option = "--program-folder";
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != option) continue;
    if (i + 1 >= argc) return {{}, "параметру --program-folder нужно значение"};
    const std::string named = HeldFromSystem(argv[i + 1]);
    std::copy(argv + i + 2, argv + argc + 1, argv + i);  // argv[argc] is the terminating null
    argc -= 2;
    // An empty folder names none: the files stay beside the program, wherever that lies.
    if (named.empty()) return {HeldFromSystem(FolderOf(RunningExecutable())), {}};
    return {AbsoluteFolder(named), {}};
  }
  return UnnamedFolder();
}

DateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double local_seconds =
      static_cast<double>(since_epoch.count()) / 1e6 + static_cast<double>(local.tm_gmtoff);
  return local_seconds / kSecondsPerDay + kUnixEpochInDays;
}

DateTime FromCalendar(const CalendarTime& time) {
  const auto days = DaysFromCivil(time.year, time.month, time.day) + kUnixEpochInDays;
  const double seconds = time.hour * 3600.0 + time.minute * 60.0 + time.second + time.millisecond / 1000.0;
  return static_cast<double>(days) + seconds / kSecondsPerDay;
}

CalendarTime ToCalendar(DateTime time) {
  // Round to the millisecond first, so that 23:59:59.9996 becomes the next day rather than 23:59:60.
  const auto milliseconds = static_cast<std::int64_t>(std::llround(time * kSecondsPerDay * 1000.0));
  constexpr std::int64_t kPerDay = 86400000;
  std::int64_t days = milliseconds / kPerDay;
  std::int64_t of_day = milliseconds % kPerDay;
  if (of_day < 0) {
    of_day += kPerDay;
    --days;
  }
  CalendarTime result;
  CivilFromDays(days - kUnixEpochInDays, result);
  result.hour = static_cast<int>(of_day / 3600000);
  result.minute = static_cast<int>(of_day / 60000 % 60);
  result.second = static_cast<int>(of_day / 1000 % 60);
  result.millisecond = static_cast<int>(of_day % 1000);
  return result;
}

double MonotonicMilliseconds() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(since_start).count();
}

void SleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int RandomBelow(int limit) {
  if (limit <= 1) return 0;
  return std::uniform_int_distribution<int>(0, limit - 1)(Generator());
}

std::string FailureReason(int code) {
  return Cp1251FromUtf8(std::strerror(code));
}

std::string LastFailureReason() {
  return FailureReason(errno);
}

}  // namespace copier
