// Command-line options of export and import: "--name value" or "--name=value",
// anything else that starts with "-" is refused, and "--" ends the options
// (so a file may be named "-x"). Values are never taken for file names.
#pragma once
#include <map>
#include <string>
#include <vector>

struct OptionRule {
  const char* name;  // with its dashes: "--model"
  int values;        // how many values follow it (0 for a switch)
};

struct ParsedOptions {
  std::vector<std::string> files;                          // the arguments that are not options
  std::map<std::string, std::vector<std::string>> values;  // option -> its values (last given wins)
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  const std::string& Value(const std::string& name, int i = 0) const { return values.at(name).at(i); }
};

// False with a message for the user when an option is unknown or lacks its values.
bool ParseOptions(int argc, char** argv, int first, const std::vector<OptionRule>& rules, ParsedOptions* out,
                  std::string* error);

// Strict number readers for option values: the whole text, finite.
bool ParseDecimal(const std::string& text, double* value);
bool ParseWhole(const std::string& text, int low, int high, int* value);
// "A=1,B=2" into pairs; a bare number is given the name "*" when allowBare.
bool ParseNamedNumbers(const std::string& text, int low, int high, bool allowBare,
                       std::vector<std::pair<std::string, int>>* out);

// Messages: errors go to stderr as one line, notes and progress to stdout.
int ReportError(const std::string& message);                     // returns 1
int ReportUsage(const std::string& message, const char* usage);  // returns 2
void ReportNote(const std::string& note);
