// The window's icon, from the data set's Data/Icon.png (the same picture the
// install gives the desktop).
#pragma once

// Sets the icon of Window; a missing or unreadable picture leaves SDL's own.
void SetWindowIcon();
