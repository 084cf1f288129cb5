#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Input.h"

namespace {

// Each test drives the buttons through its own keyboard-state array.
class InputTest : public ::testing::Test {
 protected:
  uint8_t state[512];
  void SetUp() override {
    memset(state, 0, sizeof(state));
    keys = state;
  }
};

TEST_F(InputTest, CheckInputReadsEveryButtonFromItsScancode) {
  const struct {
    SDL_Scancode scancode;
    int32_t InputData::*field;
  } buttons[] = {
      {SDL_SCANCODE_LEFT, &InputData::left},
      {SDL_SCANCODE_RIGHT, &InputData::right},
      {SDL_SCANCODE_UP, &InputData::up},
      {SDL_SCANCODE_DOWN, &InputData::down},
      {SDL_SCANCODE_RETURN, &InputData::enter},
      {SDL_SCANCODE_LCTRL, &InputData::leftCtrl},
      {SDL_SCANCODE_LSHIFT, &InputData::leftShift},
      {SDL_SCANCODE_Z, &InputData::keyZ},
      {SDL_SCANCODE_X, &InputData::keyX},
  };
  for (const auto& held : buttons) {
    memset(state, 0, sizeof(state));
    state[held.scancode] = 1;
    InputData data;
    memset(&data, 0x55, sizeof(data));
    CheckInput(&data);
    for (const auto& b : buttons)
      EXPECT_EQ(data.*b.field, b.field == held.field ? 1 : 0) << "held scancode " << held.scancode;
  }
  // Any non-zero byte counts as held; the right Ctrl is no button.
  memset(state, 0, sizeof(state));
  state[SDL_SCANCODE_Z] = 0xFF;
  state[SDL_SCANCODE_RCTRL] = 1;
  InputData data = {};
  CheckInput(&data);
  EXPECT_EQ(data.keyZ, 1);
  EXPECT_EQ(data.leftCtrl, 0);
}

TEST_F(InputTest, HeldEnterReportsOnePressUntilReleased) {
  InputData data = {};
  const int held[] = {1, 1, 1, 0, 1, 1};
  const int expected[] = {1, 0, 0, 0, 1, 0};
  for (int frame = 0; frame < 6; frame++) {
    state[SDL_SCANCODE_RETURN] = held[frame];
    CheckInput(&data);
    CheckKeyPress(&data, 4, 5);
    EXPECT_EQ(data.enter, expected[frame]) << "frame " << frame;
  }
}

TEST_F(InputTest, KeyPressTouchesOnlyItsRange) {
  InputData data = {};
  state[SDL_SCANCODE_Z] = 1;
  state[SDL_SCANCODE_X] = 1;
  state[SDL_SCANCODE_LEFT] = 1;
  state[SDL_SCANCODE_LCTRL] = 1;
  for (int frame = 0; frame < 3; frame++) {
    CheckInput(&data);
    CheckKeyPress(&data, 4, 7);
    EXPECT_EQ(data.keyZ, 1);
    EXPECT_EQ(data.keyX, 1);
    EXPECT_EQ(data.left, 1);
    EXPECT_EQ(data.leftCtrl, frame == 0 ? 1 : 0);
  }
  // The press memory of Z and X was never touched, so their first press
  // through a wider range still counts.
  CheckKeyPress(&data, 4, 9);
  EXPECT_EQ(data.keyZ, 1);
  EXPECT_EQ(data.keyX, 1);
}

TEST_F(InputTest, EmptyOrOversizedRanges) {
  state[SDL_SCANCODE_RETURN] = 1;
  state[SDL_SCANCODE_X] = 1;
  InputData data = {};
  CheckInput(&data);
  CheckKeyPress(&data, 5, 5);
  CheckKeyPress(&data, 6, 2);
  EXPECT_EQ(data.enter, 1);
  EXPECT_EQ(InputPress[4], 0);

  // A range past the last button stops at it (the sanitizers catch a read
  // beyond the button tables).
  InputData wide = {};
  CheckKeyPress(&wide, 8, 200);
  EXPECT_EQ(wide.keyX, 1);
}

TEST_F(InputTest, PressMemoryIsSharedBetweenRecords) {
  InputData title = {}, game = {};
  state[SDL_SCANCODE_RETURN] = 1;
  CheckInput(&title);
  CheckKeyPress(&title, 0, 5);
  EXPECT_EQ(title.enter, 1);
  // Still held when the main game takes over: no second press.
  CheckInput(&game);
  CheckKeyPress(&game, 4, 7);
  EXPECT_EQ(game.enter, 0);
  state[SDL_SCANCODE_RETURN] = 0;
  CheckInput(&game);
  CheckKeyPress(&game, 4, 7);
  state[SDL_SCANCODE_RETURN] = 1;
  CheckInput(&game);
  CheckKeyPress(&game, 4, 7);
  EXPECT_EQ(game.enter, 1);
}

TEST_F(InputTest, WithoutKeysNothingChanges) {
  ReleaseInputDevice();
  EXPECT_EQ(keys, nullptr);
  InputData data;
  memset(&data, 0x7F, sizeof(data));
  InputData before = data;
  CheckInput(&data);
  CheckKeyPress(&data, 0, 9);
  EXPECT_EQ(memcmp(&data, &before, sizeof(data)), 0);
}

TEST_F(InputTest, FocusDoesNotStopTheReads) {
  DisableInput();
  EXPECT_FALSE(InputEnabled);
  state[SDL_SCANCODE_UP] = 1;
  InputData data = {};
  CheckInput(&data);
  EXPECT_EQ(data.up, 1);
  EnableInput();
  EXPECT_TRUE(InputEnabled);
}

}  // namespace
