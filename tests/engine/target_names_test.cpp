/*
 * Tests for the target-name helpers. AddSequenceNumber puts a zero-padded count and a separator in
 * front of the last path component, and RemoveSequenceNumber takes exactly such a prefix off
 * again. BuildTargetPath joins the destination folder, the source folder's name and the relative
 * path, then applies numbering, flattening and placeholder answers. Names and separators are
 * passed in their held forms, made by HeldFromSystem and HeldFromTyped, and SystemFromHeld turns a
 * result back into system bytes for comparison.
 */
#include "engine/target_names.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "platform/name_escape.h"

namespace copier {
namespace {

// Only the two numbering fields are set; every other option keeps its default.
OperationOptions Numbering(std::string_view separator, std::string_view digits) {
  OperationOptions options;
  options.NumberSeparator = separator;
  options.NumberDigits = digits;
  return options;
}

// Each case traces a count and a width. For example, 4 with width 3 becomes "004" and is placed
// after the last backslash. 1234 and 100 keep all their digits, and a path with no backslash gets
// the number at its very start.
TEST(AddSequenceNumber, PutsTheZeroPaddedCountInFrontOfTheName) {
  const struct {
    std::string_view path;
    std::int32_t files_done;
    std::string_view separator, digits, expected;
  } cases[] = {
      {"\\2010\\img.jpg", 4, "_", "3", "\\2010\\004_img.jpg"},
      {"\\img.jpg", 0, "_", "3", "\\000_img.jpg"},
      {"\\img.jpg", 1234, "_", "3", "\\1234_img.jpg"},  // the width is a minimum
      {"\\img.jpg", 10, "_", "2", "\\10_img.jpg"},
      {"\\img.jpg", 100, "_", "2", "\\100_img.jpg"},
      {"\\img.jpg", 7, " - ", "3", "\\007 - img.jpg"},
      {"\\img.jpg", 7, "", "3", "\\007img.jpg"},
      {"img.jpg", 7, "_", "3", "007_img.jpg"},
  };
  // The path is streamed with a failure so the failing case can be named.
  for (const auto& c : cases) {
    EXPECT_EQ(AddSequenceNumber(c.path, c.files_done, Numbering(c.separator, c.digits)), c.expected)
        << c.path;
  }
}

// A prefix is removed only when the last component starts with exactly the configured count of
// decimal digits directly followed by the separator. For example, "07_" fails a width of 3, and
// "0_07_" fails because the separator follows a single digit.
TEST(RemoveSequenceNumber, TakesOffExactlyTheConfiguredNumber) {
  const struct {
    std::string_view path, separator, digits, expected;
  } cases[] = {
      {"\\2010\\007_img.jpg", "_", "3", "\\2010\\img.jpg"},
      {"\\007_a_b.jpg", "_", "3", "\\a_b.jpg"},
      {"\\004 - a.txt", " - ", "3", "\\a.txt"},
      {"\\07_img.jpg", "_", "2", "\\img.jpg"},
      // Refused: too few or too many digits, no digits, a separator found earlier, no separator at all.
      {"\\07_img.jpg", "_", "3", "\\07_img.jpg"},
      {"\\0071_img.jpg", "_", "3", "\\0071_img.jpg"},
      {"\\abc_img.jpg", "_", "3", "\\abc_img.jpg"},
      {"\\0a7_img.jpg", "_", "3", "\\0a7_img.jpg"},
      {"\\0_07_img.jpg", "_", "3", "\\0_07_img.jpg"},
      {"\\007img.jpg", "", "3", "\\007img.jpg"},
      {"\\007_dir\\img.jpg", "_", "3", "\\007_dir\\img.jpg"},  // only the file name counts
      // Taking the number off would leave no name, and the folder itself as the target.
      {"\\2010\\007_", "_", "3", "\\2010\\007_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveSequenceNumber(c.path, Numbering(c.separator, c.digits)), c.expected)
        << c.path << " / \"" << c.separator << "\"";
  }
}

// Names as the system gives them and separators as the user types them, each held with its escapes: the
// separator and the digits are found among the characters, never inside an escape.
TEST(RemoveSequenceNumber, FindsTheNumberAmongTheCharactersOfRealNames) {
  // Each case holds a name, a separator typed by the user, a digit count and the expected name.
  // The expected name is converted the same way, so the comparison is between held forms.
  const struct {
    std::string_view name, separator, digits, expected;
  } cases[] = {
      {"001_Café.jpg", "_", "3", "Café.jpg"},
      {"01 Café.jpg", " ", "2", "Café.jpg"},
      {"007é日本.txt", "é", "3", "日本.txt"},
      {"12&x.txt", "&", "2", "x.txt"},
      {"日本_3.txt", "_", "2", "日本_3.txt"},
      {"12é.txt", "&", "2", "12é.txt"},
      {"é_a.txt", "_", "1", "é_a.txt"},
  };
  for (const auto& c : cases) {
    const std::string removed =
        RemoveSequenceNumber("\\" + HeldFromSystem(c.name), Numbering(HeldFromTyped(c.separator), c.digits));
    EXPECT_EQ(removed, "\\" + HeldFromSystem(c.expected)) << c.name << " / \"" << c.separator << "\"";
  }
}

// Runs 8 separators against 12 names, 96 pairs in all, with names that resemble escapes or hold
// bytes that are not valid UTF-8. Each pair must round-trip byte for byte.
TEST(SequenceNumbers, AddedThenRemovedGiveBackEveryNameByteForByte) {
  const std::string_view names[] = {"Café.jpg", "日本_3.txt", "#x41;.txt", "&#xE9;.txt", "x41;", "a&b",
                                    "😀", "bad\xFF", ";", "E9;x", "007_a", "é"};
  const std::string_view separators[] = {"_", " - ", "&", "é", "#", ";", "x", "&#"};
  for (const std::string_view separator : separators) {
    const OperationOptions options = Numbering(HeldFromTyped(separator), "3");
    for (const std::string_view name : names) {
      const std::string held = "\\" + HeldFromSystem(name);
      const std::string added = AddSequenceNumber(held, 7, options);
      // After conversion back to system bytes, the added name must be the literal "\007", then the
      // separator, then the name, with no escape leaking through.
      EXPECT_EQ(SystemFromHeld(added), "\\007" + std::string(separator) + std::string(name))
          << name << " / \"" << separator << "\"";
      // Removing must give back the exact held input, not only an equivalent name.
      EXPECT_EQ(RemoveSequenceNumber(added, options), held) << name << " / \"" << separator << "\"";
    }
  }
}

// Cases cover the tree kept or flattened, numbering from FilesDone, removal against adding, and a
// drive root as the source. For example, with source "C:\Фото", destination "D:\Архив" and
// relative "\2010\img.jpg", the tree is rebuilt under the source folder's name. Flattening drops
// both that name and "\2010".
TEST(BuildTargetPath, RebuildsTheTreeOrFlattensWithTheNumberingOptions) {
  const struct {
    std::string_view source;
    std::int32_t files_done;
    bool add, remove, flatten;
    std::string_view relative, expected;
  } cases[] = {
      {"C:\\Фото"_cpv, 4, false, false, false, "\\2010\\img.jpg", "D:\\Архив\\Фото\\2010\\img.jpg"_cpv},
      {"C:\\Фото"_cpv, 4, false, false, true, "\\2010\\img.jpg", "D:\\Архив\\img.jpg"_cpv},
      {"C:\\Фото"_cpv, 4, true, false, false, "\\2010\\img.jpg", "D:\\Архив\\Фото\\2010\\004_img.jpg"_cpv},
      {"C:\\Фото"_cpv, 0, true, false, true, "\\2010\\img.jpg", "D:\\Архив\\000_img.jpg"_cpv},
      // Removal wins over adding.
      {"C:\\Фото"_cpv, 4, true, true, false, "\\007_a.txt", "D:\\Архив\\Фото\\a.txt"_cpv},
      {"C:\\Фото"_cpv, 4, true, true, false, "\\b.txt", "D:\\Архив\\Фото\\b.txt"_cpv},
      {"C:\\Фото"_cpv, 4, false, true, true, "\\2010\\007_a.txt", "D:\\Архив\\a.txt"_cpv},
      // A drive root is named "C:"; its colon is dropped from the target.
      {"C:", 4, false, false, false, "\\2010\\img.jpg", "D:\\Архив\\C\\2010\\img.jpg"_cpv},
  };
  // A new EngineState is built for each case so no counter or folder carries over.
  for (const auto& c : cases) {
    EngineState state;
    state.Driver.CurrentSourceFolder = c.source;
    state.Driver.CurrentDestinationFolder = "D:\\Архив"_cp;
    state.Counters.FilesDone = c.files_done;
    OperationOptions options;
    options.AddNumber = c.add;
    options.RemoveNumber = c.remove;
    options.FlattenToDestination = c.flatten;
    EXPECT_EQ(BuildTargetPath(state, options, c.relative), c.expected) << c.source << " " << c.relative;
  }
}

// Two files from different subfolders get one target when flattened. BuildTargetPath itself does
// nothing to tell namesakes apart.
TEST(BuildTargetPath, FlatteningGivesNamesakesTheSameTarget) {
  EngineState state;
  state.Driver.CurrentSourceFolder = "C:\\Фото"_cp;
  state.Driver.CurrentDestinationFolder = "D:\\Архив"_cp;
  OperationOptions options;
  options.FlattenToDestination = true;
  EXPECT_EQ(BuildTargetPath(state, options, "\\2010\\img.jpg"),
            BuildTargetPath(state, options, "\\2011\\img.jpg"));
}

// The placeholder named by QuestionNames[0] in angle brackets is replaced by QuestionAnswers[0],
// so "<Диск>\Архив" becomes "E:\Архив".
TEST(BuildTargetPath, PutsAnswersInPlaceOfPlaceholders) {
  EngineState state;
  state.Questions.QuestionNames = {"Диск"_cp};
  state.Questions.QuestionAnswers = {"E:"};
  state.Driver.CurrentSourceFolder = "C:\\Фото"_cp;
  state.Driver.CurrentDestinationFolder = "<Диск>\\Архив"_cp;
  EXPECT_EQ(BuildTargetPath(state, OperationOptions{}, "\\img.jpg"), "E:\\Архив\\Фото\\img.jpg"_cpv);
}

}  // namespace
}  // namespace copier
