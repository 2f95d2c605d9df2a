// The program's folder is the one setting of the process that every path below it is resolved against;
// a test names one only through this guard, which gives back the folder named before however the test
// ends, a failed assertion included.
#pragma once

#include <string>
#include <string_view>

#include "platform/system.h"

namespace copier::test {

class ScopedProgramFolder {
 public:
  // Keeps the folder named now, for a test that names others itself (through the command line's option).
  ScopedProgramFolder() : previous_(NamedProgramFolder()) {}
  explicit ScopedProgramFolder(std::string_view folder) : previous_(NamedProgramFolder()) {
    SetProgramFolder(folder);
  }
  ~ScopedProgramFolder() { SetProgramFolder(previous_); }
  ScopedProgramFolder(const ScopedProgramFolder&) = delete;
  ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace copier::test
