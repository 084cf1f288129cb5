/*
 * Sorts a command line into file names and option values, reads numbers out of option text, and
 * prints messages. ParseOptions works from the caller's table of rules and stores values as plain
 * strings; the number readers turn them into numbers later and answer only true or false, so the
 * caller words the complaint. ReportError and ReportUsage return the exit status as well as
 * printing, so a command can end by returning their result.
 */
#include "ConvertOptions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool ParseOptions(int argc, char** argv, int first, const std::vector<OptionRule>& rules, ParsedOptions* out,
                  std::string* error) {
  bool optionsEnded = false;
  for (int i = first; i < argc; ++i) {
    std::string argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      out->files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument, inlineValue;
    size_t equals = argument.find('=');
    // Only an argument with two dashes is split, at its first "=": "--model=a=b" gives the value
    // "a=b", while "-x=1" is looked up whole.
    bool hasInline = argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
    if (hasInline) name = argument.substr(0, equals), inlineValue = argument.substr(equals + 1);
    const OptionRule* rule = nullptr;
    for (const OptionRule& r : rules)
      if (name == r.name) rule = &r;
    if (!rule) {
      *error = "unknown option " + name;
      return false;
    }
    std::vector<std::string> values;
    if (hasInline) {
      if (rule->values != 1) {
        *error = name + (rule->values == 0 ? " takes no value" : " takes its values as separate arguments");
        return false;
      }
      values.push_back(inlineValue);
    } else {
      for (int v = 0; v < rule->values; ++v) {
        if (i + 1 >= argc) {
          *error = name + " needs " + (rule->values == 1 ? "a value" : std::to_string(rule->values) + " values");
          return false;
        }
        // The next argument is taken whatever it looks like, so a negative number such as "-5" can
        // be a value.
        values.push_back(argv[++i]);
      }
    }
    out->values[name] = values;
  }
  return true;
}

bool ParseDecimal(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(*value);
}

bool ParseWhole(const std::string& text, int low, int high, int* value) {
  double d;
  // The range is checked before the cast, which is undefined for a number an int cannot hold;
  // "1e2" reads as 100.
  if (!ParseDecimal(text, &d) || d != std::floor(d) || d < low || d > high) return false;
  *value = int(d);
  return true;
}

bool ParseNamedNumbers(const std::string& text, int low, int high, bool allowBare,
                       std::vector<std::pair<std::string, int>>* out) {
  size_t start = 0;
  // The "<=" lets a trailing comma leave one empty last item, so "A=1," is refused.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t equals = item.find_last_of('=');
    int number;
    if (equals == std::string::npos) {
      if (!allowBare || !ParseWhole(item, low, high, &number)) return false;
      out->emplace_back("*", number);
    } else {
      if (equals == 0 || !ParseWhole(item.substr(equals + 1), low, high, &number)) return false;
      out->emplace_back(item.substr(0, equals), number);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out->empty();
}

int ReportError(const std::string& message) {
  std::fprintf(stderr, "kelto-data: %s\n", message.c_str());
  return 1;
}

int ReportUsage(const std::string& message, const char* usage) {
  if (!message.empty()) std::fprintf(stderr, "kelto-data: %s\n", message.c_str());
  std::fputs(usage, stderr);
  return 2;
}

void ReportNote(const std::string& note) { std::printf("  note: %s\n", note.c_str()); }
