// Gamepads through SDL's virtual joystick: no hardware, the real SDL
// game-controller path. Pads are plugged in and out through the device
// events that ProcessEvents hands to the input unit, as in the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/KeltoEngine.h"
#include "platform/Input.h"

namespace {

class GamepadTest : public ::testing::Test {
 protected:
  uint8_t state[512];
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    memset(state, 0, sizeof(state));
    keys = state;
  }
  void TearDown() override {
    ReleaseInputDevice();
    for (SDL_Joystick* j : handles)
      if (j) SDL_JoystickClose(j);
    SDL_Quit();
  }

  // Plugs in a pad with every game-controller button and axis; returns its slot in handles.
  int PlugIn() {
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(device, 0) << SDL_GetError();
    handles.push_back(SDL_JoystickOpen(device));
    EXPECT_NE(handles.back(), nullptr) << SDL_GetError();
    // A virtual axis reads -32768..32767; a trigger at rest is its lowest value.
    SetAxis((int)handles.size() - 1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SetAxis((int)handles.size() - 1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    ProcessEvents();
    return (int)handles.size() - 1;
  }
  void Unplug(int pad) {
    SDL_JoystickID id = SDL_JoystickInstanceID(handles[pad]);
    SDL_JoystickClose(handles[pad]);
    handles[pad] = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(FindDeviceIndex(id)), 0) << SDL_GetError();
    ProcessEvents();
  }
  static int FindDeviceIndex(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); i++)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
  }
  void SetButton(int pad, int button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(handles[pad], button, down ? 1 : 0), 0) << SDL_GetError();
  }
  void SetAxis(int pad, int axis, int value) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(handles[pad], axis, (Sint16)value), 0) << SDL_GetError();
  }
  // One frame as the main game reads it: held states, then press edges of all nine.
  InputData ReadFrame() {
    InputData data = {};
    CheckInput(&data);
    CheckKeyPress(&data, 0, 9);
    return data;
  }
  InputData ReadHeld() {
    InputData data = {};
    CheckInput(&data);
    return data;
  }

  std::vector<SDL_Joystick*> handles;
};

int32_t InputData::*const FIELDS[INPUT_BUTTON_COUNT] = {
    &InputData::left,     &InputData::right,     &InputData::up,   &InputData::down, &InputData::enter,
    &InputData::leftCtrl, &InputData::leftShift, &InputData::keyZ, &InputData::keyX,
};

// Which fields read 1, as a bit mask in button order.
int HeldMask(const InputData& data) {
  int mask = 0;
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++)
    if (data.*FIELDS[i]) mask |= 1 << i;
  return mask;
}

enum { LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8, ENTER = 16, JUMP = 32, DEBUG = 64, CAM_L = 128, CAM_R = 256 };

TEST_F(GamepadTest, EachPadButtonReachesItsGameButtonWithPressEdges) {
  int pad = PlugIn();
  ASSERT_EQ(CountGamepads(), 1);
  const struct {
    int button;
    int expected;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, JUMP},
      {SDL_CONTROLLER_BUTTON_B, JUMP},
      {SDL_CONTROLLER_BUTTON_X, JUMP},
      {SDL_CONTROLLER_BUTTON_Y, JUMP},
      {SDL_CONTROLLER_BUTTON_BACK, DEBUG},
      {SDL_CONTROLLER_BUTTON_GUIDE, 0},
      {SDL_CONTROLLER_BUTTON_START, ENTER},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, CAM_L},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, CAM_R},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, RIGHT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton((SDL_GameControllerButton)c.button));
    SetButton(pad, c.button, true);
    EXPECT_EQ(HeldMask(ReadHeld()), c.expected);
    // Press edges: the press frame only, then nothing while held.
    EXPECT_EQ(HeldMask(ReadFrame()), c.expected);
    EXPECT_EQ(HeldMask(ReadFrame()), 0);
    EXPECT_EQ(HeldMask(ReadFrame()), 0);
    SetButton(pad, c.button, false);
    EXPECT_EQ(HeldMask(ReadFrame()), 0);
    // A second press is a new press.
    SetButton(pad, c.button, true);
    EXPECT_EQ(HeldMask(ReadFrame()), c.expected);
    SetButton(pad, c.button, false);
    EXPECT_EQ(HeldMask(ReadFrame()), 0);
  }
}

TEST_F(GamepadTest, TriggersAndTheRightStickTurnTheCamera) {
  int pad = PlugIn();
  // Virtual triggers run -32768 (at rest) to 32767 (all the way down); the
  // game sees them as 0 to 32767 and counts more than half way.
  const struct {
    int axis, value, rest, expected;
  } cases[] = {
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, -32768, CAM_L},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 2000, -32768, CAM_L},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -2000, -32768, 0},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000, -32768, CAM_R},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -20000, -32768, 0},
      {SDL_CONTROLLER_AXIS_RIGHTX, -20000, 0, CAM_L},
      {SDL_CONTROLLER_AXIS_RIGHTX, 20000, 0, CAM_R},
      {SDL_CONTROLLER_AXIS_RIGHTX, 4000, 0, 0},
      {SDL_CONTROLLER_AXIS_RIGHTY, 30000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " at " << c.value);
    SetAxis(pad, c.axis, c.value);
    EXPECT_EQ(HeldMask(ReadHeld()), c.expected);
    SetAxis(pad, c.axis, c.rest);
    EXPECT_EQ(HeldMask(ReadHeld()), 0);
  }
}

TEST_F(GamepadTest, TheLeftStickIsTheArrowsOutsideItsDeadZone) {
  int pad = PlugIn();
  const struct {
    int x, y, expected;
  } cases[] = {
      {0, 0, 0},
      {7000, 0, 0},      // resting a little off centre: nothing
      {-5000, 5000, 0},  // still inside the dead zone as a whole
      {9000, 0, RIGHT},
      {-32768, 0, LEFT},
      {0, -32768, UP},  // SDL's y runs down
      {0, 32767, DOWN},
      {23000, 23000, RIGHT | DOWN},  // the diagonals press two arrows
      {-23000, -23000, LEFT | UP},
      {30000, 10000, RIGHT},         // 18 degrees off the axis: straight
      {30000, 14000, RIGHT | DOWN},  // 25 degrees: diagonal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stick at " << c.x << ", " << c.y);
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.x);
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.y);
    EXPECT_EQ(HeldMask(ReadHeld()), c.expected);
  }
}

TEST_F(GamepadTest, APadPluggedInAndOutDuringPlay) {
  // The keyboard plays alone until the pad arrives.
  state[SDL_SCANCODE_RIGHT] = 1;
  EXPECT_EQ(HeldMask(ReadFrame()), RIGHT);
  EXPECT_EQ(CountGamepads(), 0);

  int pad = PlugIn();
  EXPECT_EQ(CountGamepads(), 1);
  SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(HeldMask(ReadHeld()), RIGHT | JUMP);
  EXPECT_EQ(ReadFrame().leftCtrl, 1);

  // Pulled out with A still down: the button is let go, and the next pad's
  // press counts as a new one.
  Unplug(pad);
  EXPECT_EQ(CountGamepads(), 0);
  EXPECT_EQ(HeldMask(ReadFrame()), 0);  // right is held, and reported already
  EXPECT_EQ(HeldMask(ReadHeld()), RIGHT);

  int again = PlugIn();
  EXPECT_EQ(CountGamepads(), 1);
  SetButton(again, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(ReadFrame().leftCtrl, 1);
}

TEST_F(GamepadTest, TwoPadsDriveTheOnePlayerTogether) {
  int first = PlugIn();
  int second = PlugIn();
  ASSERT_EQ(CountGamepads(), 2);
  SetButton(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  SetButton(second, SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(HeldMask(ReadHeld()), LEFT | ENTER);

  // Jump held on one pad, then pressed on the other: still one press.
  SetButton(first, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(ReadFrame().leftCtrl, 1);
  SetButton(second, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(ReadFrame().leftCtrl, 0);
  // Let go on the first: the second still holds it, so no new press either.
  SetButton(first, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(ReadFrame().leftCtrl, 0);
  EXPECT_EQ(ReadHeld().leftCtrl, 1);
  SetButton(second, SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_EQ(ReadFrame().leftCtrl, 0);
  SetButton(second, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(ReadFrame().leftCtrl, 1);

  // One pad pulled out leaves the other playing.
  Unplug(first);
  EXPECT_EQ(CountGamepads(), 1);
  EXPECT_EQ(HeldMask(ReadHeld()), ENTER | JUMP);
}

TEST_F(GamepadTest, KeyboardAndPadShareThePressEdges) {
  int pad = PlugIn();
  // Enter on the keyboard, then Start on the pad while it is held: one press.
  state[SDL_SCANCODE_RETURN] = 1;
  EXPECT_EQ(ReadFrame().enter, 1);
  SetButton(pad, SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(ReadFrame().enter, 0);
  state[SDL_SCANCODE_RETURN] = 0;
  EXPECT_EQ(ReadFrame().enter, 0);
  SetButton(pad, SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_EQ(ReadFrame().enter, 0);
  // And the other way round.
  SetButton(pad, SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(ReadFrame().enter, 1);
  state[SDL_SCANCODE_RETURN] = 1;
  EXPECT_EQ(ReadFrame().enter, 0);
}

TEST_F(GamepadTest, ARemappedPadButtonDrivesItsNewButton) {
  int pad = PlugIn();
  Controls.padButtons[SDL_CONTROLLER_BUTTON_A] = PAD_NONE;
  Controls.padButtons[SDL_CONTROLLER_BUTTON_Y] = 4;  // Enter
  SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(HeldMask(ReadHeld()), 0);
  SetButton(pad, SDL_CONTROLLER_BUTTON_Y, true);
  EXPECT_EQ(HeldMask(ReadHeld()), ENTER);
}

TEST_F(GamepadTest, NoReadsBeforeInputIsSetUp) {
  int pad = PlugIn();
  SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  keys = nullptr;
  InputData data;
  memset(&data, 0x55, sizeof(data));
  CheckInput(&data);
  CheckKeyPress(&data, 0, 9);
  EXPECT_EQ(data.leftCtrl, 0x55555555);
}

}  // namespace
