/*
 * Copies, searches and compares strings byte by byte up to their NUL, with no length limit.
 */
#include "config/String.h"

#include <cctype>

void StrCopy(char* dst, const char* src) {
  while ((*dst++ = *src++) != '\0') {}
}

int FindLastStringToken(const char* text, const char* token) {
  int result = -1;
  if (text[0] == '\0') return -1;
  for (int p = 0; text[p] != '\0'; ++p) {
    int i = 0;
    for (; token[i] != '\0'; ++i) {
      // Once the text runs out before the token, no later start can hold it.
      if (text[p + i] == '\0') return result;
      if (text[p + i] != token[i]) break;
    }
    // A later match replaces an earlier one: "a/b/c" with "/" gives 1, then 3.
    if (token[i] == '\0') result = p;
  }
  return result;
}

int strncmp(const char* a, const char* b) {
  for (int i = 0;; ++i) {
    // The cast keeps bytes above 127 within tolower's defined range.
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
    if (ca == '\0') return 0;
  }
}
