/*
 * Checks the text helpers against worked inputs: the lenient 32-bit reading with a fallback, its
 * strict and 64-bit variants, the blank, trim and case rules, the quoting of values in messages,
 * and the search for characters an XML file cannot hold. The lenient reading is driven by a
 * parameterised table: each IntCase row runs ReadsOrFallsBack once. The other tests each walk a
 * small table or list of literals.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

using tessaro::quotedForMessage;
using tessaro::Text_To_Int;
using tessaro::textToIntStrict;
using tessaro::xmlCharacterProblem;

namespace {

// One row of the table: the text to read and the value Text_To_Int must return when called with
// the fallback -7. No input in the table is "-7", so an expected -7 marks a text that must be
// refused.
struct IntCase {
  const char* text;
  std::int32_t expected;  // with the fallback -7
};

// The fixture adds nothing but the parameter type; INSTANTIATE_TEST_SUITE_P below feeds each
// IntCase to ReadsOrFallsBack.
class TextToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextToIntTest, ReadsOrFallsBack) {
  const auto& c = GetParam();
  EXPECT_EQ(Text_To_Int(c.text, -7), c.expected) << '"' << c.text << '"';
}

// Worked cases: "0xFFFFFFFF" reads as the 32-bit pattern, so -1. "0x000000001" passes because
// leading zeros add no width, while "0x100000000" needs 33 bits and falls back. "   12" passes but
// "\t12" and "12 " fall back: only leading spaces are skipped.
INSTANTIATE_TEST_SUITE_P(Cases, TextToIntTest,
                         ::testing::Values(
                             // decimal, signs, leading blanks
                             IntCase{"0", 0}, IntCase{"12", 12}, IntCase{"+12", 12}, IntCase{"-12", -12},
                             IntCase{"   12", 12}, IntCase{"  -5", -5}, IntCase{"007", 7},
                             // every hexadecimal prefix, both cases of digits
                             IntCase{"$1F", 31}, IntCase{"x1f", 31}, IntCase{"X1F", 31}, IntCase{"0x1FEF1", 130801},
                             IntCase{"0XfF", 255}, IntCase{"-0x10", -16}, IntCase{" $10", 16},
                             // 32-bit patterns and the limits of both forms
                             IntCase{"0xFFFFFFFF", -1}, IntCase{"0x80000000", INT32_MIN}, IntCase{"0x000000001", 1},
                             IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT32_MIN},
                             // invalid: overflow of both forms, lone prefix/sign, empty, stray characters
                             IntCase{"2147483648", -7}, IntCase{"-2147483649", -7}, IntCase{"0x100000000", -7},
                             IntCase{"$", -7}, IntCase{"0x", -7}, IntCase{"x", -7}, IntCase{"-", -7}, IntCase{"", -7},
                             IntCase{"   ", -7}, IntCase{"12 ", -7}, IntCase{"1 2", -7}, IntCase{"0x1G", -7},
                             IntCase{"1.5", -7}, IntCase{"--1", -7}, IntCase{"- 1", -7}, IntCase{"\t12", -7},
                             IntCase{"12a", -7}, IntCase{"0b1", -7}));

// The strict form returns an optional, so an empty text or "abc" gives no value rather than a
// fallback that could be mistaken for a real reading.
TEST(TextToIntStrict, ReportsFailureInsteadOfADefault) {
  EXPECT_EQ(textToIntStrict("250000"), 250000);
  EXPECT_EQ(textToIntStrict("-1"), -1);
  EXPECT_FALSE(textToIntStrict("abc").has_value());
  EXPECT_FALSE(textToIntStrict("").has_value());
}

// The 64-bit reading keeps the notation and widens only the range.
TEST(TextToInt64Strict, SameNotationWiderRange) {
  using tessaro::textToInt64Strict;
  // An expected nullopt marks a text the 64-bit reading must refuse.
  const struct {
    const char* text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {" 0x18FF0001", 0x18FF0001},
      {"$1FFFFFFFF", 0x1FFFFFFFFll},
      {"0xFFFFFFFF", 0xFFFFFFFFll},
      {"0xFFFFFFFFFFFFFFFF", -1},
      {"0x00000000000000001", 1},
      {"-0x10", -16},
      {"4294967296", 4294967296ll},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"0x10000000000000000", std::nullopt},
      {"12 ", std::nullopt},
      {"0x", std::nullopt},
      {"", std::nullopt},
  };
  // The cast compares low 32 bits. For example, "0xFFFFFFFF" gives 4294967295 from the 64-bit
  // reading and -1 from the 32-bit one, and both are 0xFFFFFFFF as uint32.
  for (const auto& c : cases) EXPECT_EQ(textToInt64Strict(c.text), c.expected) << c.text;
  // Wherever the 32-bit reading gives a value, the 64-bit reading agrees on its low 32 bits.
  for (const char* t : {"0xFFFFFFFF", "-1", "-2147483648", "$7FFFFFFF", "0x80000000", " +12"})
    EXPECT_EQ(static_cast<std::uint32_t>(*textToInt64Strict(t)), static_cast<std::uint32_t>(*textToIntStrict(t))) << t;
}

TEST(TextRules, BlankTrimAndUpperCase) {
  EXPECT_TRUE(tessaro::isBlank(""));
  // The control byte 0x01 counts as blank, as the whitespace characters do.
  EXPECT_TRUE(tessaro::isBlank(" \t\r\n\x01"));
  EXPECT_FALSE(tessaro::isBlank(" a "));
  EXPECT_EQ(tessaro::trim("\t 0x12 \r\n"), "0x12");
  EXPECT_EQ(tessaro::trim(" \xC2\xB6 x "), "\xC2\xB6 x");  // bytes above 32 stay
  // Only ASCII letters change; the two UTF-8 bytes of the accented letter pass through untouched.
  EXPECT_EQ(tessaro::toUpperAscii("y On Timer \xC3\xA9"), "Y ON TIMER \xC3\xA9");
  EXPECT_TRUE(tessaro::equalsIgnoreCaseAscii("Pump", "PUMP"));
  EXPECT_FALSE(tessaro::equalsIgnoreCaseAscii("Pump", "Pumps"));
}

}  // namespace

TEST(TextRules, LongValuesAreCutInMessages) {
  EXPECT_EQ(quotedForMessage("abc"), "\"abc\"");
  EXPECT_EQ(quotedForMessage(std::string(60, '7')), "\"" + std::string(60, '7') + "\"");
  // A 60-character value is quoted whole. A 5000-character value keeps its first 40 characters,
  // then "..." and the full length.
  EXPECT_EQ(quotedForMessage(std::string(5000, '9')), "\"" + std::string(40, '9') + "...\" (5000 characters)");
  // Cut between characters, never inside one; the length counts characters.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  // 100 accented letters take 200 bytes. The 80 bytes kept are the first 40 characters, and the
  // count says 100, not 200.
  EXPECT_EQ(quotedForMessage(accents), "\"" + accents.substr(0, 80) + "...\" (100 characters)");
}

TEST(TextRules, CharactersAnXmlFileCannotHold) {
  struct Case {
    std::string text;
    // Byte offset where the first offending character starts. A truncated sequence such as
    // "x\xE2\x82" is reported at 1, its first byte.
    std::size_t at;  // npos: none
  } cases[] = {
      {"plain \t\r\n text \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", std::string::npos},
      {std::string("ab\0", 3), 2},
      {"a\x01", 1},
      {"a\x7F", std::string::npos},
      {"\xC3", 0},
      {"x\xE2\x82", 1},
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xEF\xBF\xBF", 0},      // U+FFFF
  };
  for (const Case& c : cases) {
    const auto p = xmlCharacterProblem(c.text);
    if (c.at == std::string::npos) {
      EXPECT_FALSE(p) << c.text;
    } else {
      // ASSERT rather than EXPECT, so p is never dereferenced when no problem was found.
      ASSERT_TRUE(p) << c.text;
      EXPECT_EQ(p->at, c.at) << c.text;
    }
  }
}
