/*
 * Exercises the util helpers with fixed inputs: seeded random numbers, local-time clock and date
 * formatting, integer and float parsing with saturation, fixed-decimal formatting and
 * round-half-to-even. Each table pairs a text or value with the exact result, so edge cases such
 * as overflow, NaN, stray characters and empty input sit beside ordinary ones. The clock test
 * changes TZ and restores it afterwards, so the tests that follow see the original zone.
 */
#include "platform/util/util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <vector>

namespace {

TEST(Util, RandomIntCoversZeroToMaximumAndRepeatsWithTheSeed) {
  seedRandom(1234);
  std::set<int> seen;
  std::vector<int> first;
  // 2000 draws of randomInt(3) must hit all four values, so the maximum is inclusive; reseeding
  // with 1234 must repeat the first 20.
  for (int i = 0; i < 2000; ++i) {
    int value = randomInt(3);
    seen.insert(value);
    if (i < 20) first.push_back(value);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
  seedRandom(1234);
  std::vector<int> again;
  for (int i = 0; i < 20; ++i) again.push_back(randomInt(3));
  EXPECT_EQ(again, first);
  // A zero or negative maximum, INT_MIN included, always gives 0.
  for (int maximum : {0, -1, INT_MIN}) EXPECT_EQ(randomInt(maximum), 0);
  int big = randomInt(INT_MAX);
  EXPECT_GE(big, 0);
}

TEST(Util, NowIsLocalTimeCountedWithoutZoneShift) {
  const char* previous = std::getenv("TZ");
  std::string saved = previous ? previous : "";
  setenv("TZ", "Asia/Kolkata", 1);  // +05:30 all year, no daylight saving
  tzset();
  // Kolkata is 5.5 h ahead, so now() exceeds time() by 19800 s; 19799 allows the second to tick
  // between the two calls.
  int64_t shift = now() - static_cast<int64_t>(time(nullptr));
  EXPECT_TRUE(shift == 19800 || shift == 19799) << shift;
  if (previous)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(Util, FormatDateBreaksDownWithoutZoneShift) {
  // formatDate takes stored seconds as already-local time, so no zone shift applies.
  const int64_t storedAt = 1796835909;  // 2026-12-09 17:05:09 local time
  EXPECT_EQ(formatDate("%dd/%mm/%yyyy, %hh:%ii:%ss", storedAt), "09/12/2026, 17:05:09");
  EXPECT_EQ(formatDate("%yyyy-%mm-%dd %hh%ii%ss", 0), "1970-01-01 000000");
  // Placeholders it does not know, such as %x, a lone % and the two-digit %yy, are copied
  // literally.
  EXPECT_EQ(formatDate("100% %x %yy", 0), "100% %x %yy");
  EXPECT_EQ(formatDate("%yyyy", INT64_MAX), "1970") << "beyond the calendar shows the epoch";
}

TEST(Util, ParseIntReadsDecimalHexAndBinaryPrefixes) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  // A leading $ means hex and % means binary, after optional blanks and sign; reading stops at the
  // first invalid digit ("$1g" gives 1, "%2" gives 0), a blank after the sign gives 0, and
  // overflow saturates at the int64 bounds.
  const std::vector<Case> cases = {{"12abc", 12},
                                   {"  \t+7", 7},
                                   {"-42", -42},
                                   {"$FF", 255},
                                   {"$ff", 255},
                                   {"-$10", -16},
                                   {"%101", 5},
                                   {"%2", 0},
                                   {"$", 0},
                                   {"abc", 0},
                                   {"", 0},
                                   {"1 2", 1},
                                   {"- 3", 0},
                                   {"-0", 0},
                                   {"$1g", 1},
                                   {"99999999999999999999", INT64_MAX},
                                   {"-9223372036854775808", INT64_MIN},
                                   {"-99999999999999999999", INT64_MIN},
                                   {"$FFFFFFFFFFFFFFFFFF", INT64_MAX}};
  for (const Case& c : cases) EXPECT_EQ(parseInt(c.text), c.expected) << c.text;
}

TEST(Util, ParseFloatReadsPlainDecimalNumbersOnly) {
  struct Case {
    const char* text;
    double expected;
  };
  // An exponent without digits is ignored ("1e" gives 1), a comma ends the number, nan, inf and
  // hex floats read as 0, underflow gives 0 and overflow gives ±DBL_MAX.
  const std::vector<Case> cases = {
      {"3.25x", 3.25}, {" -1e3", -1000.0}, {"+.5", 0.5},       {"2.", 2.0},
      {"1e", 1.0},     {"1e+2", 100.0},    {"12,5", 12.0},     {".", 0.0},
      {"-", 0.0},      {"", 0.0},          {"nan", 0.0},       {"inf", 0.0},
      {"0x1p3", 0.0},  {"1e-999", 0.0},    {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX}};
  for (const Case& c : cases) EXPECT_EQ(parseFloat(c.text), c.expected) << c.text;
}

// As the data file narrows what it reads, and the ship editor with it.
TEST(Util, SaturatedNumbersStopAtTheirTypesRange) {
  // saturatedInt clamps int64 to the int range, so 2147483648 gives INT_MAX; saturatedFloat clamps
  // to ±FLT_MAX and turns NaN into 0.
  EXPECT_EQ(saturatedInt(parseInt("2147483648")), INT_MAX);
  EXPECT_EQ(saturatedInt(parseInt("99999999999999999999")), INT_MAX);
  EXPECT_EQ(saturatedInt(parseInt("-2147483649")), INT_MIN);
  EXPECT_EQ(saturatedInt(-700), -700);
  EXPECT_EQ(saturatedFloat(parseFloat("1e300")), FLT_MAX);
  EXPECT_EQ(saturatedFloat(-1e39), -FLT_MAX);
  EXPECT_EQ(saturatedFloat(std::nan("")), 0.0f);
  EXPECT_EQ(saturatedFloat(0.15), 0.15f);
}

TEST(Util, FormatFloatUsesFixedDecimals) {
  EXPECT_EQ(formatFloat(0.15, 3), "0.150");
  EXPECT_EQ(formatFloat(0.12345, 3), "0.123");
  EXPECT_EQ(formatFloat(0.15f, 6), "0.150000");
  EXPECT_EQ(formatFloat(12.0, 6), "12.000000");
  EXPECT_EQ(formatFloat(-3.5, 1), "-3.5");
  // The value is rounded to the requested number of decimals, so 7.6 with none gives "8"; NaN and
  // infinity print as zero.
  EXPECT_EQ(formatFloat(7.6, 0), "8");
  EXPECT_EQ(formatFloat(std::nan(""), 3), "0.000");
  EXPECT_EQ(formatFloat(INFINITY, 2), "0.00");
  // DBL_MAX has 309 integer digits, plus the point and one decimal, giving 311 characters.
  EXPECT_EQ(formatFloat(DBL_MAX, 1).size(), 311u);
}

TEST(Util, RoundEvenTakesHalvesToTheEvenNeighbourAndSaturates) {
  struct Case {
    double value;
    int expected;
  };
  // Exact halves go to the even neighbour (0.5 gives 0, 1.5 gives 2, -2.5 gives -2); values beyond
  // int saturate, as do ±infinity, and NaN gives 0.
  const std::vector<Case> cases = {{2.5, 2},
                                   {3.5, 4},
                                   {-2.5, -2},
                                   {-3.5, -4},
                                   {12.7, 13},
                                   {-0.4, 0},
                                   {0.5, 0},
                                   {1.5, 2},
                                   {2147483647.4, INT_MAX},
                                   {1e300, INT_MAX},
                                   {-1e300, INT_MIN},
                                   {INFINITY, INT_MAX},
                                   {-INFINITY, INT_MIN},
                                   {std::nan(""), 0},
                                   {-2147483648.4, INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(roundEven(c.value), c.expected) << c.value;
}

}  // namespace
