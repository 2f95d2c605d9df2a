/*
 * Turns fault requests into the COPIER_FAULT_ environment variables that the preloaded library
 * reads. Each Faults setter writes one or two entries in a name-to-value map, and a later call for
 * the same fault replaces the earlier value. FaultInjection checks that the library is present,
 * clears leftover fault variables, makes a fresh marker file whose path goes in
 * COPIER_FAULT_MARKER, then exports the map. Fired reads that marker line by line, and the
 * destructor clears the variables and removes the marker.
 */
#include "support/fault_injection.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace copier::test {

namespace {

// Every variable of the fault library, found by its prefix, so that no fault of one test outlives it into
// the next one in the same process, whatever variables the library gains.
void ClearVariables() {
  // Names are gathered first and unset afterwards, because unsetenv while walking `environ` can
  // change the array being walked.
  std::vector<std::string> names;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text = *variable;
    // The variable's name is the text before its first '='.
    if (text.starts_with("COPIER_FAULT_")) names.emplace_back(text.substr(0, text.find('=')));
  }
  for (const std::string& name : names)
    unsetenv(name.c_str());
}

std::filesystem::path NewMarker() {
  // mkstemp replaces the trailing XXXXXX in place, so `pattern` then holds the path of the file it
  // made; `data()` gives it a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "copier-faults-XXXXXX").string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) throw std::runtime_error("cannot make a fault marker file");
  // Only the path is kept; Fired reopens the file by that path.
  close(descriptor);
  return pattern;
}

}  // namespace

Faults::Faults(const std::vector<std::filesystem::path>& files) {
  std::string list;
  for (const auto& file : files) {
    if (!file.is_absolute()) throw std::invalid_argument("a fault file must be an absolute path");
    // Each path ends in a newline, so two files give "/a\n/b\n" and an empty list gives an empty
    // value.
    list += file.string() + "\n";
  }
  variables_["COPIER_FAULT_FILES"] = list;
}

Faults& Faults::ReadEio(std::int64_t start, std::int64_t end) {
  // For example ReadEio(4096, 8192) sets "4096-8192".
  variables_["COPIER_FAULT_READ_EIO"] = std::to_string(start) + "-" + std::to_string(end);
  return *this;
}

Faults& Faults::FlipReadByte(std::int64_t offset) {
  variables_["COPIER_FAULT_READ_FLIP"] = std::to_string(offset);
  return *this;
}

Faults& Faults::WriteAfter(std::int64_t bytes, WriteMode mode) {
  variables_["COPIER_FAULT_WRITE_AFTER"] = std::to_string(bytes);
  // Both variables are set together, so the mode always belongs to the latest limit.
  variables_["COPIER_FAULT_WRITE_MODE"] = mode == WriteMode::kShort ? "short" : "enospc";
  return *this;
}

Faults& Faults::FailFsync() {
  variables_["COPIER_FAULT_FSYNC"] = "1";
  return *this;
}

Faults& Faults::FailList() {
  variables_["COPIER_FAULT_LIST"] = "1";
  return *this;
}

Faults& Faults::FailClose() {
  variables_["COPIER_FAULT_CLOSE"] = "1";
  return *this;
}

Faults& Faults::FailUnlink() {
  variables_["COPIER_FAULT_UNLINK"] = "1";
  return *this;
}

Faults& Faults::RefuseTmpfile() {
  variables_["COPIER_FAULT_NO_TMPFILE"] = "1";
  return *this;
}

Faults& Faults::RefuseRenameNoReplace() {
  variables_["COPIER_FAULT_NO_RENAME_NOREPLACE"] = "1";
  return *this;
}

Faults& Faults::RefuseLink() {
  variables_["COPIER_FAULT_NO_LINK"] = "1";
  return *this;
}

Faults& Faults::RefuseRename() {
  variables_["COPIER_FAULT_RENAME"] = "1";
  return *this;
}

Faults& Faults::RefuseKernelCopy(KernelCopies which) {
  // kEvery becomes "all" and kOfFaultFiles becomes "1".
  variables_["COPIER_FAULT_NO_KERNEL_COPY"] = which == KernelCopies::kEvery ? "all" : "1";
  return *this;
}

Faults& Faults::FailOpen() {
  variables_["COPIER_FAULT_OPEN"] = "1";
  return *this;
}

Faults& Faults::RefuseExtendedAttributes(AttributeRefusal why) {
  // Indexed by the enumerator's position (kNoRoom "1", kDenied "denied", kNoneKept "unkept"), so a
  // new AttributeRefusal value needs its entry here in the same place.
  const char* const values[] = {"1", "denied", "unkept"};
  variables_["COPIER_FAULT_SETXATTR"] = values[static_cast<int>(why)];
  return *this;
}

Faults& Faults::DelayRename(std::chrono::milliseconds delay) {
  variables_["COPIER_FAULT_RENAME_DELAY_MS"] = std::to_string(delay.count());
  return *this;
}

Faults SlowTransferOf(const std::filesystem::path& file) {
  // The chain returns `Faults&`, so the move lets the temporary's map move into the result instead
  // of being copied.
  return std::move(Faults({file}).RefuseRename().RefuseKernelCopy(KernelCopies::kEvery));
}

FaultInjection::FaultInjection(const Faults& faults) {
  // RTLD_DEFAULT searches every object already loaded, so the symbol is found only when the
  // library was preloaded.
  if (dlsym(RTLD_DEFAULT, "copier_fault_injection_loaded") == nullptr) {
    throw std::runtime_error(
        "the fault library is not preloaded: run this test through ctest (copier_add_fault_test)");
  }
  ClearVariables();
  marker_ = NewMarker();
  auto variables = faults.Variables();
  // The marker is added to a copy, leaving the caller's Faults unchanged.
  variables["COPIER_FAULT_MARKER"] = marker_.string();
  for (const auto& [name, value] : variables) {
    if (setenv(name.c_str(), value.c_str(), 1) != 0) throw std::runtime_error("cannot set " + name);
  }
}

FaultInjection::~FaultInjection() {
  ClearVariables();
  // The error code keeps the destructor from throwing when the marker is already gone.
  std::error_code ignored;
  std::filesystem::remove(marker_, ignored);
}

std::vector<std::string> FaultInjection::Fired() const {
  std::ifstream marker(marker_);
  // A missing marker leaves the stream failed, giving an empty list.
  std::vector<std::string> fired;
  for (std::string line; std::getline(marker, line);)
    fired.push_back(line);
  return fired;
}

}  // namespace copier::test
