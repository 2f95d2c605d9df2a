// The settings file lies beside the program, where anyone may edit it. The input is the whole file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/formatting.h"
#include "common/text_file.h"
#include "engine/classification.h"
#include "engine/settings_file.h"
#include "fuzz_support.h"
#include "support/settings_support.h"

namespace copier::fuzz {
namespace {

using test::RecordedControls;

// LoadSettings always leaves this many lines, and the first start below checks it.
constexpr std::size_t kLineCount = 17;
constexpr std::size_t kFirstKeyLine = 3;
// The controls of the key lines, in the file's order (0-based line numbers).
constexpr std::array<SettingsField, 6> kFieldsBeforeBoxes = {SettingsField::Edit1, SettingsField::Edit2,
                                                             SettingsField::Memo2, SettingsField::Memo3,
                                                             SettingsField::Edit5, SettingsField::Edit6};
constexpr std::size_t kFirstBoxLine = 9;
constexpr std::size_t kSeparatorLine = 15;
constexpr std::size_t kDigitsLine = 16;

struct Layout {
  // Its key lines give each key's default value.
  LineList defaults;  // the file a first start writes
  // keys[i] is line i of the defaults up to and including its first "=", so "name=value" gives
  // "name="; the three heading entries stay empty.
  std::array<std::string, kLineCount> keys;
};

// The layout as a first start writes it: its key lines hold the keys and their defaults.
Layout FirstStartLayout(const ScratchFolder& scratch) {
  // An empty settings file makes LoadSettings write the defaults.
  scratch.WriteFile("Программа.ini"_cpv, "");
  EngineState state(scratch.Path());
  RecordedControls controls;
  Check(LoadSettings(state, controls) && state.SettingsLines.size() == kLineCount,
        "a first start writes 17 lines");
  Layout layout{state.SettingsLines, {}};
  for (std::size_t i = kFirstKeyLine; i < kLineCount; ++i)
    layout.keys[i] = layout.defaults[i].substr(0, layout.defaults[i].find('=') + 1);
  return layout;
}

// Drops as many leading characters as the key has, without checking that they match. Callers pass
// only lines that CheckLayout has already matched against their key.
std::string ValueOf(const std::string& line, const std::string& key) {
  return line.substr(key.size());
}

// Each key is looked up in the last line that holds it anywhere; only when no later line's value holds an
// earlier key does every key find its own line.
bool KeysInTheirOwnLines(const Layout& layout, const LineList& lines) {
  // A key of line i found in any later line j means the lookup by key would take line j's text, so
  // per-line checks would not hold.
  for (std::size_t i = kFirstKeyLine; i < kLineCount; ++i) {
    for (std::size_t j = i + 1; j < kLineCount; ++j) {
      if (lines[j].find(layout.keys[i]) != std::string::npos) return false;
    }
  }
  return true;
}

// read is the file as it was written; lines is what LoadSettings kept.
void CheckLayout(const Layout& layout, const LineList& read, const LineList& lines) {
  Check(lines.size() == kLineCount, "the file holds 17 lines");
  for (std::size_t i = 0; i < kFirstKeyLine; ++i)
    Check(lines[i] == layout.defaults[i], "the headings come first");
  for (std::size_t i = kFirstKeyLine; i < kLineCount; ++i) {
    const std::string& key = layout.keys[i];
    // The value comes from the fuzzed file where it holds the key, else from the default line.
    Check(lines[i] == key + GetKeyValue(read, key, ValueOf(layout.defaults[i], key)),
          "each key line holds the value the file held for its key, or the default, in the fixed order");
  }
}

void CheckControls(const Layout& layout, const LineList& lines, RecordedControls& controls) {
  for (std::size_t i = 0; i < kFieldsBeforeBoxes.size(); ++i) {
    const std::size_t line = kFirstKeyLine + i;
    const std::string value = ValueOf(lines[line], layout.keys[line]);
    const bool pattern_field =
        kFieldsBeforeBoxes[i] == SettingsField::Memo2 || kFieldsBeforeBoxes[i] == SettingsField::Memo3;
    // Pattern fields show their "|"-separated value split at the bars; the others show the value
    // as it stands.
    Check(controls.fields[kFieldsBeforeBoxes[i]] == (pattern_field ? SplitAtBars(value) : value),
          "each field shows its line's value");
  }
  for (int box = 1; box <= 6; ++box) {
    const std::size_t line = kFirstBoxLine + static_cast<std::size_t>(box - 1);
    // Only the exact text "1" ticks a box, so " 1" or "01" leaves it clear.
    Check(controls.boxes[static_cast<SettingsBox>(box)] == (ValueOf(lines[line], layout.keys[line]) == "1"),
          "a box is ticked exactly when its value is 1");
  }
  const std::string digits = ValueOf(lines[kDigitsLine], layout.keys[kDigitsLine]);
  Check(
      controls.fields[SettingsField::Edit7] == ValueOf(lines[kSeparatorLine], layout.keys[kSeparatorLine]) &&
          controls.fields[SettingsField::Edit8] == digits && controls.spinner == ParseInteger(digits),
      "the numbering fields show their values and the spinner follows the digit count");
}

// An operation started with the options as loaded stores them unchanged, each box as 1 or 0.
void CheckSavingTheLoadedOptions(const Layout& layout, EngineState& state, RecordedControls& controls) {
  // Only the box lines are expected to change: a loaded value other than "1", such as "yes", is
  // stored as "0".
  LineList expected = state.SettingsLines;
  OperationOptions options;
  options.SourceFolder = controls.fields[SettingsField::Edit1];
  options.DestinationFolder = controls.fields[SettingsField::Edit2];
  options.PriorityPatterns = controls.fields[SettingsField::Memo2];
  options.ForbiddenPatterns = controls.fields[SettingsField::Memo3];
  options.MinSizeMB = controls.fields[SettingsField::Edit5];
  options.MaxSizeMB = controls.fields[SettingsField::Edit6];
  // The same order as SettingsBox 1 to 6, so boxes[box - 1] is the option of that box.
  bool* const boxes[] = {&options.EmptyFolders,         &options.AddNumber,   &options.RemoveNumber,
                         &options.FlattenToDestination, &options.SaveResults, &options.ReplaceExisting};
  for (int box = 1; box <= 6; ++box) {
    const bool ticked = controls.boxes[static_cast<SettingsBox>(box)];
    *boxes[box - 1] = ticked;
    const std::size_t line = kFirstBoxLine + static_cast<std::size_t>(box - 1);
    expected[line] = layout.keys[line] + (ticked ? "1" : "0");
  }
  options.NumberSeparator = controls.fields[SettingsField::Edit7];
  options.NumberDigits = controls.fields[SettingsField::Edit8];
  // Updates state.SettingsLines, and the caller then checks the file against them.
  SaveSettings(state, options);
  Check(state.SettingsLines == expected, "storing the options as loaded keeps every line in its place");
}

// The program's folder is a scratch folder of its own, where a first start has written the layout.
struct Fixture {
  // Runs the first start once, after the scratch folder exists.
  Fixture() { layout = FirstStartLayout(scratch); }
  ScratchFolder scratch;
  Layout layout;
};

LineList FileLines(const ScratchFolder& scratch) {
  LineList lines;
  Check(LoadTextFile(lines, SettingsFilePath(scratch.Path())), "the settings file can be read");
  return lines;
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier;
  using namespace copier::fuzz;
  // Static, so the first start happens once per process and every input overwrites the same
  // settings file.
  static const Fixture fixture;
  const Layout& layout = fixture.layout;

  fixture.scratch.WriteFile("Программа.ini"_cpv, AsText(data, size));
  // Read before loading because loading rewrites the file, as the check after CheckLayout shows.
  const LineList read = FileLines(fixture.scratch);
  EngineState state(fixture.scratch.Path());
  RecordedControls controls;
  Check(LoadSettings(state, controls), "a readable file is loaded");
  CheckLayout(layout, read, state.SettingsLines);
  Check(FileLines(fixture.scratch) == state.SettingsLines, "the file is rewritten with the lines loaded");
  // Colliding keys make the per-control and save checks unreliable, so the input ends here.
  if (!KeysInTheirOwnLines(layout, state.SettingsLines)) return 0;

  CheckControls(layout, state.SettingsLines, controls);
  // A fresh state reads the rewritten file from disk rather than reusing the lines in memory.
  EngineState again(fixture.scratch.Path());
  RecordedControls controls_again;
  Check(LoadSettings(again, controls_again) && again.SettingsLines == state.SettingsLines,
        "loading the rewritten file again changes nothing");
  CheckSavingTheLoadedOptions(layout, state, controls);
  Check(FileLines(fixture.scratch) == state.SettingsLines, "the options are stored in the file");
  return 0;
}
