// The engine core: the window and its events, the top-level game mode, the
// frame pacing of the main loop, and the scene set-up switch of the renderer.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

extern bool GameRunning;  // the main loop runs while true
// The top-level modes; any other value runs no frame.
enum { GAME_MODE_TITLE = 0, GAME_MODE_MAIN = 1 };
extern int32_t GameMode;            // GAME_MODE_TITLE at start
extern int32_t QuitMessage;         // what main returns: 0 after a quit, 1 after a failed start
extern int32_t FrameTicks;          // least spacing of two frame starts, in counter ticks
extern uint64_t FrameNextTicks;     // counter value that must be passed before the next frame
extern uint64_t FrameCurrentTicks;  // counter value read on this pass of the loop
extern uint64_t Frequency;          // counter ticks per second
extern SDL_Event SDLEvent;          // the one record all events are polled into
extern SDL_Window* Window;          // the game window
extern SDL_GLContext GLContext;     // the window's GL context

// Opens the window and its GL context and sets up input and the render
// device. On failure shows an error box naming what failed and returns false.
bool CreateEngineWindow();
// Drains the event queue: F2, F4, Escape, window close, focus and size.
void ProcessEvents();
// The new mode takes effect from the next frame.
void SetGameMode(int mode);
// The scene set-ups of SetSceneRenderProperties; other values do nothing.
enum {
  SCENE_OVERLAY = 0,    // 2D overlay: identity transforms, no depth, no lighting, no specular
  SCENE_3D = 1,         // the camera's view and projection, depth and lighting on, no specular
  SCENE_DEPTH_OFF = 2,  // only the depth test off
  SCENE_DEPTH_ON = 3,   // only the depth test on
};
void SetSceneRenderProperties(uint8_t mode);

// Frame length in counter ticks: frequency / refreshRate, truncated. A rate
// of 0 or below counts as 60 frames a second.
int32_t CalculateFrameTicks(uint64_t frequency, int refreshRate);
// True when a frame is due at counter value current (the deadline *next has
// been passed); the next deadline is then counted from current, so a late
// frame is not made up.
bool CheckFrameDue(uint64_t current, uint64_t* next, int32_t ticks);
// The frame periods a frame starting at counter value current missed: how
// many later deadlines (deadline + k ticks, k >= 1) current has already
// passed. 0 for a frame on time and for a period of 0.
int CountMissedFrames(uint64_t current, uint64_t deadline, int32_t ticks);
// Shows an error box without a parent window.
void ShowErrorBox(const char* title, const char* message);

// ---- The main game's frame driver, its pause and its clock ----

// The main game's sub-modes. Nothing in the game sets the two that only
// present the last frame; they are kept for the mode's full range.
enum {
  MAIN_GAME_SET_UP = 0,         // lays the level out on the next call
  MAIN_GAME_RUNNING = 2,        // steps, draws and presents every frame
  MAIN_GAME_PRESENT_ONLY = 10,  // presents the last frame only
  MAIN_GAME_PRESENT_ONLY_TOO = 11,
};
extern int32_t MainGameMode;                               // MAIN_GAME_SET_UP at start and after a change of zone
extern uint8_t PauseV;                                     // 1 while paused
extern uint8_t Minutes, Seconds, SmallSeconds, TimeCount;  // the game clock

// One frame of the main game: the set-up on the first call, then input,
// pause, movement, objects, clock, animation, drawing and presenting.
void ProcessMainGame();
// The logic of one running frame, everything but drawing; false when the
// frame is not to be drawn (the set-up call, or a mode that only presents).
bool StepMainGame();
// Logic steps a late main-game frame may make up before it is drawn.
constexpr int MAIN_GAME_CATCH_UP_LIMIT = 4;
// Called before ProcessMainGame with the deadline the frame was due at and
// the counter value it started at: when the frame is whole periods late,
// runs the logic of the missed frames (undrawn, at most
// MAIN_GAME_CATCH_UP_LIMIT) and moves FrameNextTicks back by the part of a
// period it was late, so the game keeps its speed when drawing cannot.
// Returns the steps run (0 for a frame on time, which changes nothing).
int CatchUpMainGame(uint64_t deadline, uint64_t current);
// Draws and presents a main-game frame; tests may point it elsewhere.
extern void (*DrawMainGameFrame)();
// Toggles the pause once per press of Enter.
void PauseCheck();
// Advances the clock by one frame: 6 frames make a hundredth step of 10.
void ProcessTime();
