// The pieces of kelto-data check: the report every check prints into, and
// the checks that go beyond what the loaders themselves refuse.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Reader.h"

// What the check has found so far. Lines are printed as they are found, each
// starting with the name of the file being checked.
struct CheckReport {
  int files = 0;        // files checked
  int faultyFiles = 0;  // files with at least one fault
  int faults = 0;       // faults in all
  int notes = 0;        // remarks that do not count as faults
  std::string file;     // the file being checked, as shown
  int fileFaults = 0;   // faults found in it so far
};

void BeginCheckedFile(CheckReport* report, const std::string& shown);
// Lines about a folder, or a file the game does not load: not counted as a file.
void BeginCheckedFolder(CheckReport* report, const std::string& shown);
void EndCheckedFile(CheckReport* report);
// "FILE: TEXT": a fault, which makes the check fail.
void ReportFault(CheckReport* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "FILE: note: TEXT": worth knowing, but the game loads the file as meant.
void ReportNote(CheckReport* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "FILE: ok, TEXT": the game loads the file; TEXT says what it holds.
void ReportAccepted(CheckReport* report, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Faults of one kind in one file: the first few are printed whole, the rest
// counted and summed up in one line by EndFaultGroup.
struct FaultGroup {
  const char* what;  // plural noun for the summary line, e.g. "cracks"
  int count = 0;
};
enum { FAULT_GROUP_SHOWN = 8 };
// True when the next fault of the group should be printed (it is counted either way).
bool CountGroupFault(CheckReport* report, FaultGroup* group);
void EndFaultGroup(CheckReport* report, const FaultGroup* group);

// Where the player starts in the level checked: the origin, or the start of
// the layout file beside it (Act1.lmf's Act1.ini).
extern float CheckedStart[3];
// The level now in LevelModel and LCollision (read by ReadLevelModel): cells
// and triangles, faces, cracks and the start point.
void CheckLevelGeometry(CheckReport* report);
// A .tmf or .lmf whose counts were cut to 16 bits: when reading some counts
// 65,536 (or twice that) higher accounts for the file to its last byte,
// faults each block (or the model) that holds more than a count can say and
// returns true.
bool ExplainWrappedCounts(CheckReport* report, const std::vector<uint8_t>& bytes, bool level);
// The bytes after the last block (or the model's last index), read with the
// counts as written; 0 when they do not read.
size_t FindUnreadTail(const std::vector<uint8_t>& bytes, bool level);
// An accepted animation with the model it poses (null when none was found).
void CheckAnimationAgainstModel(CheckReport* report, const Animator* animator, const std::vector<uint8_t>& bytes,
                                const TMF* model, const std::string& modelShown);
// A menu file's bytes as the title screen reads them.
void CheckMenuText(CheckReport* report, const std::vector<uint8_t>& bytes, bool zones);
