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
  // Only the shortest form of a real character decodes: an overlong "." or "/", a surrogate and a value
  // past U+10FFFF would otherwise turn into other, real characters.
  const struct {
    std::string_view utf8, expected;
  } malformed[] = {
      {"\xC0\xAE\xC0\xAE", "\x98\x98\x98\x98"},
      {"a\xC0\xAF" "b", "a\x98\x98" "b"},
      {"\xE0\x80\xAF", "\x98\x98\x98"},
      {"\xF0\x80\x80\xAE", "\x98\x98\x98\x98"},
      {"\xED\xA0\x80", "\x98\x98\x98"},
      {"\xF4\x90\x80\x80", "\x98\x98\x98\x98"},
      {"\xD0", "\x98"},
      {"\xC2\x80", "\x98"},  // U+0080 is a real character the code page lacks
  };
  for (const auto& c : malformed)
    EXPECT_EQ(Cp1251FromUtf8(c.utf8), c.expected) << testing::PrintToString(c.utf8);
  EXPECT_FALSE(OsPath("a\x98.txt").has_value());
  EXPECT_EQ(OsPath("\\tmp\\Фото"_cpv), "/tmp/Фото");
  EXPECT_FALSE(OsPath(std::string_view("/tmp/keep.txt\0.bak", 18)).has_value())
      << "the system would cut the path at the zero byte";
  EXPECT_FALSE(OsPath("D:\\Архив"_cpv).has_value());
}

}  // namespace
}  // namespace copier
