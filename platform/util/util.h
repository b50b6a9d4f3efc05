// Small utilities: random numbers, dates and number texts.
#pragma once
#include <cstdint>
#include <string>

void seedRandom(uint32_t seed);
int randomInt(int maximum);  // uniform from 0 to maximum inclusive
// Local date and time as seconds since 1970-01-01 00:00:00, no zone shift.
int64_t now();
// Masks %yyyy, %mm, %dd, %hh, %ii, %ss of a now() value.
std::string formatDate(const std::string& mask, int64_t date);
// From the start of a text: optional blanks and sign, decimal digits, or
// "$" hexadecimal, "%" binary; stops at the first bad character; 0 when
// there is no number.
int64_t parseInt(const std::string& text);
double parseFloat(const std::string& text);
// Numbers narrowed as the data file reads them: whole numbers saturate at
// the int range, decimals at the float range (NaN reads as 0).
int saturatedInt(int64_t value);
float saturatedFloat(double value);
std::string formatFloat(double value, int decimals);
// Round to the nearest integer, halves to the even neighbour.
int roundEven(double value);
