#pragma once

// The settings file as a first start writes it, and the main window's settings controls as plain values,
// so loading and storing the file can be watched without a window.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/text_file.h"
#include "engine/settings_file.h"
#include "platform/cp1251.h"

namespace copier::test {

inline const LineList kDefaultSettingsFile = {
    "[Программа: Копирование файлов]"_cp,
    "",
    "[Настройки пользователя программы \"Копирование файлов\"]"_cp,
    "Исходная папка="_cp,
    "Конечная папка="_cp,
    "Список файлов для поиска="_cp,
    "Список файлов для запрета="_cp,
    "Минимальный размер файла=0"_cp,
    "Максимальный размер файла=2000"_cp,
    "CheckBox1.Checked=1",
    "CheckBox2.Checked=0",
    "CheckBox3.Checked=0",
    "CheckBox4.Checked=0",
    "CheckBox5.Checked=1",
    "CheckBox6.Checked=0",
    "Edit7.Text=_",
    "Edit8.Text=3",
};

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
