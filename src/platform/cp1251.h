// The Windows-1251 code page: every text of the engine is held in it, while source files and the
// operating system speak UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace copier {

// Windows-1251 leaves this byte undefined; Cp1251FromUtf8 writes it for what the code page cannot spell.
// Names travel through name_escape.h, but a job file of an older version may hold it: it names no file.
inline constexpr char kUnspellable = '\x98';

namespace cp1251_detail {

// The Unicode code point of each byte 0x80..0xFF; 0 marks the undefined byte 0x98.
inline constexpr std::array<char32_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The byte that spells a code point, or kUnspellable when the code page has none.
constexpr char ByteOf(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == code_point) return static_cast<char>(0x80 + i);
  }
  return kUnspellable;
}

// Decodes one UTF-8 sequence starting at `at`, advancing it. Anything but the shortest form of a Unicode
// scalar value is malformed: an overlong form would let C0 AE spell ".", a surrogate or a value past U+10FFFF
// names no character. A malformed sequence yields one replacement character for its lead byte and goes on
// at the next byte, so no input is ever silently shortened or turned into another real character.
constexpr char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
  constexpr char32_t kMalformed = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code_point = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code_point = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code_point = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return kMalformed;
  }
  if (text.size() - at < extra) return kMalformed;
  for (std::size_t i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return kMalformed;
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < smallest || surrogate || code_point > 0x10FFFF) return kMalformed;
  at += extra;
  return code_point;
}

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&literal)[N]) {  // NOLINT: implicit by design, for the literal
    for (std::size_t i = 0; i < N; ++i)
      text[i] = literal[i];
  }
};

// The literal converted once, at compile time; a character the code page cannot spell stops the build.
template <Utf8Literal kLiteral>
struct Cp1251Literal {
  static constexpr auto Convert() {
    std::array<char, sizeof(kLiteral.text)> bytes{};
    std::size_t size = 0;
    const std::string_view source(kLiteral.text, sizeof(kLiteral.text) - 1);
    for (std::size_t at = 0; at < source.size();) {
      const char byte = ByteOf(DecodeUtf8(source, at));
      if (byte == kUnspellable) throw "literal holds a character that Windows-1251 cannot spell";
      bytes[size++] = byte;
    }
    return std::pair{bytes, size};
  }
  static constexpr auto kConverted = Convert();
};

// The code point a byte stands for; U+FFFD for the undefined byte.
constexpr char32_t CodePointOf(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value < 0x80) return value;
  const char32_t code_point = kUpperHalf[value - 0x80u];
  return code_point == 0 ? char32_t{0xFFFD} : code_point;
}

void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace cp1251_detail

// "Файл"_cpv is the Windows-1251 text of a UTF-8 source literal, converted at compile time; "Файл"_cp is
// the same text as a std::string, for the places that build texts from it.
template <cp1251_detail::Utf8Literal kLiteral>
constexpr std::string_view operator""_cpv() {
  using Literal = cp1251_detail::Cp1251Literal<kLiteral>;
  return {Literal::kConverted.first.data(), Literal::kConverted.second};
}

template <cp1251_detail::Utf8Literal kLiteral>
std::string operator""_cp() {
  return std::string(operator""_cpv<kLiteral>());
}

// Plain run-time conversions of spellable texts; names, paths, typed and shown texts use name_escape.h.
std::string Cp1251FromUtf8(std::string_view utf8);
// Whether every sequence of the text is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view text);
// The undefined byte 0x98 becomes U+FFFD, so a shown name never looks like a real, different one.
std::string Utf8FromCp1251(std::string_view text);

}  // namespace copier
