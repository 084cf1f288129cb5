// The texture stage of the game's drawing as a small fragment program, used
// in place of the GL's fixed-function stage wherever it gives the same colour.
#pragma once

// Set, every draw goes through the fixed-function stage (the reference the
// programs are compared with); clear by default.
extern bool FixedFunctionFragments;

// Set by a drawer whose vertex colours have equal red, green and blue (the
// level's grey shading), for its draws: they then read one colour channel
// where they would read three. Clear by default; the drawer clears it again.
extern bool GreyVertexColours;

// Puts in use the program that gives the fixed-function stage's colour in
// the GL's current state, or no program where none of them does. Called
// just before each draw.
void UseFragmentProgram();

// Forgets the programs of a context that is about to go: a later context may
// come back at the same address, and must build its own.
void ForgetFragmentPrograms();
