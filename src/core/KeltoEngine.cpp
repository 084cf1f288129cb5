#include "core/KeltoEngine.h"

#include <GL/gl.h>

#include <cstdio>

#include "assets/TexturePrefetch.h"
#include "config/Userdata.h"
#include "frontend/FrameCounter.h"
#include "frontend/TitleScreen.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "platform/WindowIcon.h"
#include "world/Level.h"
#include "world/Player.h"
#include "world/Zone.h"

bool GameRunning = false;
int32_t GameMode = GAME_MODE_TITLE;
int32_t QuitMessage = 0;
int32_t FrameTicks;
uint64_t FrameNextTicks;
uint64_t FrameCurrentTicks;
uint64_t Frequency;
SDL_Event SDLEvent;
SDL_Window* Window = nullptr;
SDL_GLContext GLContext = nullptr;

void ShowErrorBox(const char* title, const char* message) {
  // SDL's box forks: no thread of the game's own may be running then.
  EndTexturePrefetch();
  // Said on standard error too: without a display no box can be shown.
  fprintf(stderr, "kelto3d: %s\n", message);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
}

// Names what failed together with SDL's own explanation.
static void ShowStartupError(const char* what) {
  char message[256];
  snprintf(message, sizeof(message), "Failed to %s: %s", what, SDL_GetError());
  ShowErrorBox("Kelto-Dravo 3D Start-up Error", message);
}

bool CreateEngineWindow() {
  SetScreenResolution();
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  // Windowed: OpenGL | shown; full screen adds SDL's real full-screen mode.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (WindowMode == 0) flags |= SDL_WINDOW_FULLSCREEN;
  Window = SDL_CreateWindow("Kelto-Dravo 3D: A Holvad Test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ResX, ResY,
                            flags);
  if (!Window) {
    ShowStartupError("create the window");
    return false;
  }
  SetWindowIcon();
  GLContext = SDL_GL_CreateContext(Window);
  if (!GLContext) {
    ShowStartupError("create the OpenGL context");
    return false;
  }
  SDL_GL_SetSwapInterval(Settings.vSync ? 1 : 0);
  if (Settings.borderless) SDL_SetWindowBordered(Window, SDL_FALSE);

  GameRunning = true;
  if (!InitInputDevice()) {
    ShowStartupError("read the keyboard state");
    return false;
  }
  if (!InitGraphicsAPI()) return false;
  // A full-screen start may not get the size it asked for.
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(Window, &width, &height);
  FitViewport(width, height);
  return true;
}

// Focus turns the keyboard on and off; a new size keeps the picture's shape,
// with bars where the window is wider or taller.
static void HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: EnableInput(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: DisableInput(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int width = 0, height = 0;
      SDL_GL_GetDrawableSize(Window, &width, &height);
      FitViewport(width, height);
      break;
    }
    default: break;
  }
}

// The function keys and Escape; the nine buttons are read from the keyboard's state.
static void HandleKeyDown(const SDL_KeyboardEvent& key) {
  // A held key acts once, not once per repeat.
  const bool fresh = !key.repeat;
  const bool editing = fresh && GameMode == GAME_MODE_MAIN && Debug != 0;
  switch (key.keysym.sym) {
    case SDLK_F2:
      // Back to the title screen; the main game keeps its state.
      GameMode = GAME_MODE_TITLE;
      ResetTitleScreen();
      for (unsigned char i = 0; i < 6; i++) ReleaseCharacterUITexture(i);
      LoadFontAssets();
      break;
    case SDLK_F4:
      ToggleScreenMode();
      if (GameMode == GAME_MODE_TITLE) LoadFontAssets();
      break;
    case SDLK_F3:
      if (fresh) ToggleFrameCounter();
      break;
    case SDLK_F5:
      // Debug mode only: the objects and the player's place become the act's layout.
      if (editing) SaveLocalEdits();
      break;
    case SDLK_F6:
      if (editing) RemoveNearestObject();
      break;
    case SDLK_F12:
      if (fresh) RequestScreenshot();
      break;
    case SDLK_ESCAPE: GameRunning = false; break;
    default: break;
  }
}

void ProcessEvents() {
  while (SDL_PollEvent(&SDLEvent)) {
    switch (SDLEvent.type) {
      case SDL_QUIT: GameRunning = false; break;
      case SDL_WINDOWEVENT: HandleWindowEvent(SDLEvent.window); break;
      case SDL_KEYDOWN: HandleKeyDown(SDLEvent.key); break;
      case SDL_CONTROLLERDEVICEADDED: OpenGamepad(SDLEvent.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: CloseGamepad(SDLEvent.cdevice.which); break;
      default: break;
    }
  }
}

void SetGameMode(int mode) { GameMode = mode; }

void SetSceneRenderProperties(uint8_t mode) {
  switch (mode) {
    case SCENE_OVERLAY:
      SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
      SetRenderTransform(TRANSFORM_VIEW, &MatrixIdentity);
      SetRenderTransform(TRANSFORM_PROJECTION, &MatrixIdentity);
      SetRenderState(RENDER_ZENABLE, 0);
      SetRenderState(RENDER_LIGHTING, 0);
      SetRenderState(RENDER_SPECULAR, 0);
      break;
    case SCENE_3D:
      SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
      SetRenderTransform(TRANSFORM_VIEW, &MatrixView);
      SetRenderTransform(TRANSFORM_PROJECTION, &MatrixProjection);
      SetRenderState(RENDER_ZENABLE, 1);
      SetRenderState(RENDER_LIGHTING, 1);
      SetRenderState(RENDER_SPECULAR, 0);
      break;
    case SCENE_DEPTH_OFF: SetRenderState(RENDER_ZENABLE, 0); break;
    case SCENE_DEPTH_ON: SetRenderState(RENDER_ZENABLE, 1); break;
    default: break;
  }
}

int32_t CalculateFrameTicks(uint64_t frequency, int refreshRate) {
  // A rate of 0 would divide by zero and a negative one would pace nothing;
  // the default rate is the sound reading of either.
  if (refreshRate <= 0) refreshRate = 60;
  uint64_t ticks = frequency / (uint64_t)refreshRate;
  if (ticks > INT32_MAX) ticks = INT32_MAX;
  return (int32_t)ticks;
}

bool CheckFrameDue(uint64_t current, uint64_t* next, int32_t ticks) {
  if (!(*next < current)) return false;
  *next = current + (uint64_t)ticks;
  return true;
}

int CountMissedFrames(uint64_t current, uint64_t deadline, int32_t ticks) {
  if (ticks <= 0 || current <= deadline) return 0;
  uint64_t missed = (current - deadline - 1) / (uint64_t)ticks;
  return missed > INT32_MAX ? INT32_MAX : (int)missed;
}
