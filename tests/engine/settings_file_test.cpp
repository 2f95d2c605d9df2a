/*
 * Tests for LoadSettings and SaveSettings against a real settings file in a temporary folder. Each
 * test builds an EngineState rooted at that folder and a RecordedControls that captures what a
 * load puts into the window's fields, boxes and spinner. FileLines reads the file back so it can
 * be compared with kDefaultSettingsFile, with edited copies of it, or with state.SettingsLines. A
 * save writes the file only after a successful load; otherwise only the lines held in the state
 * change.
 */
#include "engine/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/cp1251.h"
#include "support/settings_support.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::TempFolder;

using test::RecordedControls;

using test::kDefaultSettingsFile;

class SettingsTest : public testing::Test {
 protected:
  // LoadTextFile's result only records a test failure. Whatever lines it filled are still
  // returned, so a failed read shows up as a mismatched comparison.
  LineList FileLines() const {
    LineList lines;
    EXPECT_TRUE(LoadTextFile(lines, temp.Child("Программа.ini"_cpv)));
    return lines;
  }

  // Members are built in declaration order, so temp must come before state, which takes its path.
  TempFolder temp;
  EngineState state{temp.Path()};
  RecordedControls controls;
};

TEST_F(SettingsTest, FirstStartWritesTheDefaults) {
  // No file exists yet, so the load writes the defaults. It still returns true and fills the
  // controls from them.
  EXPECT_TRUE(LoadSettings(state, controls));
  EXPECT_EQ(FileLines(), kDefaultSettingsFile);
  EXPECT_EQ(state.SettingsLines, kDefaultSettingsFile);
  EXPECT_EQ(controls.fields[SettingsField::Edit1], "");
  EXPECT_EQ(controls.fields[SettingsField::Edit6], "2000");
  // The spinner reads the same defaults as a number, while the text fields keep them as strings.
  EXPECT_EQ(controls.spinner, 3);
  EXPECT_TRUE(controls.boxes[SettingsBox::CheckBox1]);
  EXPECT_FALSE(controls.boxes[SettingsBox::CheckBox2]);
  EXPECT_TRUE(controls.boxes[SettingsBox::CheckBox5]);
}

TEST_F(SettingsTest, AnyFileComesBackInTheFixedLayout) {
  // The stray line, the unordered keys and the odd values check that a load rewrites the file in
  // the fixed layout. Each known key lands at its own index, and the unknown line is dropped.
  SaveTextFile({"stray line", "Edit8.Text=07", "CheckBox4.Checked=1", "CheckBox1.Checked=yes",
                "Список файлов для поиска=*.tmp|*.bak"_cp, "Исходная папка=C:\\Фото"_cp},
               temp.Child("Программа.ini"_cpv));
  EXPECT_TRUE(LoadSettings(state, controls));
  LineList expected = kDefaultSettingsFile;
  expected[3] = "Исходная папка=C:\\Фото"_cp;
  expected[5] = "Список файлов для поиска=*.tmp|*.bak"_cp;
  expected[9] = "CheckBox1.Checked=yes";
  expected[12] = "CheckBox4.Checked=1";
  expected[16] = "Edit8.Text=07";
  EXPECT_EQ(FileLines(), expected);
  // The list is stored with '|' between patterns and shown with CRLF between them.
  EXPECT_EQ(controls.fields[SettingsField::Memo2], "*.tmp\r\n*.bak");
  EXPECT_EQ(controls.fields[SettingsField::Edit8], "07") << "the field keeps the text as stored";
  // The spinner parses "07" as 7.
  EXPECT_EQ(controls.spinner, 7);
  EXPECT_FALSE(controls.boxes[SettingsBox::CheckBox1]) << "only exactly 1 ticks a box";
  EXPECT_TRUE(controls.boxes[SettingsBox::CheckBox4]);
}

TEST_F(SettingsTest, SavingStoresTheOptionsAsTyped) {
  ASSERT_TRUE(LoadSettings(state, controls));
  OperationOptions options;
  options.SourceFolder = "/home/u/Фото"_cp;
  options.PriorityPatterns = "*.tmp\r\n*.bak";
  options.MinSizeMB = "1,5";
  options.NumberSeparator = "-";
  options.NumberDigits = "5";
  options.ReplaceExisting = true;
  for (const bool save_results : {true, false}) {
    options.SaveResults = save_results;
    options.NumberSeparator = save_results ? "-" : "+";
    SaveSettings(state, options);
    const LineList lines = FileLines();
    EXPECT_EQ(lines, state.SettingsLines);
    EXPECT_EQ(lines[3], "Исходная папка=/home/u/Фото"_cp);
    EXPECT_EQ(lines[5], "Список файлов для поиска=*.tmp|*.bak"_cp);
    EXPECT_EQ(lines[7], "Минимальный размер файла=1,5"_cp);
    // CheckBox5 follows SaveResults in each pass.
    EXPECT_EQ(lines[13], save_results ? "CheckBox5.Checked=1" : "CheckBox5.Checked=0");
    EXPECT_EQ(lines[14], "CheckBox6.Checked=1");
    EXPECT_EQ(lines[15], "Edit7.Text=-") << "with results off a changed separator is not stored";
    EXPECT_EQ(lines[16], "Edit8.Text=5");
  }
}

TEST_F(SettingsTest, WithoutALoadedFileOnlyTheLinesChange) {
  OperationOptions options;
  options.ForbiddenPatterns = "*.bak";
  SaveSettings(state, options);
  // The "?" fallback would show through if the key had not been written to the held lines.
  EXPECT_EQ(GetKeyValue(state.SettingsLines, "Список файлов для запрета="_cpv, "?"), "*.bak");
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild("Программа.ini"_cpv)));
}

// Not at the load, and not at the start of an operation either: saved then, the defaults and what was
// typed would replace the pattern lists and all else that the file holds and the user never saw.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNotOverwritten) {
  temp.WriteFile("Программа.ini"_cpv, "Исходная папка=X\r\n"_cp);
  // An exclusive flock taken on a second descriptor is what makes the load fail here.
  const int holder = open(temp.OsChild("Программа.ini"_cpv).c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_FALSE(LoadSettings(state, controls));
  // The lock is released before the contents are checked, so the read below is not refused.
  close(holder);
  EXPECT_EQ(temp.ReadFile("Программа.ini"_cpv), "Исходная папка=X\r\n"_cp);
  // After the failed load the state and the controls fall back to the defaults.
  EXPECT_EQ(state.SettingsLines, kDefaultSettingsFile);
  EXPECT_TRUE(controls.boxes[SettingsBox::CheckBox5]);

  OperationOptions options;
  options.SourceFolder = "typed";
  EXPECT_FALSE(SaveSettings(state, options)) << "the start says that the settings were not saved";
  EXPECT_EQ(temp.ReadFile("Программа.ini"_cpv), "Исходная папка=X\r\n"_cp);
  // The typed value still reaches the held lines even though the file is left alone.
  EXPECT_EQ(GetKeyValue(state.SettingsLines, "Исходная папка="_cpv, "?"), "typed");
}

}  // namespace
}  // namespace copier
