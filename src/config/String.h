// The string helpers with which data paths are built and compared.
#pragma once

// Copies src with its terminating NUL into dst; dst must hold strlen(src) + 1 bytes.
void StrCopy(char* dst, const char* src);
// Index of the last occurrence of token in text; -1 when absent or text is empty.
// An empty token matches at every position, giving the last index of text.
int FindLastStringToken(const char* text, const char* token);
// Case-insensitive compare of two whole strings: the difference of the first
// pair of lower-cased characters that differ, 0 when both end together.
int strncmp(const char* a, const char* b);
