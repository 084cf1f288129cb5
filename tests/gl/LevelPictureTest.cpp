// DrawLevelModel draws the level's cells in an order of its own (opaque cells
// first without blending, the sky behind them, the rest blended; cells out of
// view or faded out left out). Its pictures must be those of the plain order:
// the sky first without depth, then every cell of the window layer by layer,
// row by row, blended, every fragment through the GL's fixed-function texture
// stage (the game's own drawing uses its fragment programs, which may differ
// by a unit), every triangle handed to the GL (the game's drawing leaves out
// those that give no fragment). The plain order lives on here, as the reference, and
// both draw the same frames of the default level (near, far, over the rim,
// played, and the title screen after them) and of small levels built to catch
// the cases where a new order would change the picture.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "GLWindow.h"
#include "assets/Reader.h"
#include "assets/Writer.h"
#include "core/KeltoEngine.h"
#include "frontend/Text.h"
#include "frontend/TitleScreen.h"
#include "platform/Drawing.h"
#include "platform/FragmentProgram.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/TriangleCull.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

// Triangle-list draws handed to the GL while CountingDraws is set, and the
// state each was drawn with.
struct DrawState {
  bool blend, depthWrites;
  GLint depthFunc;
  int indices;
};
bool CountingDraws = false;
std::vector<DrawState> Draws;

}  // namespace

// Passes every draw on to the GL and, while counting, counts it and notes its
// state. Defined in the test program, it takes the place of the GL's own for
// the engine's calls, which all name their index range.
extern "C" void glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                    const void* indices) {
  using DrawFunction = void (*)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*);
  static DrawFunction gl = (DrawFunction)dlsym(RTLD_NEXT, "glDrawRangeElements");
  if (CountingDraws) {
    DrawState d;
    GLboolean depth;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    glGetIntegerv(GL_DEPTH_FUNC, &d.depthFunc);
    d.blend = glIsEnabled(GL_BLEND);
    d.depthWrites = depth;
    d.indices = count;
    Draws.push_back(d);
  }
  gl(mode, start, end, count, type, indices);
}

namespace {

// ---- The plain order: how the level was drawn before, kept as the reference ----

void FindPlainSpan(float delta, uint16_t count, int* first, float* limit) {
  float cell = 0.02f * delta;
  if (delta < 600.0f)
    *first = 0;
  else
    *first = cell - 12.0f > (float)count ? (int)count : (int)(cell - 12.0f);
  if (delta < -600.0f)
    *limit = 0;
  else
    *limit = cell + 12.0f < (float)count ? cell + 12.0f : (float)count;
}

void RecolourPlainCell(LCellMesh* m) {
  for (int j = 0; j < m->vertexCount; j++) {
    VertexColour* v = &m->vertices[j];
    float dx = v->x - CameraPosition.x, dy = v->y - CameraPosition.y, dz = v->z - CameraPosition.z;
    v->colour = FindLevelVertexColour(std::sqrt(dx * dx + dy * dy + dz * dz), m->shade[j]);
  }
}

void DrawLevelModelPlain() {
  float dx = CameraCullX - LevelModel.originX;
  float dz = CameraCullZ - LevelModel.originZ;
  SetRenderMaterial(&RenderMaterial);
  SetRenderState(RENDER_LIGHTING, 0);
  SetRenderState(RENDER_ZENABLE, 0);
  SetRenderTexture(0, BGTexture);
  MatrixWorldSetTranslateXYZ(CameraEye.x, CameraEye.y, CameraEye.z);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixWorld);
  DrawFace(FVF_NORMAL, BGModel.vertices, BGModel.vertexCount, BGModel.indices, BGModel.indexCount);
  SetRenderState(RENDER_ZENABLE, 1);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
  SetRenderTexture(0, LevelTexture[LevelModel.layerTexture[0] % LEVEL_LAYER_LIMIT]);
  int firstRow, firstColumn;
  float rowLimit, columnLimit;
  FindPlainSpan(dz, LevelModel.rows, &firstRow, &rowLimit);
  FindPlainSpan(dx, LevelModel.columns, &firstColumn, &columnLimit);
  for (int l = 0; LevelModel.cells && l < LevelModel.layerCount; l++) {
    if (l > 0 && LevelModel.layerTexture[l] != LevelModel.layerTexture[l - 1])
      SetRenderTexture(0, LevelTexture[LevelModel.layerTexture[l] % LEVEL_LAYER_LIMIT]);
    for (int r = firstRow; (float)r < rowLimit; r++)
      for (int c = firstColumn; (float)c < columnLimit; c++) {
        LCellMesh* m = &LevelModel.cells[l][r][c];
        if (m->vertexCount == 0) continue;
        RecolourPlainCell(m);
        DrawFace(FVF_COLOUR, m->vertices, m->vertexCount, m->indices, m->indexCount);
      }
  }
  SetRenderState(RENDER_LIGHTING, 1);
}

// Every object in use, in or out of view, as the objects were drawn before.
void DrawObjectsPlain() {
  for (int i = 0; i < LEVEL_OBJECT_COUNT; ++i) {
    const LevelObject* o = &LevelObjects[i];
    if (o->inUse <= 0) continue;
    float rotX;
    if (o->kind == OBJECT_RING) {
      DrawObjectModel(OBJECT_MODEL_RING, o->x, o->y, o->z, AngleTimer, 0, 0);
      DrawModelShadow(o->x, o->y, o->z, -30, 2, 1, AngleTimer);
    } else if (o->kind == OBJECT_SPARKLE && SparkleRotation(o->timer, &rotX)) {
      DrawObjectModel(OBJECT_MODEL_SPARKLE, o->x, o->y, o->z, 0, 0, rotX);
    } else if (o->kind == OBJECT_SPRING) {
      DrawObjectModel(OBJECT_MODEL_SPRING, o->x, o->y, o->z, 0, 0, 0);
    }
  }
}

// ---- Frames ----

const int WIDTH = 640, HEIGHT = 480;

RgbaFrame ReadFrame() { return ReadBackFrame(WIDTH, HEIGHT); }

// The main-game frame with the given level drawing, as DrawMainGameGfx
// draws it after UpdateCamera: cleared, the scene set up, the level, then
// the player (or in debug mode its marker ring) and the objects, which show
// any state the level drawing leaves behind. DrawLevelModel with actors
// stands for the game's own scene
// (DrawMainGameScene), whose level is told where the player and the objects
// lie; any other level drawing goes with the plain objects.
RgbaFrame DrawGameFrameAs(void (*drawLevel)(), bool withActors) {
  ClearScreen(0x000000BE);
  SetSceneRenderProperties(1);
  if (withActors && drawLevel == DrawLevelModel) {
    DrawMainGameScene();
    return ReadFrame();
  }
  drawLevel();
  if (withActors) {
    DrawPlayerOrMarker();
    DrawObjectsPlain();
  }
  return ReadFrame();
}

// The reference: the plain order (or its sky alone) through the GL's
// fixed-function texture stage, as the level was drawn before.
void DrawSkyOnly();
bool IsReference(void (*drawLevel)()) { return drawLevel == DrawLevelModelPlain || drawLevel == DrawSkyOnly; }

// The reference also hands the GL every triangle, culled or not, every
// glyph's whole quad and the sky blended.
void DrawAsReference(bool reference) {
  FixedFunctionFragments = reference;
  KeepSkyBlending = reference;
  DrawEveryTriangle = reference;
  DrawWholeGlyphs = reference;
}

RgbaFrame DrawGameFrame(void (*drawLevel)(), bool withActors = true) {
  DrawAsReference(IsReference(drawLevel));
  RgbaFrame frame = DrawGameFrameAs(drawLevel, withActors);
  DrawAsReference(false);
  return frame;
}

// A title-screen frame drawn right after a main-game frame (as after F2),
// the reference through the fixed-function stage.
RgbaFrame DrawTitleFrame(bool reference = false) {
  DrawAsReference(reference);
  float rotation = BackXRotation;
  DrawTitleScr();
  BackXRotation = rotation;
  DrawAsReference(false);
  return ReadFrame();
}

// Share of the frame's pixels where the two frames differ at all.
double ShareChanged(const RgbaFrame& a, const RgbaFrame& b) {
  int changed = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) changed++;
  return (double)changed / (WIDTH * HEIGHT);
}

// The plain order's sky alone, with no cell.
void DrawSkyOnly() {
  uint8_t layers = LevelModel.layerCount;
  LevelModel.layerCount = 0;
  DrawLevelModelPlain();
  LevelModel.layerCount = layers;
}

// Draws the current view both ways and expects the same picture within one
// unit per channel, then the title screen after each. Returns the share of
// the frame the level covers, so callers can tell that there was a level to see.
double ExpectSamePicture(const std::string& what) {
  SCOPED_TRACE(what);
  RgbaFrame plain = DrawGameFrame(DrawLevelModelPlain);
  RgbaFrame plainTitle = DrawTitleFrame(true);
  RgbaFrame drawn = DrawGameFrame(DrawLevelModel);
  RgbaFrame drawnTitle = DrawTitleFrame();
  Difference d = CompareFrames(plain, drawn);
  EXPECT_EQ(d.pixels, 0) << what << ": " << d.pixels << " pixels differ, by up to " << d.largest;
  Difference t = CompareFrames(plainTitle, drawnTitle);
  EXPECT_EQ(t.pixels, 0) << what << ", title screen after it: " << t.pixels << " pixels differ, by up to " << t.largest;
  // Without the cells drawn, what of the frame changes is the level's part.
  return ShareChanged(plain, DrawGameFrame(DrawSkyOnly));
}

// Aims the view from eye at target, as DrawMainGameGfx does (the fade is
// measured from CameraPosition, which the caller sets).
void Look(Vector3D eye, Vector3D target) {
  float yaw = std::atan2(-(target.x - eye.x), target.z - eye.z);
  CameraRotateY = yaw;
  UpdateCamera(target.x, target.y, target.z, eye.x, eye.y, eye.z, yaw);
}

// The default level and everything the game loads, from the build's run folder.
class LevelPicture : public ::testing::Test {
 protected:
  uint8_t keyState[512] = {};

  void SetUp() override {
    ASSERT_EQ(chdir(GetRunFolder().c_str()), 0);
    // An alpha channel, so that the blending's alpha results are compared too.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    ASSERT_TRUE(OpenTestGLWindow(WIDTH, HEIGHT)) << SDL_GetError();
    SCREEN_XSIZE = 320;
    ASSERT_TRUE(InitScreen());
    LoadObjectAssets();
    LoadLevelAssets();
    ASSERT_GT(LevelModel.rows, 0) << "no baked level in " << GetRunFolder();
    keys = keyState;
    StepMainGame();  // the start layout: rings, a spring, the camera
  }
  void TearDown() override {
    // The game keeps its assets for the whole run; the test hands them back.
    for (TMF* model :
         {&LogoModel, &BGModel, &DravoBaseModel, &DravoModel, &BallModel, &ObjectModel[0], &ObjectModel[1]})
      ReleaseModel(model);
    ReleaseAnimation(&DravoAni);
    ReleaseLevelModel(&LevelModel);
    CloseTestGLWindow();
  }

  // Plays frames of the game's logic with the given keys held.
  void Play(int frames, std::initializer_list<SDL_Scancode> held) {
    for (SDL_Scancode k : held) keyState[k] = 1;
    for (int i = 0; i < frames; i++) StepMainGame();
    for (SDL_Scancode k : held) keyState[k] = 0;
  }
  // The camera where the game put it, looking at the player.
  void LookAsTheGame() {
    PlayerData* p = &Player[0];
    UpdateCamera(p->xPos, p->yPos - p->floorProbeY, p->zPos, CameraPosition.x, CameraPosition.y, CameraPosition.z,
                 CameraRotateY);
  }
};

// A stretch of play from the start: running, turning, jumping, the camera
// turned; compared every 50 frames along the way.
TEST_F(LevelPicture, PlayedFramesMatchThePlainOrder) {
  struct Leg {
    int frames;
    std::initializer_list<SDL_Scancode> keys;
  } legs[] = {
      {1, {}},
      {50, {SDL_SCANCODE_UP}},
      {50, {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}},
      {50, {SDL_SCANCODE_UP}},
      {50, {SDL_SCANCODE_UP, SDL_SCANCODE_LCTRL}},
      {50, {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}},
      {50, {SDL_SCANCODE_UP, SDL_SCANCODE_Z}},
      {50, {SDL_SCANCODE_UP}},
      {50, {SDL_SCANCODE_UP, SDL_SCANCODE_X}},
      {50, {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}},
      {50, {SDL_SCANCODE_UP}},
  };
  int frame = 0;
  for (const Leg& leg : legs) {
    Play(leg.frames, leg.keys);
    frame += leg.frames;
    LookAsTheGame();
    double level = ExpectSamePicture("frame " + std::to_string(frame));
    EXPECT_GT(level, 0.2) << "frame " << frame << " shows little level";
  }
}

// Views placed by hand: near the ground, far across the level, from high
// above, over the rim of the level and from outside it, straight down, and
// with the drawn eye pulled in front of the camera (the fade still measured
// from the camera).
TEST_F(LevelPicture, PlacedViewsMatchThePlainOrder) {
  struct View {
    const char* name;
    Vector3D eye, target;
    Vector3D fadeCentre;  // CameraPosition; (0, 0, 0) means the eye
    double leastLevel;    // share of the frame the level must cover
  } views[] = {
      {"near the ground", {0, 6, -30}, {0, 5, 10}, {}, 0.3},
      {"low, along the ground", {-400, 2, -900}, {-400, 0, 900}, {}, 0.2},
      {"far across the level", {0, 300, -1150}, {0, 0, 0}, {}, 0.3},
      {"high above", {200, 700, 200}, {0, 0, 500}, {}, 0.3},
      {"straight down", {100, 200, 100}, {100, 0, 100}, {}, 0.5},
      {"over the rim, outward", {0, 120, 1050}, {0, 60, 1600}, {}, 0.05},
      {"over the rim, sideways", {1100, 150, 0}, {1100, 100, 800}, {}, 0.1},
      {"from outside, looking in", {0, 200, 1700}, {0, 0, 700}, {}, 0.1},
      {"from a corner, looking in", {-1150, 250, -1150}, {0, 0, 0}, {}, 0.3},
      {"eye pulled in", {0, 40, -120}, {0, 5, 0}, {0, 60, -420}, 0.3},
      {"eye pulled in, far", {300, 100, -500}, {300, 0, 200}, {300, 200, -1100}, 0.2},
  };
  for (const View& v : views) {
    bool ownFade = v.fadeCentre.x != 0 || v.fadeCentre.y != 0 || v.fadeCentre.z != 0;
    CameraPosition = ownFade ? v.fadeCentre : v.eye;
    Player[0].xPos = v.target.x;
    Player[0].yPos = v.target.y;
    Player[0].zPos = v.target.z;
    Look(v.eye, v.target);
    double level = ExpectSamePicture(v.name);
    EXPECT_GT(level, v.leastLevel) << v.name << " shows little level";
  }
}

// Around two places, every eighth of a turn, level and looking down a little.
TEST_F(LevelPicture, TurningViewsMatchThePlainOrder) {
  const Vector3D places[] = {{300, 60, -300}, {-700, 150, 600}};
  for (const Vector3D& eye : places)
    for (int step = 0; step < 8; step++) {
      float a = step * 0.7853982f;
      Vector3D target = {eye.x + 100 * std::sin(a), eye.y - 25, eye.z + 100 * std::cos(a)};
      CameraPosition = eye;
      Look(eye, target);
      ExpectSamePicture("turn " + std::to_string(step) + " at " + std::to_string((int)eye.x) + ", " +
                        std::to_string((int)eye.z));
    }
}

// Objects all around the edges of the view, each kind, near and far, their
// models or shadows reaching in from just outside: the picture is the one
// with every object drawn, and those wholly out of view are left out.
TEST_F(LevelPicture, ObjectsAtTheEdgesOfTheViewMatchThePlainOrder) {
  const Vector3D eye = {0, 40, -200}, target = {0, 20, 0};
  CameraPosition = eye;
  Player[0].xPos = target.x, Player[0].yPos = target.y, Player[0].zPos = target.z;
  for (LevelObject& o : LevelObjects) o.inUse = 0;
  const uint8_t kinds[] = {OBJECT_RING, OBJECT_SPRING, OBJECT_SPARKLE};
  int placed = 0;
  // The view is 45 degrees high and 60 wide; objects lie on rays at and
  // around its edges, at three distances, and behind the eye.
  for (float distance : {30.0f, 150.0f, 500.0f, -20.0f})
    for (int side = 0; side < 4; side++)
      for (float off = -0.06f; off <= 0.061f; off += 0.02f) {
        float across = side < 2 ? (side == 0 ? -1.0f : 1.0f) * (0.58f + off) : 0.3f * off * 10;
        float up = side >= 2 ? (side == 2 ? -1.0f : 1.0f) * (0.42f + off) : 0.1f;
        LevelObject& o = LevelObjects[placed];
        o = LevelObject{};
        o.kind = kinds[placed % 3];
        o.inUse = 1;
        o.timer = placed % 16;
        o.x = eye.x + across * distance;
        o.y = eye.y + (up - 0.1f) * std::fabs(distance);
        o.z = eye.z + distance;
        placed++;
      }
  Look(eye, target);
  ExpectSamePicture("objects at the edges");

  // Fewer object draws than objects: those out of view were left out.
  ClearScreen(0x000000BE);
  SetSceneRenderProperties(1);
  CountingDraws = true;
  Draws.clear();
  DrawObjectsPlain();
  size_t plain = Draws.size();
  Draws.clear();
  DrawObjects();
  size_t drawn = Draws.size();
  CountingDraws = false;
  EXPECT_GT(drawn, 0u);
  EXPECT_LT(drawn, plain);
}

// Draws the level after a clear, counting draws; returns their states.
std::vector<DrawState> RecordLevelDraws(void (*drawLevel)()) {
  ClearScreen(0x000000BE);
  SetSceneRenderProperties(1);
  CountingDraws = true;
  Draws.clear();
  drawLevel();
  CountingDraws = false;
  return Draws;
}

int CountTriangles(const std::vector<DrawState>& draws) {
  int indices = 0;
  for (const DrawState& d : draws) indices += d.indices;
  return indices / 3;
}

// The level drawing told that nothing follows it.
void DrawLevelAlone() { DrawLevelModelBefore(nullptr, 0); }

// Looking down into ground that has faded out (the fade measured from far
// behind the eye): the faded ground shows the sky but its depth hides what
// lies under it. Rings and springs there stay hidden, and so do the player
// and the debug mode's marker; with nothing there the faded triangles are
// not drawn at all.
TEST_F(LevelPicture, ObjectsUnderFadedGroundStayHidden) {
  const Vector3D eye = {300, 100, -500}, target = {300, 0, 200};
  CameraPosition = {300, 200, -1100};
  Player[0].xPos = target.x, Player[0].yPos = target.y + 60, Player[0].zPos = target.z - 400;
  for (LevelObject& o : LevelObjects) o.inUse = 0;
  Look(eye, target);
  int told = CountTriangles(RecordLevelDraws(DrawLevelAlone));
  int untold = CountTriangles(RecordLevelDraws(DrawLevelModel));
  EXPECT_LT(told, untold) << "faded triangles left out";

  // Objects along the view's rays past the target, under the ground.
  int placed = 0;
  for (float t : {1.1f, 1.25f, 1.4f})
    for (float across : {-60.0f, 0.0f, 60.0f}) {
      LevelObject& o = LevelObjects[placed];
      o = LevelObject{};
      o.kind = placed % 2 ? OBJECT_SPRING : OBJECT_RING;
      o.inUse = 1;
      o.x = eye.x + t * (target.x - eye.x) + across;
      o.y = eye.y + t * (target.y - eye.y);
      o.z = eye.z + t * (target.z - eye.z);
      placed++;
    }
  ExpectSamePicture("objects under faded ground");

  for (LevelObject& o : LevelObjects) o.inUse = 0;
  Player[0].xPos = eye.x + 1.15f * (target.x - eye.x) + 30;
  Player[0].yPos = eye.y + 1.15f * (target.y - eye.y) - 10;
  Player[0].zPos = eye.z + 1.15f * (target.z - eye.z);
  ExpectSamePicture("the player under faded ground");
  Debug = 1;
  ExpectSamePicture("the debug marker under faded ground");
  Debug = 0;
}

// In the game's own views the shortcuts are taken, not just allowed: fewer
// triangles than the plain order (cells out of view left out) in far fewer
// draws, the opaque cells drawn first without blending, then the sky behind
// them without writing depth (and, being opaque, without blending), then
// blended cells.
TEST_F(LevelPicture, GameViewsTakeTheShortcuts) {
  struct View {
    Vector3D eye, target;
  } views[] = {{{0, 10, -32}, {0, 5, 0}}, {{-300, 40, -600}, {-300, 20, -500}}, {{0, 300, -1150}, {0, 0, 0}}};
  for (const View& v : views) {
    SCOPED_TRACE(testing::Message() << "eye " << v.eye.x << ", " << v.eye.y << ", " << v.eye.z);
    CameraPosition = v.eye;
    Look(v.eye, v.target);
    std::vector<DrawState> plain = RecordLevelDraws(DrawLevelModelPlain);
    std::vector<DrawState> draws = RecordLevelDraws(DrawLevelModel);
    EXPECT_LT(CountTriangles(draws), CountTriangles(plain) * 3 / 4);
    EXPECT_LT(draws.size() * 10, plain.size());
    size_t i = 0, opaque = 0, blended = 0;
    for (; i < draws.size() && !draws[i].blend && draws[i].depthWrites; i++) opaque++;
    ASSERT_LT(i, draws.size());
    EXPECT_EQ(draws[i].depthFunc, GL_LEQUAL) << "the sky after the opaque cells";
    EXPECT_FALSE(draws[i].depthWrites);
    EXPECT_FALSE(draws[i].blend);
    for (i++; i < draws.size() && draws[i].blend && draws[i].depthWrites; i++) blended++;
    EXPECT_EQ(i, draws.size()) << "draws out of their passes";
    EXPECT_GT(opaque, 0u);
    EXPECT_GT(blended, 0u);
    std::printf("%zu draws of %d triangles -> %zu draws of %d: %zu opaque, the sky, %zu blended\n", plain.size(),
                CountTriangles(plain), draws.size(), CountTriangles(draws), opaque, blended);
  }
}

// ---- Small levels for the cases a new order must leave alone ----

Texture MakeTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Texture t = {nullptr, 0, 2, 2};
  uint8_t texels[16];
  for (int i = 0; i < 16; i += 4) texels[i] = r, texels[i + 1] = g, texels[i + 2] = b, texels[i + 3] = a;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// A square wall across the view at depth z (the eye looks along +z from the
// origin), clockwise on screen, with the up normal of full brightness.
void AddWall(LevelMeshSource* block, float halfSize, float z) {
  uint16_t base = (uint16_t)block->vertices.size();
  for (VertexNormal v :
       {VertexNormal{-halfSize, -halfSize, z, 0, 1, 0, 0, 0}, VertexNormal{-halfSize, halfSize, z, 0, 1, 0, 0, 1},
        VertexNormal{halfSize, -halfSize, z, 0, 1, 0, 1, 0}, VertexNormal{halfSize, halfSize, z, 0, 1, 0, 1, 1}})
    block->vertices.push_back(v);
  for (int i : {0, 1, 2, 1, 3, 2}) block->indices.push_back((uint16_t)(base + i));
}

struct Wall {
  float halfSize, z;
};

// One cell whose layer l holds walls[l]; layer l has texture slot l.
void LoadWalls(std::initializer_list<Wall> walls) {
  LevelSource level;
  level.layerCount = (uint8_t)walls.size();
  level.rows = level.columns = 1;
  level.originX = -25;
  level.originZ = -25;
  level.blocks.resize(walls.size());
  int l = 0;
  for (const Wall& w : walls) {
    level.layerTexture[l] = (uint8_t)l;
    AddWall(&level.blocks[l++], w.halfSize, w.z);
  }
  std::vector<uint8_t> bytes;
  WriteLevelModel(&bytes, &level);
  ReleaseLevelModel(&LevelModel);
  ASSERT_TRUE(ReadLevelModel(&LevelModel, bytes.data(), bytes.size()));
}

// Small hand-made levels in an empty data folder, with a sky panel filling
// the view behind everything.
class LevelOrder : public ::testing::Test {
 protected:
  DataFolder folder;
  Texture sky, red, green;
  VertexNormal skyVertices[4] = {{-900, -900, 950, 0, 0, -1, 0, 0},
                                 {-900, 900, 950, 0, 0, -1, 0, 1},
                                 {900, -900, 950, 0, 0, -1, 1, 0},
                                 {900, 900, 950, 0, 0, -1, 1, 1}};
  uint16_t skyIndices[6] = {0, 1, 2, 1, 3, 2};

  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(WIDTH, HEIGHT)) << SDL_GetError();
    SCREEN_XSIZE = 320;
    ASSERT_TRUE(InitScreen());
    sky = MakeTexture(0, 0, 255, 255);
    red = MakeTexture(255, 0, 0, 255);
    green = MakeTexture(0, 255, 0, 255);
    BGTexture = &sky;
    LevelTexture[0] = &red;
    LevelTexture[1] = &green;
    BGModel = TMF{skyVertices, 4, skyIndices, 6};
  }
  void TearDown() override {
    ReleaseLevelModel(&LevelModel);
    BGModel = TMF{};
    for (Texture*& slot : LevelTexture) slot = nullptr;
    BGTexture = nullptr;
    CloseTestGLWindow();
  }
  // The eye at the origin looking along +z, the fade measured from fadeZ on that line.
  void LookFrom(float fadeZ) {
    CameraPosition = {0, 0, fadeZ};
    UpdateCamera(0, 0, 1, 0, 0, 0, 0);
  }
  // The frame's centre, drawn both ways; expects the same pixels and returns the centre.
  Pixel ExpectSameCentre() {
    RgbaFrame plain = DrawGameFrame(DrawLevelModelPlain, false);
    RgbaFrame drawn = DrawGameFrame(DrawLevelModel, false);
    Difference d = CompareFrames(plain, drawn);
    EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, by up to " << d.largest;
    size_t centre = ((size_t)(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
    return Pixel{drawn[centre], drawn[centre + 1], drawn[centre + 2], drawn[centre + 3]};
  }
  // The level drawn with drawLevel, then a green wall drawn after it at
  // depth 700, from x 30 to 60: behind the red wall of the cases below.
  void DrawLevelThenWallBehind(void (*drawLevel)()) {
    VertexNormal behind[4] = {{30, -30, 700, 0, 0, -1, 0, 0},
                              {30, 30, 700, 0, 0, -1, 0, 1},
                              {60, -30, 700, 0, 0, -1, 1, 0},
                              {60, 30, 700, 0, 0, -1, 1, 1}};
    uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    ClearScreen(0xFF000000);
    SetSceneRenderProperties(1);
    drawLevel();
    SetRenderState(RENDER_LIGHTING, 0);
    SetRenderTexture(0, &green);
    DrawFace(FVF_NORMAL, behind, 4, indices, 6);
    SetRenderState(RENDER_LIGHTING, 1);
  }
  // Level triangles (the sky's excepted) the new order hands to the GL.
  int CountLevelTriangles(void (*drawLevel)() = DrawLevelModel) {
    TMF sky = BGModel;
    BGModel = TMF{};
    int triangles = CountTriangles(RecordLevelDraws(drawLevel));
    BGModel = sky;
    return triangles;
  }
};

// A wall faded out entirely (red, 1000 units from the fade's centre) stands
// in front of a green one, opaque or half faded: it shows nothing, but its
// depth hides the green wall, so the sky shows there. Leaving it out, or
// moving it after the green wall, would show green.
TEST_F(LevelOrder, FadedOutWallStillHidesWhatIsBehindIt) {
  for (float greenZ : {600.0f, 300.0f}) {
    SCOPED_TRACE(greenZ == 600 ? "green wall opaque" : "green wall half faded");
    LoadWalls({{40, 100}, {80, greenZ}});
    LookFrom(1100);
    Pixel p = ExpectSameCentre();
    EXPECT_EQ(p.b, 255);
    EXPECT_EQ(p.g, 0);
  }
}

// Nothing of the level lies behind a red wall faded out entirely, so it may
// go last, after the green one in front of it; it still hides a wall drawn
// behind it after the level (as it hides distant rings), and the sky shows
// there.
TEST_F(LevelOrder, FadedOutWallStillHidesWhatIsDrawnAfterTheLevel) {
  LoadWalls({{40, 600}, {2, 100}});
  LookFrom(-450);  // 1050 units from the red wall, about 550 from the green one
  Pixel p = ExpectSameCentre();
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(CountLevelTriangles(), 4);

  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain order" : "new order");
    DrawLevelThenWallBehind(plain ? DrawLevelModelPlain : DrawLevelModel);
    // x 45 at depth 700 lies behind the red wall (x 38 at its depth).
    Pixel q = ReadBackPixel(WIDTH / 2 + 37, HEIGHT / 2);
    EXPECT_EQ(q.g, 0);
    EXPECT_EQ(q.b, 255);
    // Farther out, past the red wall's edge, the wall shows.
    Pixel r = ReadBackPixel(WIDTH / 2 + 45, HEIGHT / 2);
    EXPECT_EQ(r.g, 255);
  }
}

// What LevelOrder's cases draw after the level, as the level drawing is told.
DrawnBall LaterBall;
void DrawLevelBeforeLaterBall() { DrawLevelModelBefore(&LaterBall, 1); }

// Told where what follows the level lies, the drawing leaves the faded red
// wall out when all of it lies nearer, and keeps its depth when some of it
// may lie behind: the wall drawn after the level stays hidden.
TEST_F(LevelOrder, FadedOutWallIsLeftOutWhenNothingLiesBehindIt) {
  LoadWalls({{40, 600}, {2, 100}});
  LookFrom(-450);
  LaterBall = {{0, 0, 100}, 10};
  EXPECT_EQ(CountLevelTriangles(DrawLevelBeforeLaterBall), 2);
  LaterBall = {{0, 0, 400}, 99};  // reaches 499, well in front of the wall at 600
  EXPECT_EQ(CountLevelTriangles(DrawLevelBeforeLaterBall), 2);
  LaterBall = {{45, 0, 700}, 34};  // around the wall drawn behind it below
  EXPECT_EQ(CountLevelTriangles(DrawLevelBeforeLaterBall), 4);
  LaterBall = {{0, 0, NAN}, 1};
  EXPECT_EQ(CountLevelTriangles(DrawLevelBeforeLaterBall), 4);

  LaterBall = {{45, 0, 700}, 34};
  DrawLevelThenWallBehind(DrawLevelBeforeLaterBall);
  Pixel q = ReadBackPixel(WIDTH / 2 + 37, HEIGHT / 2);
  EXPECT_EQ(q.g, 0);
  EXPECT_EQ(q.b, 255);
}

// A half-faded red wall in front of an opaque green one drawn after it: the
// green one is hidden and red blends over the sky, not over green.
TEST_F(LevelOrder, OpaqueWallBehindAFadedOneStaysHidden) {
  LoadWalls({{40, 100}, {80, 300}});
  LookFrom(800);  // the red wall's corners about 700 units away, the green one's about 510
  int alpha = (int)(FindLevelVertexColour(std::sqrt(700.0f * 700.0f + 2 * 40 * 40), 1.0f) >> 24);
  ASSERT_GT(alpha, 100);
  ASSERT_LT(alpha, 250);
  Pixel p = ExpectSameCentre();
  EXPECT_NEAR(p.r, alpha, 2);
  EXPECT_EQ(p.g, 0);
  EXPECT_NEAR(p.b, 255 - alpha, 2);
}

// Opaque walls with an opaque green one in front: the same picture, green
// in the middle, red around it.
TEST_F(LevelOrder, OpaqueWallsShowTheNearest) {
  LoadWalls({{80, 300}, {40, 100}});
  LookFrom(0);
  Pixel p = ExpectSameCentre();
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(CountLevelTriangles(), 4);
}

// A texture with see-through texels makes its layer's cells see-through
// even at full vertex alpha: they keep the plain order.
TEST_F(LevelOrder, SeeThroughTextureKeepsThePlainOrder) {
  Texture glass = MakeTexture(255, 0, 0, 128);
  LevelTexture[0] = &glass;
  LoadWalls({{40, 100}, {80, 300}});
  LookFrom(0);
  Pixel p = ExpectSameCentre();
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_EQ(p.g, 0);  // the green wall, drawn after, is hidden
  EXPECT_NEAR(p.b, 127, 2);
}

// The sky goes unblended only where blending it would copy it: opaque
// texels in the current colour's full alpha, blended by source alpha. A
// translucent sky, a translucent colour, an additive blend or a clamp that
// reaches the see-through border keep it blended, and the picture (the sky a
// dim blue over the clear colour) stays the plain order's.
TEST_F(LevelOrder, SkyIsUnblendedOnlyWhereBlendingWouldCopyIt) {
  Texture opaqueSky = MakeTexture(0, 0, 100, 255), seeThroughSky = MakeTexture(0, 0, 100, 128);
  LoadWalls({{40, 100}});
  LookFrom(0);
  const struct {
    const char* what;
    Texture* texture;
    float colourAlpha;
    int destBlend;
    GLint wrap;
    bool blended;
    bool alphaKept;  // the window's alpha blended apart, kept as it is
  } cases[] = {
      {"opaque", &opaqueSky, 1.0f, BLEND_INV_SRC_ALPHA, GL_REPEAT, false, false},
      {"see-through texels", &seeThroughSky, 1.0f, BLEND_INV_SRC_ALPHA, GL_REPEAT, true, false},
      {"see-through colour", &opaqueSky, 0.5f, BLEND_INV_SRC_ALPHA, GL_REPEAT, true, false},
      {"additive", &opaqueSky, 1.0f, BLEND_ONE, GL_REPEAT, true, false},
      {"clamped to the border", &opaqueSky, 1.0f, BLEND_INV_SRC_ALPHA, GL_CLAMP, true, false},
      {"alpha blended apart", &opaqueSky, 1.0f, BLEND_INV_SRC_ALPHA, GL_REPEAT, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BGTexture = c.texture;
    glBindTexture(GL_TEXTURE_2D, c.texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, c.wrap);
    RenderMaterial.diffuse[3] = c.colourAlpha;
    SetRenderState(RENDER_DESTBLEND, c.destBlend);
    if (c.alphaKept) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    ExpectSameCentre();
    std::vector<DrawState> draws = RecordLevelDraws(DrawLevelModel);
    ASSERT_FALSE(draws.empty());
    // The sky comes behind the opaque wall, or first of all where the
    // blend function keeps the plain order.
    size_t sky = 0;
    while (sky < draws.size() && draws[sky].depthFunc != GL_LEQUAL) sky++;
    EXPECT_EQ(draws[sky < draws.size() ? sky : 0].blend, c.blended);
    glBindTexture(GL_TEXTURE_2D, c.texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  }
  RenderMaterial.diffuse[3] = 1.0f;
  SetRenderState(RENDER_DESTBLEND, BLEND_INV_SRC_ALPHA);
  BGTexture = &sky;
}

// The title screen draws the sky lit: its fragments' alpha is the material's.
TEST_F(LevelOrder, TitleSkyIsUnblendedOnlyWhereBlendingWouldCopyIt) {
  Texture seeThroughSky = MakeTexture(0, 0, 100, 128);
  LookFrom(0);
  const struct {
    const char* what;
    Texture* texture;
    float materialAlpha;
    bool colourMaterial;
    bool blended;
  } cases[] = {
      {"opaque", &sky, 1.0f, false, false},
      {"see-through texels", &seeThroughSky, 1.0f, false, true},
      {"see-through material", &sky, 0.5f, false, true},
      {"material following the colour", &sky, 1.0f, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BGTexture = c.texture;
    RenderMaterial.diffuse[3] = c.materialAlpha;
    if (c.colourMaterial) glEnable(GL_COLOR_MATERIAL);
    glColor4f(1, 1, 1, 0.5f);
    RgbaFrame plain = DrawTitleFrame(true);
    RgbaFrame drawn = DrawTitleFrame();
    Difference d = CompareFrames(plain, drawn);
    EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, by up to " << d.largest;
    std::vector<DrawState> draws = RecordLevelDraws(DrawTitleScr);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].blend, c.blended);
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(1, 1, 1, 1);
  }
  RenderMaterial.diffuse[3] = 1.0f;
  BGTexture = &sky;
}

// Cells behind the eye or off to the side are not handed to the GL; the
// sky and the cell in view are, and the picture stays the same.
TEST_F(LevelOrder, CellsOutOfViewAreLeftOut) {
  LevelSource level;
  level.layerCount = 1;
  level.rows = 1;
  level.columns = 3;
  level.originX = -75;
  level.originZ = -25;
  level.blocks.resize(3);
  AddWall(&level.blocks[0], 20, -100);  // behind the eye
  AddWall(&level.blocks[1], 20, 100);   // in view
  AddWall(&level.blocks[2], 20, 100);
  for (VertexNormal& v : level.blocks[2].vertices) v.x += 500;  // far to the right, out of view
  std::vector<uint8_t> bytes;
  WriteLevelModel(&bytes, &level);
  ASSERT_TRUE(ReadLevelModel(&LevelModel, bytes.data(), bytes.size()));
  LookFrom(0);
  Pixel p = ExpectSameCentre();
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(CountLevelTriangles(), 2);
}

// A caller's own depth test or projection is drawn in the plain order: an
// orthographic view, and a depth test that lets equal depths through.
TEST_F(LevelOrder, OtherSetUpsKeepThePlainPicture) {
  LoadWalls({{40, 100}, {80, 300}});
  LookFrom(800);
  glDepthFunc(GL_LEQUAL);
  ExpectSameCentre();
  glDepthFunc(GL_LESS);
  Matrix3D ortho = MatrixIdentity;
  ortho.m[0][0] = ortho.m[1][1] = 0.01f;
  ortho.m[2][2] = 0.001f;
  Matrix3D perspective = MatrixProjection;
  MatrixProjection = ortho;
  ExpectSameCentre();
  MatrixProjection = perspective;
}

// What the level drawing leaves behind is what the plain order left: the
// depth test, blending and alpha test on, lighting on, the last layer's
// texture bound, and the depth function, writes and range as they were.
TEST_F(LevelOrder, LeavesTheStateAsThePlainOrderDid) {
  LoadWalls({{40, 100}, {80, 300}});
  LookFrom(800);
  struct State {
    GLint texture, depthFunc;
    GLboolean depthTest, blend, alphaTest, lighting, texturing, depthMask, colourMask[4];
    GLfloat range[2];
  };
  auto read = [] {
    State s;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.blend = glIsEnabled(GL_BLEND);
    s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.texturing = glIsEnabled(GL_TEXTURE_2D);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colourMask);
    glGetFloatv(GL_DEPTH_RANGE, s.range);
    return s;
  };
  // A wall fading, all opaque, and the green wall faded out behind the red one.
  for (float fade : {800.0f, 0.0f, -800.0f}) {
    LookFrom(fade);
    DrawGameFrame(DrawLevelModelPlain, false);
    State plain = read();
    DrawGameFrame(DrawLevelModel, false);
    State drawn = read();
    EXPECT_EQ(drawn.texture, plain.texture);
    EXPECT_EQ(drawn.texture, (GLint)green.id);
    EXPECT_EQ(drawn.depthFunc, plain.depthFunc);
    EXPECT_EQ(drawn.depthTest, plain.depthTest);
    EXPECT_EQ(drawn.blend, plain.blend);
    EXPECT_EQ(drawn.alphaTest, plain.alphaTest);
    EXPECT_EQ(drawn.lighting, plain.lighting);
    EXPECT_EQ(drawn.texturing, plain.texturing);
    EXPECT_EQ(drawn.depthMask, plain.depthMask);
    for (int k = 0; k < 4; k++) EXPECT_EQ(drawn.colourMask[k], plain.colourMask[k]);
    EXPECT_EQ(drawn.range[0], plain.range[0]);
    EXPECT_EQ(drawn.range[1], plain.range[1]);
  }
}

}  // namespace
