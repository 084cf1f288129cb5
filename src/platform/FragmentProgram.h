// The texture stage of the game's drawing as a small fragment program, used
// in place of the GL's fixed-function stage wherever it gives the same colour.
#pragma once

// Set, every draw goes through the fixed-function stage (the reference the
// programs are compared with); clear by default.
extern bool FixedFunctionFragments;

// What a drawer promises of the vertex colours of the draws it makes until
// it sets this back to VERTEX_COLOURS_ANY (the level's grey shading): the
// draws then read fewer colour channels.
enum VertexColourPromise {
  VERTEX_COLOURS_ANY,          // nothing is promised
  VERTEX_COLOURS_GREY,         // red, green and blue are equal
  VERTEX_COLOURS_GREY_OPAQUE,  // and alpha is 1 at every vertex
};
extern VertexColourPromise VertexColours;

// Puts in use the program that gives the fixed-function stage's colour in
// the GL's current state, or no program where none of them does. Called
// just before each draw.
void UseFragmentProgram();

// Forgets the programs of a context that is about to go: a later context may
// come back at the same address, and must build its own.
void ForgetFragmentPrograms();
