#include "platform/cp1251.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace copier {
namespace {

TEST(Cp1251, SourceLiteralReachesMemoryAsWindows1251) {
  constexpr std::string_view kFile = "Файл"_cpv;
  static_assert(kFile.size() == 4);
  EXPECT_EQ(kFile, "\xD4\xE0\xE9\xEB");
  EXPECT_EQ("Ёё №"_cpv, "\xA8\xB8\x20\xB9");
}

TEST(Cp1251, EveryDefinedByteSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != 0x98) all += static_cast<char>(byte);
  }
  EXPECT_EQ(Cp1251FromUtf8(Utf8FromCp1251(all)), all);
}

TEST(Cp1251, UnspellableCharactersBecomeTheUndefinedByte) {
  // CJK, an emoji and a malformed byte each become one 0x98, never a different real character.
  EXPECT_EQ(Cp1251FromUtf8("a\xE6\x97\xA5\xF0\x9F\x98\x80\xFFz"), "a\x98\x98\x98z");
  EXPECT_EQ(Utf8FromCp1251("\x98"), "\xEF\xBF\xBD");
  EXPECT_FALSE(OsPath("a\x98.txt").has_value());
  EXPECT_EQ(OsPath("\\tmp\\Фото"_cpv), "/tmp/Фото");
}

}  // namespace
}  // namespace copier
