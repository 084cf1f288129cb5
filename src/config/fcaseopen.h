// Case-insensitive path resolution, for files whose names on disk differ in
// letter case from the names the game asks for.
#pragma once
#include <cstdio>

// Resolves path component by component against the disk, ignoring letter
// case. resolved must hold strlen(path) + 3 bytes; a relative path gains a
// leading "./". Returns 1 on success, 0 when a directory on the way cannot be
// opened or a component other than the last has no match (a missing last
// component is kept as given, so new files can be created).
int casepath(const char* path, char* resolved);
// Opens path as given or, failing that, its case-insensitive resolution.
FILE* fcaseopen(const char* path, const char* mode);
// Changes the working directory to the case-insensitive resolution of path;
// sets errno to ENOENT when it cannot be resolved.
void casechdir(const char* path);
