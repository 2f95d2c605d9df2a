/*
 * Keeps the program's settings file in the program folder as key=value lines in a fixed layout,
 * and moves its values between the file, the settings controls and the options. LoadSettings
 * creates the file when it is missing, rebuilds its lines from what was read with defaults for
 * absent keys, writes that layout back and fills the controls. The rebuilt lines stay in the
 * state; SaveSettings later writes the options into them and saves them to the path that
 * LoadSettings recorded. The two tables give each key its control and, where there is one, its
 * option.
 */
#include "engine/settings_file.h"

#include <array>

#include "common/formatting.h"
#include "common/paths.h"
#include "engine/classification.h"
#include "engine/window_ops.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

// A field's default is the option's, for the folders none: a first start names no folder.
struct FieldEntry {
  std::string_view key;
  SettingsField field;
  // Null for the two folder keys and both pattern lists, whose default is then the empty string.
  std::string OperationOptions::*option = nullptr;
};

struct BoxEntry {
  std::string_view key;
  SettingsBox box;
  bool OperationOptions::*option;
};

constexpr std::string_view kSourceKey = "Исходная папка="_cpv;
constexpr std::string_view kDestinationKey = "Конечная папка="_cpv;
constexpr std::string_view kMinSizeKey = "Минимальный размер файла="_cpv;
constexpr std::string_view kMaxSizeKey = "Максимальный размер файла="_cpv;
constexpr std::string_view kSeparatorKey = "Edit7.Text=";
constexpr std::string_view kDigitsKey = "Edit8.Text=";

// Each box is stored as "1" or "0", and it is read back as checked only for "1".
constexpr std::array<BoxEntry, 6> kBoxes = {{
    {"CheckBox1.Checked=", SettingsBox::CheckBox1, &OperationOptions::EmptyFolders},
    {"CheckBox2.Checked=", SettingsBox::CheckBox2, &OperationOptions::AddNumber},
    {"CheckBox3.Checked=", SettingsBox::CheckBox3, &OperationOptions::RemoveNumber},
    {"CheckBox4.Checked=", SettingsBox::CheckBox4, &OperationOptions::FlattenToDestination},
    {"CheckBox5.Checked=", SettingsBox::CheckBox5, &OperationOptions::SaveResults},
    {"CheckBox6.Checked=", SettingsBox::CheckBox6, &OperationOptions::ReplaceExisting},
}};

// Lines 4 to 9 and 16, 17 of the file.
constexpr std::array<FieldEntry, 8> kFields = {{
    {kSourceKey, SettingsField::Edit1},
    {kDestinationKey, SettingsField::Edit2},
    {kPriorityPatternsKey, SettingsField::Memo2},
    {kForbiddenPatternsKey, SettingsField::Memo3},
    {kMinSizeKey, SettingsField::Edit5, &OperationOptions::MinSizeMB},
    {kMaxSizeKey, SettingsField::Edit6, &OperationOptions::MaxSizeMB},
    {kSeparatorKey, SettingsField::Edit7, &OperationOptions::NumberSeparator},
    {kDigitsKey, SettingsField::Edit8, &OperationOptions::NumberDigits},
}};

std::string_view Checked(bool on) {
  return on ? "1" : "0";
}

std::string DefaultOf(const FieldEntry& entry) {
  return entry.option == nullptr ? std::string() : DefaultOptions().*entry.option;
}

std::string_view DefaultOf(const BoxEntry& box) {
  return Checked(DefaultOptions().*box.option);
}

// The file's layout: three heading lines, then every key in this order.
LineList RebuiltLines(const LineList& read) {
  LineList lines = {"[Программа: "_cp + std::string(kApplicationTitle) + "]", "",
                    "[Настройки пользователя программы \""_cp + std::string(kApplicationTitle) + "\"]"};
  // The boxes sit between the sixth field and the separator, so the field table is written in two
  // parts around them.
  for (std::size_t i = 0; i < 6; ++i)
    lines.push_back(KeyValueLine(read, kFields[i].key, DefaultOf(kFields[i])));
  for (const BoxEntry& box : kBoxes)
    lines.push_back(KeyValueLine(read, box.key, DefaultOf(box)));
  for (std::size_t i = 6; i < kFields.size(); ++i)
    lines.push_back(KeyValueLine(read, kFields[i].key, DefaultOf(kFields[i])));
  return lines;
}

void FillControls(const LineList& lines, SettingsControls& controls) {
  for (const FieldEntry& entry : kFields) {
    const bool pattern_list = entry.field == SettingsField::Memo2 || entry.field == SettingsField::Memo3;
    // Folders and pattern lists fall back to empty. The size, separator and digit fields keep the
    // control's current text when the file holds no value for them.
    const bool defaults_to_control =
        !pattern_list && entry.field != SettingsField::Edit1 && entry.field != SettingsField::Edit2;
    const std::string value =
        GetKeyValue(lines, entry.key, defaults_to_control ? controls.FieldText(entry.field) : std::string());
    // A pattern list is stored as one line joined with bars and is shown split at them.
    controls.SetFieldText(entry.field, pattern_list ? SplitAtBars(value) : value);
  }
  // The spinner follows the stored count; the field keeps the stored text as it is.
  controls.SetDigitSpinnerPosition(
      ParseInteger(GetKeyValue(lines, kDigitsKey, controls.FieldText(SettingsField::Edit8))));
  for (const BoxEntry& box : kBoxes)
    controls.SetBoxChecked(box.box, GetKeyValue(lines, box.key, DefaultOf(box)) == "1");
}

}  // namespace

std::string SettingsFilePath(std::string_view program_folder) {
  return std::string(program_folder) + "\\Программа.ini"_cp;
}

bool LoadSettings(EngineState& state, SettingsControls& controls) {
  const std::string path = SettingsFilePath(state.ProgramFolder);
  state.SettingsFilePath = path;
  // A missing file is first created empty, so that a file which exists but cannot be loaded is
  // told apart from one that is absent.
  if (!IsFile(path)) SaveTextFile({}, path);
  LineList read;
  // When the file is still not there after that, nothing was unreadable: the defaults stand as if
  // they had been read.
  const bool readable = !IsFile(path) || LoadTextFile(read, path);
  state.SettingsLines = RebuiltLines(read);
  state.SettingsFileUnread = !readable;
  // Only a readable file is rewritten in the rebuilt layout; an unreadable one keeps its contents.
  if (readable) SaveTextFile(state.SettingsLines, path);
  FillControls(state.SettingsLines, controls);
  return readable;
}

bool SaveSettings(EngineState& state, const OperationOptions& options) {
  LineList& lines = state.SettingsLines;
  SetKeyValue(lines, kSourceKey, options.SourceFolder);
  SetKeyValue(lines, kDestinationKey, options.DestinationFolder);
  SetKeyValue(lines, kPriorityPatternsKey, JoinWithBars(options.PriorityPatterns));
  SetKeyValue(lines, kForbiddenPatternsKey, JoinWithBars(options.ForbiddenPatterns));
  SetKeyValue(lines, kMinSizeKey, options.MinSizeMB);
  SetKeyValue(lines, kMaxSizeKey, options.MaxSizeMB);
  for (const BoxEntry& box : kBoxes)
    SetKeyValue(lines, box.key, Checked(options.*box.option));
  // The separator is kept only while results are saved; the digit count always.
  if (options.SaveResults) SetKeyValue(lines, kSeparatorKey, options.NumberSeparator);
  SetKeyValue(lines, kDigitsKey, options.NumberDigits);
  if (state.SettingsFilePath.empty()) return true;
  // Lines rebuilt from an unread file lack its contents, so they are never written over it, and
  // the save reports false.
  return !state.SettingsFileUnread && SaveTextFile(lines, state.SettingsFilePath);
}

}  // namespace copier
