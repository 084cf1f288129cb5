/*
 * Turns counts and lengths into short text for messages.
 */
#include "Wording.h"

#include <cmath>
#include <cstdio>

std::string FormatCount(size_t count) {
  std::string digits = std::to_string(count);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatNumber(double value) {
  char text[64];
  // Tiny values print as plain 0, not as "-0" or "1e-07".
  std::snprintf(text, sizeof text, "%.6g", std::fabs(value) < 5e-7 ? 0.0 : value);
  return text;
}
