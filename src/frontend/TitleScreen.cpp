// The title screen's state machine. One call of ProcessTitleScreen is one
// frame: it reads the title buttons, steps the current mode, draws the whole
// frame and presents it. Timings count frames of the fixed-rate loop.
#include "frontend/TitleScreen.h"

#include <initializer_list>

#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "frontend/FrameCounter.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Player.h"
#include "world/Zone.h"

// Carries the game from a fading intro through the title scene and main menu to the character
// list, the zone list or the debug menu. TitleScreenMode picks the handler for a frame, so a
// handler that changes it hands over on the next call. The menus share one TitleMenu, which has to
// be filled before the mode that shows it begins: the intro builds the main menu on its last
// frame, and the main menu fills the next one as it switches. The menu handlers read TitleInput
// first, then move the cursor, act on enter, draw and present.
int32_t TitleScreenMode = TITLE_INTRO;
int32_t TtlTime = 0;
TextMenu TitleMenu = {};
int32_t DebugEnabled = 1;
// Entries index BUTTONS: right, down, left, up, twice over, then CODE_END_MARK. The zeros after
// the mark are not reached, because CodeCheck restarts at the mark.
uint8_t DebugCode[12] = {1, 3, 0, 2, 1, 3, 0, 2, 4, 0, 0, 0};
uint8_t CodePos = 0;
int32_t AllStages = 0;
int32_t DebugMode = 1;
int32_t SStageNo = 0;
int32_t MusicNo = 0;
// Not used for drawing: it only tells TitleScrMovement when to stop. The logo's visible motion is
// in DraZ.
float DraX = 0;
float SXspeed = 0;
float SYspeed = 0;
float DraZ = 70.0f;
float BackXRotation = 0;
float SAnimationSpeed = 0;
// Pixels the zone list is scrolled up, changed by one per frame in DrawMenuBackground.
int32_t SMenuY2 = 0;
int32_t ZoneMessageTimer = 0;

namespace {

// Sixty steps make nearly a whole fade: 60 * 0.0166 = 0.996.
constexpr float FADE_STEP = 0.0166f;     // fade alpha per frame
constexpr float FULL_TURN = 6.2831855f;  // the animation speed wraps here
constexpr uint8_t CODE_END_MARK = 4;     // ends the hidden sequence
constexpr int INTRO_FRAMES = 240;
constexpr int TITLE_FRAMES = 180;
constexpr int ZONE_MESSAGE_FRAMES = 180;  // three seconds at the default rate

// The buttons by their index in InputData.
int32_t InputData::*const BUTTONS[6] = {&InputData::left, &InputData::right, &InputData::up,
                                        &InputData::down, &InputData::enter, &InputData::leftCtrl};

// The debug menu's lines that change, and where their digits sit.
constexpr int DEBUG_LINE_ALL_ZONES = 3;
constexpr int DEBUG_LINE_DEBUG_MODE = 5;
constexpr int DEBUG_LINE_SPECIAL_STAGE = 7;
constexpr int DEBUG_LINE_SOUND_TEST = 9;
constexpr int DEBUG_LINE_EXIT = 11;
// Counted from 0 in the line's text: the first 0 of "PLAY SPECIAL STAGE e00e" is at 20. Changing
// the wording in BuildDebugMenu means changing this too.
constexpr int SPECIAL_STAGE_DIGITS = 20;
constexpr int SOUND_TEST_DIGITS = 12;

// TextMeDo has to come first, since it drops the old lines and sets the count that SetGameText
// checks its index against. The lengths are counted by hand and must match the strings.
void BuildMainMenu() {
  if (DebugEnabled == 1) {
    TextMeDo("NEW GAME", &TitleMenu, 4, 0, 8);
    SetGameText("CONTINUE GAME", &TitleMenu, 1, 13);
    SetGameText("DEBUG OPTIONS", &TitleMenu, 2, 13);
    SetGameText("EXIT GAME", &TitleMenu, 3, 9);
  } else {
    TextMeDo("STANDING", &TitleMenu, 3, 0, 8);
    SetGameText("WAITING", &TitleMenu, 1, 7);
    SetGameText("WALKING", &TitleMenu, 2, 7);
  }
  TitleMenu.selection = 0;
  TitleMenu.alignment = MENU_ALIGN_CENTRE;
  TitleMenu.highlightMode = MENU_HIGHLIGHT_SELECTION;
}

// Both texts are 15 glyphs, the shorter one padded with a space, so the centred line does not
// shift sideways when the value flips.
void SetAllStagesLine() {
  if (AllStages != 0)
    SetGameText("ALL ZONES eONe ", &TitleMenu, DEBUG_LINE_ALL_ZONES, 15);
  else
    SetGameText("ALL ZONES eOFFe", &TitleMenu, DEBUG_LINE_ALL_ZONES, 15);
}

void SetDebugModeLine() {
  if (DebugMode != 0)
    SetGameText("DEBUG MODE eONe ", &TitleMenu, DEBUG_LINE_DEBUG_MODE, 16);
  else
    SetGameText("DEBUG MODE eOFFe", &TitleMenu, DEBUG_LINE_DEBUG_MODE, 16);
}

// The changeable lines are the odd ones from 3 to 11 with blanks between, which lets
// ProcessDebugMenu move the cursor by two. That cursor is marked; selection stays 0 and keeps the
// title highlighted as well.
void BuildDebugMenu() {
  TextMeDo("DEBUG MENU", &TitleMenu, 12, 0, 10);
  for (int line : {1, 2, 4, 6, 8, 10}) SetGameText(" ", &TitleMenu, line, 1);
  SetAllStagesLine();
  SetDebugModeLine();
  SetGameText("PLAY SPECIAL STAGE e00e", &TitleMenu, DEBUG_LINE_SPECIAL_STAGE, 23);
  SetGameText("SOUND TEST e00e", &TitleMenu, DEBUG_LINE_SOUND_TEST, 15);
  SetGameText("eEXITe", &TitleMenu, DEBUG_LINE_EXIT, 6);
  TitleMenu.alignment = MENU_ALIGN_CENTRE;
  TitleMenu.highlightMode = MENU_HIGHLIGHT_MARKED;
  TitleMenu.selection = 0;
  TitleMenu.marked = DEBUG_LINE_ALL_ZONES;
}

// Rewrites the two digit glyphs of a debug-menu number in place.
void SetDebugNumber(int line, int position, int32_t value) {
  if (line >= TitleMenu.count) return;
  TextMenuItem* item = &TitleMenu.items[line];
  // Both digits must lie inside the line, hence the test on position + 1.
  if (item->text == nullptr || position + 1 >= item->length) return;
  // Digit d has glyph code 27 + d, so 42 becomes 31 and 29. The value must be 0 to 99: a larger
  // tens digit would run into GLYPH_BRACKET at 37.
  item->text[position] = char(27 + value / 10);
  item->text[position + 1] = char(27 + value % 10);
}

// Left (step -1) or right (step +1) on the debug menu's cursor line.
void ChangeDebugValue(int step) {
  switch (TitleMenu.marked) {
    case DEBUG_LINE_ALL_ZONES:
      // Either direction flips a switch, so step is ignored here; the result is always 0 or 1.
      AllStages = AllStages == 0;
      SetAllStagesLine();
      break;
    case DEBUG_LINE_DEBUG_MODE:
      DebugMode = DebugMode == 0;
      SetDebugModeLine();
      break;
    case DEBUG_LINE_SPECIAL_STAGE:
      // The number stops at both ends instead of wrapping: 98 can still step to 99, but 99 stays.
      // This keeps it within the two digits SetDebugNumber can write.
      if ((step < 0 && SStageNo > 0) || (step > 0 && SStageNo <= 98)) SStageNo += step;
      SetDebugNumber(DEBUG_LINE_SPECIAL_STAGE, SPECIAL_STAGE_DIGITS, SStageNo);
      break;
    case DEBUG_LINE_SOUND_TEST:
      if ((step < 0 && MusicNo > 0) || (step > 0 && MusicNo <= 98)) MusicNo += step;
      SetDebugNumber(DEBUG_LINE_SOUND_TEST, SOUND_TEST_DIGITS, MusicNo);
      break;
    default: break;
  }
}

// Up and down move the cursor line of a list.
void MoveSelection() {
  // The cursor stops at the first and last line. TitleInput must have been read for this frame
  // beforehand.
  if (TitleInput.down && TitleMenu.selection < TitleMenu.count - 1) ++TitleMenu.selection;
  if (TitleInput.up && TitleMenu.selection > 0) --TitleMenu.selection;
}

// The x at which a line of length glyphs starts under the menu's alignment.
int AlignLine(const TextMenu& menu, int x, int length) {
  // Glyphs advance 10 pixels, so a centred line moves back 5 per glyph: 9 glyphs at x 160 start at
  // 115, or at 70 when right-aligned.
  if (menu.alignment == MENU_ALIGN_RIGHT) return x - 10 * length;
  if (menu.alignment == MENU_ALIGN_CENTRE) return x - 5 * length;
  return x;
}

void ProcessIntro() {
  // The hidden sequence is only read during the intro, before BuildMainMenu looks at DebugEnabled,
  // so a completed code shapes the menu built at the end of this same intro.
  CodeCheck();
  ClearScreen(0);
  ++TtlTime;
  if (TtlTime == INTRO_FRAMES) {
    TtlTime = 0;
    TitleScreenMode = TITLE_SCENE;
    DraX = 130.0f;
    SXspeed = 0;
    SYspeed = -2.0f;
    SMenuY2 = 0;
    BuildMainMenu();
    SetFade(1, 1, 1, 0.9f);
  } else {
    SetSceneRenderProperties(SCENE_OVERLAY);
    if (TtlTime <= 60) SetFade(0, 0, 0, 1.0f - float(TtlTime) * FADE_STEP);
    // Fades to white from 0 at frame 180 to about 0.98 at frame 239; the title scene then fades
    // back from white.
    if (TtlTime > 179) SetFade(1, 1, 1, float(TtlTime - 180) * FADE_STEP);
  }
  FlipScreen();
}

void ProcessTitleScene() {
  ++TtlTime;
  TitleScrMovement();
  SetSceneRenderProperties(SCENE_3D);
  DrawTitleScr();
  SetSceneRenderProperties(SCENE_OVERLAY);
  if (TtlTime <= 60) SetFade(1, 1, 1, 1.0f - float(TtlTime) * FADE_STEP);
  // The main menu was already built by the intro. Zeroing TtlTime also keeps the logo still there,
  // since ProcessMainMenu does not count it up and TitleScrMovement waits for more than 30.
  if (TtlTime == TITLE_FRAMES) {
    TitleScreenMode = TITLE_MAIN_MENU;
    TtlTime = 0;
  }
  FlipScreen();
}

void ProcessMainMenu() {
  TitleScrMovement();
  SetSceneRenderProperties(SCENE_3D);
  DrawTitleScr();
  SetSceneRenderProperties(SCENE_OVERLAY);
  // TitleInput is filled twice per frame: the speed steps use what CheckInput leaves in it, while
  // the cursor and enter use what CheckKeyPress leaves.
  CheckInput(&TitleInput);
  if (TitleInput.left) SAnimationSpeed -= 0.02f;
  if (TitleInput.right) SAnimationSpeed += 0.02f;
  if (SAnimationSpeed < 0) SAnimationSpeed = FULL_TURN;
  if (SAnimationSpeed > FULL_TURN) SAnimationSpeed = 0;
  // Line n of the main menu plays animation n + 2.
  SetPlayerAnimation((unsigned char)(TitleMenu.selection + ANIMATION_RUN), SAnimationSpeed);
  CheckKeyPress(&TitleInput, BUTTON_LEFT, BUTTON_JUMP);
  MoveSelection();
  if (TitleInput.enter) {
    switch (TitleMenu.selection) {
      case 0:
      case 2:
        LoadCharacterMenu(&TitleMenu);
        TitleScreenMode = TITLE_CHARACTER_MENU;
        break;
      case 1: TitleScreenMode = TITLE_CONTINUE; break;
      case 3:
        if (DebugEnabled == 1) {
          BuildDebugMenu();
          TitleScreenMode = TITLE_DEBUG_MENU;
        }
        break;
      default: break;
    }
  }
  DrawGameMenu(TitleMenu, 160, 184);
  FlipScreen();
}

// The zone of the chosen line becomes the loaded level. A line without a
// folder (the title, a heading) plays the loaded level, as every line once
// did. False, with the message started, when the zone's level cannot load.
bool StartChosenZone() {
  int row = TitleMenu.selection;
  if (!LDirectory || row < 1 || row >= LDirectoryCount + 1) return true;
  const LDirectoryEntry* entry = &LDirectory[row - 1];
  if (entry->directoryName[0] == '\0') return true;
  if (SwitchZone(entry->directoryName, entry->actName)) return true;
  ZoneMessageTimer = ZONE_MESSAGE_FRAMES;
  return false;
}

// Under the zone list for a moment after a zone failed to load.
void DrawZoneMessage() {
  if (ZoneMessageTimer <= 0) return;
  ZoneMessageTimer--;
  static const char TEXT[] = "CANNOT LOAD ZONE";
  char glyphs[sizeof TEXT];
  // Leaves out the terminating zero: 16 glyphs, which centres the text at 160 by starting it at
  // 80.
  int count = (int)sizeof TEXT - 1;
  for (int i = 0; i < count; i++) glyphs[i] = ConvertGlyph(TEXT[i]);
  DrawMenuText(glyphs, count, 160 - 5 * count, 200, 8);
}

void ProcessListMenu(bool zones) {
  ClearScreen(0);
  SetSceneRenderProperties(SCENE_3D);
  SetSceneRenderProperties(SCENE_OVERLAY);
  CheckKeyPress(&TitleInput, BUTTON_UP, BUTTON_JUMP);
  // Moving comes before the enter test, so enter pressed in the same frame as up or down acts on
  // the newly reached line.
  MoveSelection();
  if (zones) {
    if (TitleInput.enter && StartChosenZone()) SetGameMode(GAME_MODE_MAIN);
    DrawMenuBackground();
    DrawZoneMessage();
  } else {
    if (TitleInput.enter) {
      LoadZoneMenu(&TitleMenu);
      TitleScreenMode = TITLE_ZONE_MENU;
    }
    DrawGameMenu(TitleMenu, 150, 48);
  }
  FlipScreen();
}

void ProcessDebugMenu() {
  ClearScreen(0);
  SetSceneRenderProperties(SCENE_3D);
  SetSceneRenderProperties(SCENE_OVERLAY);
  CheckKeyPress(&TitleInput, BUTTON_LEFT, BUTTON_DEBUG);
  if (TitleInput.down && TitleMenu.marked < TitleMenu.count - 1) TitleMenu.marked += 2;
  if (TitleInput.up && TitleMenu.marked > 3) TitleMenu.marked -= 2;
  if (TitleInput.left) ChangeDebugValue(-1);
  if (TitleInput.right) ChangeDebugValue(+1);
  // TtlTime is still 0 from the main menu, so the intro plays from its first frame and rebuilds
  // TitleMenu at its end.
  if (TitleInput.enter && TitleMenu.marked == DEBUG_LINE_EXIT) TitleScreenMode = TITLE_INTRO;
  DrawGameMenu(TitleMenu, 160, 20);
  FlipScreen();
}

}  // namespace

void ProcessTitleScreen() {
  // Each title frame is one step of its timers and menus.
  CountLogicStep();
  switch (TitleScreenMode) {
    case TITLE_INTRO: ProcessIntro(); break;
    case TITLE_SCENE: ProcessTitleScene(); break;
    case TITLE_MAIN_MENU: ProcessMainMenu(); break;
    case TITLE_CHARACTER_MENU: ProcessListMenu(false); break;
    case TITLE_ZONE_MENU: ProcessListMenu(true); break;
    case TITLE_CONTINUE: FlipScreen(); break;
    case TITLE_DEBUG_MENU: ProcessDebugMenu(); break;
    default: break;
  }
}

// The timer has to go back with the mode: the intro leaves on TtlTime being exactly INTRO_FRAMES,
// so a count already past it would not trigger the change. Debug settings and the menu are kept.
void ResetTitleScreen() {
  TitleScreenMode = TITLE_INTRO;
  TtlTime = 0;
}

void CodeCheck() {
  CheckKeyPress(&TitleInput, BUTTON_LEFT, BUTTON_ENTER);
  // Keys pressed in the same frame are judged in this order, each against the position the one
  // before it left.
  for (int key : {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT}) {
    if (!(TitleInput.*BUTTONS[key])) continue;
    // A wrong key starts the sequence over and does not count as its first entry.
    if (CodePos < sizeof(DebugCode) && DebugCode[CodePos] == key)
      ++CodePos;
    else
      CodePos = 0;
  }
  // Tested after the keys, so the sequence completes in the frame of its last key, without a
  // confirming press.
  if (CodePos < sizeof(DebugCode) && DebugCode[CodePos] == CODE_END_MARK) {
    DebugEnabled = DebugEnabled == 1 ? 0 : 1;
    CodePos = 0;
  }
}

void TitleScrMovement() {
  // DraX gains 0.01, 0.02, 0.03 and so on, going from 130 to 160 in about 77 frames. Meanwhile
  // SYspeed climbs from -2, which brings DraZ from 70 to about 23, and then both stop.
  if (TtlTime > 30 && DraX < 160.0f) {
    SXspeed += 0.01f;
    SYspeed += 0.02f;
    DraX += SXspeed;
    DraZ += SYspeed * 0.5f;
  }
}

void DrawTitleScr() {
  ClearScreen(0);
  // The limit is one step short of a full turn, so the angle restarts at 0 without a visible jump.
  if (BackXRotation > 6.2781854f)
    BackXRotation = 0;
  else
    BackXRotation += 0.005f;

  // The sky goes first with depth off, so it cannot hide the logo drawn after it, even though the
  // logo is placed at a greater z.
  SetSceneRenderProperties(SCENE_DEPTH_OFF);
  MatrixObject = MatrixIdentity;
  MatrixWorldRotateY(BackXRotation);
  MultiplyByWorld(&MatrixObject);
  MatrixWorldTranslateXYZ(0, 0, 20.0f);
  MultiplyByWorld(&MatrixObject);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixObject);
  SetRenderMaterial(&RenderMaterial);
  SetRenderTexture(0, BGTexture);
  DrawSkyModel();

  SetSceneRenderProperties(SCENE_DEPTH_ON);
  MatrixObject = MatrixIdentity;
  MatrixWorldTranslateXYZ(0, 0, DraZ);
  MultiplyByWorld(&MatrixObject);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixObject);
  SetRenderMaterial(&RenderMaterial);
  SetRenderTexture(0, LogoTexture);
  DrawModel(&LogoModel);
}

// The menu is copied, but its pointers still refer to the caller's arrays, so nothing here may
// release or replace them.
void DrawGameMenu(TextMenu menu, int x, int y) {
  if (menu.count < 1 || menu.items == nullptr) return;
  for (int i = 0; i < menu.count; ++i) {
    const TextMenuItem& line = menu.items[i];
    int lineX = AlignLine(menu, x, line.length);
    int lineY = y + 10 * i;
    switch (menu.highlightMode) {
      case MENU_HIGHLIGHT_SELECTION:
        DrawMenuText(line.text, line.length, lineX, lineY, i == menu.selection ? TEXT_YELLOW : 0);
        break;
      case MENU_HIGHLIGHT_MARKED:
        DrawMenuText(line.text, line.length, lineX, lineY, i == menu.selection || i == menu.marked ? TEXT_YELLOW : 0);
        break;
      case MENU_HIGHLIGHT_HEADING:
        // Only a left-aligned list shows this mode; the cursor wins over the mark.
        if (menu.alignment != MENU_ALIGN_LEFT) return;
        if (i == menu.selection)
          DrawMenuText(line.text, line.length, lineX, lineY, TEXT_YELLOW);
        else if (i == menu.marked)
          DrawMenuTextFaded(line.text, line.length, lineX, lineY);
        break;
      default: return;
    }
  }
}

void DrawScrollingMenu(TextMenu menu, int x, int y, int top, int bottom, int scroll) {
  if (menu.count < 1 || menu.items == nullptr) return;
  if (menu.highlightMode < MENU_HIGHLIGHT_SELECTION || menu.highlightMode > MENU_HIGHLIGHT_HEADING) return;
  for (int i = 0; i < menu.count; ++i) {
    const TextMenuItem& line = menu.items[i];
    int lineX = AlignLine(menu, x, line.length);
    int h = y + scroll + 10 * i;
    unsigned char fadeTop = (unsigned char)(h < top ? top - h : 0);
    unsigned char fadeBottom = (unsigned char)(h > bottom + 8 ? h - (bottom + 8) : 0);
    unsigned char highlight = 0;
    if (menu.highlightMode == MENU_HIGHLIGHT_HEADING) {
      if (i == menu.selection) {
        highlight = TEXT_YELLOW;
      } else if (i == menu.marked) {
        // The heading above the cursor stays in view, unclipped.
        DrawMenuTextFaded(line.text, line.length, lineX, h);
        continue;
      }
    } else if (i == menu.selection || (menu.highlightMode == MENU_HIGHLIGHT_MARKED && i == menu.marked)) {
      highlight = TEXT_YELLOW;
    }
    if (fadeTop != 0 || fadeBottom != 0)
      DrawMenuTextClipped(line.text, line.length, lineX, h, highlight, fadeTop, fadeBottom);
    else
      DrawMenuText(line.text, line.length, lineX, h, highlight);
  }
}

void DrawMenuBackground() {
  TextMenu& menu = TitleMenu;
  if (menu.selection >= 0 && menu.selectFlags != nullptr) {
    // Going upwards in index lets the last heading at or before the cursor win. With no heading
    // there, marked keeps its earlier value.
    for (int i = 0; i <= menu.selection && i < menu.count; ++i) {
      if (menu.selectFlags[i] == 1) menu.marked = i;
    }
  }
  if (menu.selection * 10 > SMenuY2 + 60 && SMenuY2 < menu.count * 10 - 130)
    ++SMenuY2;
  else if (menu.selection * 10 <= SMenuY2 + 59 && SMenuY2 > 0 && menu.selection > 0)
    --SMenuY2;
  DrawScrollingMenu(menu, 200, 48, 48, 160, -SMenuY2);
}
