/*
 * Checks the three forms a file name takes: the system's bytes, the held text and the text shown
 * to the user. HeldFromSystem escapes each character the held text may not carry as "&#x…;",
 * SystemFromHeld turns that back into the exact bytes, and ShownText gives what the user reads.
 * Bytes that are not valid UTF-8 travel as escapes in the DC range and are shown as the
 * replacement character. Further cases cover how escapes are read, typed text, joining held texts,
 * the system length, and a random round trip over many names.
 */
#include "platform/name_escape.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/cp1251.h"

namespace copier {
namespace {

// Each row is traced both ways: the held text must come back as the same system bytes, and the
// shown text must match.
TEST(NameEscape, NamesOfThisSystemAreHeldReadablyAndShownAsTheyAre) {
  const struct {
    std::string_view system, held, shown;
  } cases[] = {
      {"Фото 2010.jpg", "Фото 2010.jpg"_cpv, "Фото 2010.jpg"},
      {"Café", "Caf&#xE9;", "Café"},
      {"Łódź", "&#x141;&#xF3;d&#x17A;", "Łódź"},
      {"日本", "&#x65E5;&#x672C;", "日本"},
      {"😀", "&#x1F600;", "😀"},
      {"a\xFF"
       "b",
       "a&#xDCFF;b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xD0", "&#xDCD0;", "\xEF\xBF\xBD"},
      {"say \"hi\"", "say &#x22;hi&#x22;", "say \"hi\""},
      {"a<b>", "a&#x3C;b>", "a<b>"},
      {"back\\slash", "back&#x5C;slash", "back\\slash"},
      {"line\nfeed\x7F", "line&#x0A;feed&#x7F;",
       "line\xE2\x90\x8A"
       "feed\xE2\x90\xA1"},
      {"Tom & Jerry", "Tom & Jerry", "Tom & Jerry"},
      {"&#xE9; &#", "&#x26;#xE9; &#x26;#", "&#xE9; &#"},
      {"\xEF\xBF\xBD", "&#xFFFD;", "\xEF\xBF\xBD"},
      {"/home/u/日", "/home/u/&#x65E5;", "/home/u/日"},
  };
  for (const auto& c : cases) {
    const std::string held = HeldFromSystem(c.system);
    EXPECT_EQ(held, c.held) << c.system;
    EXPECT_EQ(SystemFromHeld(held), std::string(c.system)) << c.system;
    EXPECT_EQ(ShownText(held), c.shown) << c.system;
  }
}

// Only "x" and the hex digits may be in either case; a lone stray byte such as "&#Xdcff;" comes
// back as the byte 0xFF itself.
TEST(NameEscape, EscapesReadInEitherCaseAndOnlyWhenWhole) {
  EXPECT_EQ(SystemFromHeld("caf&#XE9;&#xe9;&#Xdcff;"), "caf\xC3\xA9\xC3\xA9\xFF");
  // Texts that only look like escapes stay as they stand.
  for (const std::string_view text :
       {"&#x;", "&#xE9", "&#xD800;", "&#x110000;", "&#x00000E9;", "&#E9;", "&#x1234567;", "&x41;"}) {
    EXPECT_EQ(SystemFromHeld(text), std::string(text)) << text;
  }
  // Six hex digits are read, so leading zeros are allowed up to six; the seven-digit "&#x00000E9;"
  // above stays as it is.
  EXPECT_EQ(SystemFromHeld("&#x0000E9;"), "\xC3\xA9");
  // A held text holding the byte 0x98 has no system form, so the result is empty.
  EXPECT_FALSE(SystemFromHeld("a\x98"));
}

TEST(NameEscape, TypedTextKeepsItsSeparatorsAndLineBreaks) {
  // Separators, backslashes, quotes, "<" and CR LF stay as typed; only the "é" becomes an escape.
  EXPECT_EQ(HeldFromTyped("*é*|C:\\Фото\r\n\"<"), "*&#xE9;*|C:\\"_cp + "Фото"_cp + "\r\n\"<");
  // An "&" followed by "#" is escaped, so the typed text can never be read as an escape.
  EXPECT_EQ(HeldFromTyped("a&#b"), "a&#x26;#b");
  // The program's own texts keep their line breaks on the way to the user; their "\" read as "/".
  EXPECT_EQ(ShownText("C:\\a\r\nb"), "C:/a\r\nb");
}

// Joined, two held texts keep their characters: an "&" at the end of the first never opens an escape with
// the start of the second, which a separator "&" before a name "#x41;" would.
TEST(NameEscape, JoinedTextsKeepTheCharactersOfBoth) {
  const struct {
    std::string_view left, right, joined;
  } cases[] = {
      {"007&", "#x41;.txt", "007&#x26;#x41;.txt"},
      {"a&#x4", "1;b", "a&#x26;#x41;b"},
      {"&", "#", "&#"},  // no escape yet
      {"a&", "b", "a&b"},
      {"&#xE9;", "x", "&#xE9;x"},
      {"", "&#x41;", "&#x41;"},
  };
  for (const auto& c : cases) {
    const std::string joined = JoinedHeld(c.left, c.right);
    EXPECT_EQ(joined, c.joined);
    // The joined text must decode to the two decoded parts placed one after the other, e.g. "007&"
    // with "#x41;.txt" gives "007&#x41;.txt" and not "007A.txt".
    EXPECT_EQ(SystemFromHeld(joined), *SystemFromHeld(c.left) + *SystemFromHeld(c.right)) << c.joined;
  }
}

// The count comes from the held text, e.g. the name "&#x41;" is held as "&#x26;#x41;" and still
// counts 6 bytes.
TEST(NameEscape, SystemLengthCountsTheBytesOfTheSystemsName) {
  for (const std::string_view name : {"", "Фото", "Café", "日本", "😀", "bad\xFF", "a\"<\\\n", "&#x41;"})
    EXPECT_EQ(SystemLength(HeldFromSystem(name)), name.size()) << name;
}

// Names built from the pieces that could confuse an escape, the code page or UTF-8, and plain bytes.
std::string RandomName(std::mt19937& random) {
  static const std::string_view kPieces[] = {"&",
                                             "#",
                                             "x",
                                             "X",
                                             ";",
                                             "E9",
                                             "dc",
                                             "\xFF",
                                             "\x80",
                                             "\xC3",
                                             "\xC3\xA9",
                                             "\xE6\x97\xA5",
                                             "\xF0\x9F\x98\x80",
                                             "\xD0\xAF",
                                             "\\",
                                             "\"",
                                             "<",
                                             "\n",
                                             "a",
                                             "0",
                                             "\xE2\x82\xAC",
                                             "\xC2\x98"};
  std::string name;
  // Names hold 0 to 12 pieces; about one piece in four is a single random byte from 1 to 255,
  // never NUL.
  const int length = std::uniform_int_distribution<int>(0, 12)(random);
  for (int i = 0; i < length; ++i) {
    if (random() % 4 == 0) {
      name += static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
    } else {
      name += kPieces[random() % std::size(kPieces)];
    }
  }
  return name;
}

bool OnlyEscapeCharacters(std::string_view text) {
  return text.find_first_not_of("&#xX0123456789ABCDEFabcdef;") == std::string_view::npos;
}

TEST(NameEscape, EveryNameComesBackByteForByteFromATextThatBreaksNoRule) {
  // The fixed seed makes every run test the same names.
  std::mt19937 random(19);
  for (int i = 0; i < 100000; ++i) {
    const std::string name = RandomName(random);
    const std::string held = HeldFromSystem(name);
    ASSERT_EQ(SystemFromHeld(held), name) << testing::PrintToString(name);
    ASSERT_EQ(held.find_first_of("\"<\\\x98"), std::string::npos) << testing::PrintToString(name);
    for (std::size_t at = 0; at < held.size(); ++at) {
      const auto escape = EscapeAt(held, at);
      if (escape) {
        ASSERT_TRUE(OnlyEscapeCharacters(held.substr(at, escape->length))) << held;
        // Moves past the whole escape, since the loop's own step adds the last byte.
        at += escape->length - 1;
      } else {
        // Outside escapes no control byte is left: nothing below 0x20 and no 0x7F.
        ASSERT_GE(static_cast<unsigned char>(held[at]), 0x20) << testing::PrintToString(name);
        ASSERT_NE(held[at], '\x7F');
      }
    }
  }
}

}  // namespace
}  // namespace copier
