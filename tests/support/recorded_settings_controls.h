#pragma once

// The main window's settings controls as plain values, so loading and storing the settings file can be
// watched without a window.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/settings_file.h"

namespace copier::test {

// The fields start with their design texts, as the window's do before the file is loaded.
struct RecordedControls : SettingsControls {
  std::map<SettingsField, std::string> fields = {{SettingsField::Edit5, "0"},
                                                 {SettingsField::Edit6, "2000"},
                                                 {SettingsField::Edit7, "_"},
                                                 {SettingsField::Edit8, "3"}};
  std::map<SettingsBox, bool> boxes;
  std::int64_t spinner = 0;

  std::string FieldText(SettingsField field) override { return fields[field]; }
  void SetFieldText(SettingsField field, std::string_view text) override { fields[field] = text; }
  void SetBoxChecked(SettingsBox box, bool checked) override { boxes[box] = checked; }
  void SetDigitSpinnerPosition(std::int64_t position) override { spinner = position; }
};

}  // namespace copier::test
