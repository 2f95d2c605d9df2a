// The settings file beside the program, "Программа.ini": the options of the main window survive between
// runs in it. Loading rebuilds it into a fixed layout and fills the controls; every start of an operation
// stores the options into it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_file.h"
#include "engine/engine_state.h"
#include "engine/operation_options.h"

namespace copier {

enum class SettingsField { Edit1, Edit2, Memo2, Memo3, Edit5, Edit6, Edit7, Edit8 };
enum class SettingsBox { CheckBox1 = 1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6 };

// The controls that loading fills, provided by the main window.
class SettingsControls {
 public:
  virtual ~SettingsControls() = default;
  // The text a field shows now (a pattern field's lines joined by CR LF).
  virtual std::string FieldText(SettingsField field) = 0;
  virtual void SetFieldText(SettingsField field, std::string_view text) = 0;
  // Ticking or clearing CheckBox2 or CheckBox3 applies the numbering rule, as a click does.
  virtual void SetBoxChecked(SettingsBox box, bool checked) = 0;
  virtual void SetDigitSpinnerPosition(std::int64_t position) = 0;
};

// The program's folder and "\Программа.ini".
std::string SettingsFilePath(std::string_view program_folder);

// Reads the settings file in the state's program folder (creating it when missing), rebuilds it into the
// fixed layout with a default for every missing key, writes it back and fills the controls. A file that
// exists but cannot be read is not overwritten with defaults: the controls get the defaults, the file stays.
// False in that case.
bool LoadSettings(EngineState& state, SettingsControls& controls);

// Stores the options into the settings lines, where the classification of an operation reads the
// pattern lists, and writes the settings file when one was loaded; never one that could not be read.
// False when a settings file is kept but was not written.
bool SaveSettings(EngineState& state, const OperationOptions& options);

}  // namespace copier
