// Small utilities: random numbers, dates and number texts. Number texts
// never depend on the C locale: the decimal point is always ".".
#include "platform/util/util.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>

namespace {

// Seeded at start-up from the clock, with the process id shifted into the upper bits so that two
// runs started in the same second still differ; seedRandom replaces the seed when a repeatable
// sequence is needed.
std::mt19937 generator(static_cast<uint32_t>(time(nullptr)) ^
                       (static_cast<uint32_t>(getpid()) << 16));

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Any character that is not a hex digit gives 99, which is never below a base, so parseInt's digit
// loop stops there; in base 2, '2' gives 2 and also stops it.
int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// strtod under the "C" locale, whatever the program's locale says.
double strtodC(const char* text) {
  // Built once on the first call and kept; if newlocale fails, plain strtod is used, which follows
  // the current locale.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (!cLocale) return std::strtod(text, nullptr);
  return strtod_l(text, nullptr, cLocale);
}

void appendNumber(std::string& out, long long value, int digits) {
  char buffer[32];
  // Pads with zeros to at least digits wide and never cuts: 7 with 2 digits gives "07", and year
  // 12345 with 4 stays "12345".
  std::snprintf(buffer, sizeof buffer, "%0*lld", digits, value);
  out += buffer;
}

}  // namespace

void seedRandom(uint32_t seed) { generator.seed(seed); }

int randomInt(int maximum) {
  // The range is inclusive, so randomInt(6) draws one of seven values, 0 to 6; a zero or negative
  // maximum returns 0 without drawing.
  if (maximum <= 0) return 0;
  return std::uniform_int_distribution<int>(0, maximum)(generator);
}

int64_t now() {
  time_t moment = time(nullptr);
  struct tm local {};
  // The local wall-clock time is read back as if it were UTC, so formatDate, which breaks dates
  // down with gmtime, shows local fields; if localtime_r fails, the UTC seconds are returned.
  if (!localtime_r(&moment, &local)) return static_cast<int64_t>(moment);
  return static_cast<int64_t>(timegm(&local));
}

std::string formatDate(const std::string& mask, int64_t date) {
  time_t moment = static_cast<time_t>(date);
  struct tm parts {};
  // A value beyond what the calendar can break down shows as the epoch.
  if (!gmtime_r(&moment, &parts)) {
    moment = 0;
    gmtime_r(&moment, &parts);
  }
  struct Field {
    const char* name;
    long long value;
    int digits;
  };
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  const Field fields[] = {{"yyyy", parts.tm_year + 1900LL, 4},
                          {"mm", parts.tm_mon + 1LL, 2},
                          {"dd", parts.tm_mday, 2},
                          {"hh", parts.tm_hour, 2},
                          {"ii", parts.tm_min, 2},
                          {"ss", parts.tm_sec, 2}};
  std::string out;
  for (size_t i = 0; i < mask.size();) {
    bool matched = false;
    // Only a "%" directly followed by a field name is replaced, so with 9 hours and 5 minutes
    // "%hh:%ii" gives "09:05", while "%x" is copied unchanged.
    if (mask[i] == '%') {
      for (const Field& field : fields) {
        size_t length = std::char_traits<char>::length(field.name);
        if (mask.compare(i + 1, length, field.name) == 0) {
          appendNumber(out, field.value, field.digits);
          i += 1 + length;
          matched = true;
          break;
        }
      }
    }
    if (!matched) out += mask[i++];
  }
  return out;
}

int64_t parseInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // The base prefix comes after the sign, so "-$ff" reads as -255 and "%101" reads as 5.
  if (i < text.size() && text[i] == '$')
    base = 16, ++i;
  else if (i < text.size() && text[i] == '%')
    base = 2, ++i;
  // Saturate at the 64-bit range instead of wrapping.
  const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX);
  uint64_t magnitude = 0;
  for (; i < text.size() && digitValue(text[i]) < base; ++i) {
    uint64_t digit = static_cast<uint64_t>(digitValue(text[i]));
    // This tests magnitude * base + digit > limit without overflowing; once true, magnitude stays
    // at limit for all further digits.
    if (magnitude > (limit - digit) / base)
      magnitude = limit;
    else
      magnitude = magnitude * base + digit;
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  // Minus 2^63 cannot be made by negating an int64_t, so it is returned directly.
  if (magnitude == (uint64_t(1) << 63)) return INT64_MIN;
  return -static_cast<int64_t>(magnitude);
}

// Only plain decimal numbers are taken: "inf", "nan" and hexadecimal
// texts read as 0 like any other text without digits; a number too big
// for a double reads as the largest double of its sign.
double parseFloat(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  // Text such as "-", "." or "abc" has no digit and reads as 0.
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // An exponent counts only with a digit, so "2e" and "2e+" read as 2.
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  double value = strtodC(text.substr(start, i - start).c_str());
  if (std::isnan(value)) return 0.0;
  if (std::isinf(value))
    return value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  return value;
}

int saturatedInt(int64_t value) {
  return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

float saturatedFloat(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::max<double>(-FLT_MAX, std::min<double>(FLT_MAX, value)));
}

// Texts for numbers that are not finite would not read back, so they
// show as 0.
std::string formatFloat(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  if (decimals < 0) decimals = 0;
  // With decimals at most 20, the 400-byte buffer holds the largest finite double in fixed form,
  // which has 309 integer digits.
  if (decimals > 20) decimals = 20;
  char buffer[400];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

int roundEven(double value) {
  if (std::isnan(value)) return 0;
  double whole = std::floor(value);
  double fraction = value - whole;
  // A half rounds to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is -3,
  // gives -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  // Results beyond the int range clamp to INT_MAX or INT_MIN instead of overflowing the cast.
  if (whole >= 2147483647.0) return INT_MAX;
  if (whole <= -2147483648.0) return INT_MIN;
  return static_cast<int>(whole);
}
