// The optional [Controls] section of settings.ini: the key of each of the
// nine buttons and the button of each pad control.
#pragma once
#include "config/Ini.h"

// The [Controls] names of the nine buttons, in button order, and of the pad
// controls, in the order of Controls.padButtons.
extern const char* const ButtonSettingNames[];
extern const char* const PadSettingNames[];

// Puts the controls back on their defaults, then applies what the [Controls]
// section of ini names. A name SDL does not know keeps that entry's default;
// so does a key already taken by an earlier button of the section. The
// section's entries are kept, exactly as read, for WriteControls.
void ReadControls(IniParser* ini);
// Adds the kept [Controls] entries to ini, so a section the user wrote comes
// back unchanged and a file without one gets none.
void WriteControls(IniParser* ini);
// The scancode of an SDL key name ("Left Ctrl", "Z", "Space"); 0 when SDL
// knows no such key.
int FindKeyScancode(const char* name);
