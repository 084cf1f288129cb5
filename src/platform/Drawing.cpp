#include "platform/Drawing.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <new>

#include "assets/Reader.h"
#include "config/Userdata.h"
#include "core/KeltoEngine.h"
#include "frontend/FrameCounter.h"
#include "platform/FragmentProgram.h"
#include "platform/Math.h"
#include "platform/Screenshot.h"
#include "platform/TriangleCull.h"

Texture* BGTexture;
Texture* DravoTexture;
Texture* LogoTexture;
Texture* ShadowTexture;
Texture* FontTexture;
Texture* SparkleTexture;
Texture* ObjectTexture[2];
Texture* LevelTexture[10];
Texture* CharacterTexture[5];
Texture* CharacterUITexture[10];
Texture* UnusedTexture;

// Starts as the identity so the matrix builders are sound even before
// InitScreen fills it again.
Matrix3D MatrixIdentity = Matrix3D::Identity;
Matrix3D MatrixView;
Matrix3D MatrixProjection;
Matrix3D MatrixInversed;
Material RenderMaterial;
int32_t SCREEN_XSIZE = 320;
int32_t ResX, ResY;
uint8_t WindowMode = 1;

// GL sets blend factors and alpha test as pairs, so each half is shadowed
// here and the pair re-sent whenever one half changes.
static GLenum GLSourceBlendFunc = GL_ONE;
static GLenum GLDestBlendFunc = GL_ZERO;
static GLenum GLAlphaFunc = GL_ALWAYS;
static GLfloat GLAlphaRef = 0.0f;
// The last world and view matrices: GL keeps only their product.
static Matrix3D WorldTemp = Matrix3D::Identity;
static Matrix3D ViewTemp = Matrix3D::Identity;

void Texture::Release() {
  glDeleteTextures(1, &id);
  id = 0;
}

// Nothing else keeps a pointer to a record once its slot lets go of it.
void ReleaseTextureSlot(Texture** slot) {
  if (!*slot) return;
  (*slot)->Release();
  delete *slot;
  *slot = nullptr;
}

void ReleaseCharacterUITexture(unsigned char index) {
  if (index >= 10) return;
  ReleaseTextureSlot(&CharacterUITexture[index]);
}

void ReleaseModelSurfaces() {
  for (int i = 0; i < 5; i++) ReleaseTextureSlot(&CharacterTexture[i]);
  ReleaseTextureSlot(&UnusedTexture);
  ReleaseTextureSlot(&DravoTexture);
  ReleaseTextureSlot(&BGTexture);
  ReleaseTextureSlot(&LogoTexture);
  ReleaseTextureSlot(&FontTexture);
  ReleaseTextureSlot(&ShadowTexture);
}

bool InitGraphicsAPI() { return InitScreen(); }

bool InitScreen() {
  // The game's front faces are wound clockwise on screen; GL's default front
  // is counter-clockwise, so culling GL's front drops the game's back faces.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);

  const GLfloat sceneAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);

  IdentityMatrix(&MatrixIdentity);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
  MatrixView = MatrixIdentity;
  SetRenderTransform(TRANSFORM_VIEW, &MatrixView);

  MatrixProjection = Matrix3D{};
  MatrixPerspective(&MatrixProjection, 0.7853982f, 240.0f / (float)SCREEN_XSIZE, 1.0f, 1000.0f);

  // Sent while the modelview is the identity, so the light stays fixed
  // relative to the viewer.
  Light light = {};
  light.type = 3;
  light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = 0.8f;
  light.specular[0] = light.specular[1] = light.specular[2] = 1.0f;
  light.ambient[0] = light.ambient[1] = light.ambient[2] = 0.45f;
  light.direction[0] = 0.0f;
  light.direction[1] = -0.9f;
  light.direction[2] = 0.1f;
  SetRenderLight(0, &light);
  EnableLight(0, true);

  RenderMaterial = Material{
      {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.25f, 0.25f, 1.0f, 0.25f}, {0.0f, 0.0f, 0.0f, 0.0f}, 80.0f};

  SetRenderTransform(TRANSFORM_PROJECTION, &MatrixProjection);
  glEnable(GL_DITHER);

  // No texture is bound yet: these land on GL's default texture only.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);

  LoadTexture(&BGTexture, "Data/Levels/TestZone/BG.png", false);
  LoadTexture(&DravoTexture, "Data/Characters/Dravo.png", false);
  LoadTexture(&LogoTexture, "Data/Title/Logo.png", false);
  LoadTexture(&ShadowTexture, "Data/Objects/Shadow.png", false);

  // Every fragment passes the alpha test until a caller raises the reference.
  SetRenderState(RENDER_ALPHATEST, 1);
  SetRenderState(RENDER_ALPHAREF, 0);
  SetRenderState(RENDER_ALPHAFUNC, COMPARE_GREATER_EQUAL);

  SetRenderState(RENDER_SRCBLEND, BLEND_SRC_ALPHA);
  SetRenderState(RENDER_DESTBLEND, BLEND_INV_SRC_ALPHA);
  SetRenderState(RENDER_ALPHABLEND, 1);
  return true;
}

void ReleaseGraphicsAPI() {
  ReleaseModelSurfaces();
  for (unsigned char i = 0; i < 10; i++) ReleaseCharacterUITexture(i);
  // These go with the context's textures anyway; freeing their records here
  // leaves nothing of ours behind at exit.
  ReleaseTextureSlot(&SparkleTexture);
  for (int i = 0; i < 2; i++) ReleaseTextureSlot(&ObjectTexture[i]);
  for (int i = 0; i < 10; i++) ReleaseTextureSlot(&LevelTexture[i]);
  if (GLContext) {
    ForgetFragmentPrograms();
    SDL_GL_DeleteContext(GLContext);
    GLContext = nullptr;
  }
  SDL_Quit();
}

void FitScreenSize(int32_t scale, int32_t width, int32_t areaWidth, int32_t areaHeight, int32_t* fitScale,
                   int32_t* fitWidth) {
  if (areaWidth < 1) areaWidth = 1;
  if (areaHeight < 1) areaHeight = 1;
  if (width < 1) width = 1;
  if (scale < 1) scale = 1;
  // Only divisions: no product is formed before it is known to fit.
  *fitWidth = width < areaWidth ? width : areaWidth;
  int32_t largest = areaWidth / *fitWidth;
  if (areaHeight / 240 < largest) largest = areaHeight / 240;
  if (largest < 1) largest = 1;
  *fitScale = scale < largest ? scale : largest;
}

void SetScreenResolution() {
  // The desktop's usable area, or the largest window any GL here draws into
  // when the display cannot say.
  SDL_Rect area = {0, 0, WINDOW_SIZE_LIMIT, WINDOW_SIZE_LIMIT};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0) area = {0, 0, WINDOW_SIZE_LIMIT, WINDOW_SIZE_LIMIT};
  if (area.w > WINDOW_SIZE_LIMIT) area.w = WINDOW_SIZE_LIMIT;
  if (area.h > WINDOW_SIZE_LIMIT) area.h = WINDOW_SIZE_LIMIT;
  int32_t scale = 1, width = 1;
  FitScreenSize(Settings.windowScale, SCREEN_XSIZE, area.w, area.h, &scale, &width);
  // The base width follows the window, so the projection keeps square pixels.
  Settings.windowScale = scale;
  Settings.screenWidth = width;
  SCREEN_XSIZE = width;
  ResX = scale * width;
  ResY = scale * 240;
}

void ToggleScreenMode() {
  if (WindowMode == 1) {
    WindowMode = 0;
    SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(0);
  } else {
    WindowMode = 1;
    SDL_SetWindowFullscreen(Window, 0);
    SDL_ShowCursor(1);
  }
}

// The bars around the picture, when the drawable is not of the picture's shape.
static bool PictureHasBars = false;

// Clears the whole drawable black, bars included; frames clear only the picture.
static void ClearBars() {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
}

ViewportRect FindPictureViewport(int width, int height) {
  if (width <= 0 || height <= 0 || SCREEN_XSIZE <= 0) return ViewportRect{0, 0, 0, 0};
  // Whole pixels, rounded, so a drawable of exactly the picture's shape gets
  // all of it and no one-pixel bar.
  int64_t fitWidth = ((int64_t)height * SCREEN_XSIZE * 2 + 240) / 480;
  if (fitWidth <= width) {
    int w = (int)fitWidth;
    return ViewportRect{(width - w) / 2, 0, w, height};
  }
  int h = (int)(((int64_t)width * 240 * 2 + SCREEN_XSIZE) / (2 * (int64_t)SCREEN_XSIZE));
  return ViewportRect{0, (height - h) / 2, width, h};
}

void FitViewport(int width, int height) {
  ViewportRect picture = FindPictureViewport(width, height);
  glViewport(picture.x, picture.y, picture.width, picture.height);
  // The frames clear the screen with their own colour; the scissor keeps
  // that colour off the bars.
  PictureHasBars = picture.width != width || picture.height != height;
  glScissor(picture.x, picture.y, picture.width, picture.height);
  if (PictureHasBars)
    ClearBars();
  else
    glDisable(GL_SCISSOR_TEST);
}

void FlipScreen() {
  DrawFrameCounter();
  if (ScreenshotRequested) SaveScreenshot();
  SDL_GL_SwapWindow(Window);
  // What the back buffer holds after a swap is undefined: the bars are
  // cleared again for the next frame.
  if (PictureHasBars) ClearBars();
  CountDrawnFrame(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency());
}

void ClearScreen(uint32_t colour) {
  const float unit = 0.003921569f;
  glClearColor((float)((colour >> 16) & 0xFF) * unit, (float)((colour >> 8) & 0xFF) * unit,
               (float)(colour & 0xFF) * unit, (float)((colour >> 24) & 0xFF) * unit);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BeginScene() {}

void EndScene() {}

void SetRenderTexture(int stage, Texture* texture) {
  if (texture && texture->id != 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->id);
  } else {
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

void SetRenderMaterial(Material* material) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material->ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material->diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material->specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->power);
  // Unlit drawing takes its colour from here.
  glColor4f(material->diffuse[0], material->diffuse[1], material->diffuse[2], material->diffuse[3]);
}

void SetRenderLight(int index, Light* light) {
  GLenum gl = GL_LIGHT0 + index;
  glLightfv(gl, GL_AMBIENT, light->ambient);
  glLightfv(gl, GL_DIFFUSE, light->diffuse);
  glLightfv(gl, GL_SPECULAR, light->specular);
  if (light->type == 3) {
    // GL wants the direction towards the light, with w 0 for "directional".
    const GLfloat position[4] = {-light->direction[0], -light->direction[1], -light->direction[2], 0.0f};
    glLightfv(gl, GL_POSITION, position);
  }
}

void EnableLight(int index, bool on) {
  if (on)
    glEnable(GL_LIGHT0 + index);
  else
    glDisable(GL_LIGHT0 + index);
}

// The game's row-vector matrices have the memory order GL reads as its
// column-major form, so they go to GL unchanged and compose world, then view.
void SetRenderTransform(RenderTransform which, Matrix3D* matrix) {
  switch (which) {
    case TRANSFORM_WORLD: WorldTemp = *matrix; break;
    case TRANSFORM_VIEW: ViewTemp = *matrix; break;
    case TRANSFORM_PROJECTION:
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixf(&matrix->m[0][0]);
      return;
    default: return;
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&ViewTemp.m[0][0]);
  glMultMatrixf(&WorldTemp.m[0][0]);
}

static void SetCapability(GLenum cap, int value) {
  if (value)
    glEnable(cap);
  else
    glDisable(cap);
}

// The GL factor of a BLEND_* code; any other code keeps the stored factor.
static GLenum BlendFactor(int code, GLenum current) {
  switch (code) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return current;
  }
}

void SetRenderState(RenderState state, int value) {
  switch (state) {
    case RENDER_LIGHTING: SetCapability(GL_LIGHTING, value); break;
    case RENDER_ZENABLE: SetCapability(GL_DEPTH_TEST, value); break;
    case RENDER_ALPHAFUNC:
      // COMPARE_NEVER .. COMPARE_ALWAYS map onto GL_NEVER .. GL_ALWAYS.
      GLAlphaFunc = (GLenum)(GL_NEVER - COMPARE_NEVER + value);
      glAlphaFunc(GLAlphaFunc, GLAlphaRef);
      break;
    case RENDER_ALPHAREF:
      GLAlphaRef = (float)value * 0.003921569f;
      glAlphaFunc(GLAlphaFunc, GLAlphaRef);
      break;
    case RENDER_SRCBLEND:
      GLSourceBlendFunc = BlendFactor(value, GLSourceBlendFunc);
      glBlendFunc(GLSourceBlendFunc, GLDestBlendFunc);
      break;
    case RENDER_DESTBLEND:
      GLDestBlendFunc = BlendFactor(value, GLDestBlendFunc);
      glBlendFunc(GLSourceBlendFunc, GLDestBlendFunc);
      break;
    case RENDER_SPECULAR:
      glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, value ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
      break;
    case RENDER_ALPHABLEND: SetCapability(GL_BLEND, value); break;
    case RENDER_ALPHATEST: SetCapability(GL_ALPHA_TEST, value); break;
    case RENDER_DITHER: SetCapability(GL_DITHER, value); break;
    case RENDER_PERSPECTIVE: glHint(GL_PERSPECTIVE_CORRECTION_HINT, value ? GL_NICEST : GL_FASTEST); break;
    default: break;
  }
}

static void SetTexGen(GLint mode) {
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
}

void SetRenderTextureStageState(int stage, TextureStageState state, int value) {
  switch (state) {
    case TSS_TEXCOORDGEN:
      if (value == TEXGEN_NORMAL) {
        SetTexGen(GL_NORMAL_MAP);
      } else if (value == TEXGEN_POSITION) {
        SetTexGen(GL_OBJECT_LINEAR);
      } else if (value == TEXGEN_REFLECTION) {
        SetTexGen(GL_REFLECTION_MAP);
      } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
      }
      break;
    case TSS_MINFILTER:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, value == 1 ? GL_NEAREST : GL_LINEAR);
      break;
    case TSS_MAGFILTER:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, value == 1 ? GL_NEAREST : GL_LINEAR);
      break;
    case TSS_MIPFILTER:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, value == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
      break;
    default: break;
  }
}

uint8_t* ReadTextureLevel(int level, int* width, int* height) {
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  bool any = w > 0 && h > 0;
  *width = any ? w : 0;
  *height = any ? h : 0;
  if (!any) return nullptr;
  // Rows of four-byte texels need no packing set.
  uint8_t* texels = new (std::nothrow) uint8_t[(size_t)w * h * 4];
  if (texels) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  return texels;
}

bool IsBlendingWith(int source, int dest) {
  if (!glIsEnabled(GL_BLEND)) return false;
  GLint sourceColour = 0, destColour = 0, sourceAlpha = 0, destAlpha = 0, equation = 0, equationAlpha = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &sourceColour);
  glGetIntegerv(GL_BLEND_DST_RGB, &destColour);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &destAlpha);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha);
  return sourceColour == source && destColour == dest && sourceAlpha == source && destAlpha == dest &&
         equation == GL_FUNC_ADD && equationAlpha == GL_FUNC_ADD;
}

bool IsSourceAlphaBlending() { return IsBlendingWith(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

// Draws of fewer triangles go to the GL whole: reading its state for the
// cull would cost more than the few triangles it could drop.
enum { CULL_LEAST_INDICES = 3 * 64, CULL_VERTEX_LIMIT = 65536, CULL_INDEX_LIMIT = 3 * 65536 };
static CullPoint CullPoints[CULL_VERTEX_LIMIT];
static uint16_t CullIndices[CULL_INDEX_LIMIT];

// Every caller's indices lie below its vertex count (the loaders refuse any
// other), so the GL is told the range: otherwise it reads every index once
// more on each draw to find it. Triangles that would give the GL no
// fragment are left out first (TriangleCull.h).
static void DrawIndexedTriangles(const void* vertices, int vertexCount, const void* indices, int indexCount) {
  UseFragmentProgram();
  const void* drawn = indices;
  CullView view;
  if (indexCount >= CULL_LEAST_INDICES && indexCount <= CULL_INDEX_LIMIT && vertexCount <= CULL_VERTEX_LIMIT &&
      ReadCullView(&view, &ViewTemp.m[0][0], &WorldTemp.m[0][0])) {
    ProjectCullPoints(view, vertices, 32, vertexCount, CullPoints);
    indexCount = KeepSeenTriangles(view, CullPoints, (const uint16_t*)indices, indexCount, CullIndices);
    if (indexCount == 0) return;
    drawn = CullIndices;
  }
  glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)(vertexCount - 1), indexCount, GL_UNSIGNED_SHORT, drawn);
}

void DrawFace(RenderFVF fvf, void* vertices, int vertexCount, void* indices, int indexCount) {
  if (!vertices || !indices || vertexCount <= 0 || indexCount <= 0) return;
  // Only the two vertex layouts exist; anything else draws nothing.
  if (fvf != FVF_NORMAL && fvf != FVF_COLOUR) return;

  const int stride = 32;
  const char* base = (const char*)vertices;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  GLboolean lit = glIsEnabled(GL_LIGHTING);

  if (fvf == FVF_NORMAL) {
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base);
    glNormalPointer(GL_FLOAT, stride, base + 12);
    glTexCoordPointer(2, GL_FLOAT, stride, base + 24);
    DrawIndexedTriangles(vertices, vertexCount, indices, indexCount);
    return;
  }

  // Coloured vertices carry their own colour and are always drawn unlit.
  glDisable(GL_LIGHTING);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, base);
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + 16);
  glTexCoordPointer(2, GL_FLOAT, stride, base + 24);
  DrawIndexedTriangles(vertices, vertexCount, indices, indexCount);
  if (lit) glEnable(GL_LIGHTING);
}

void DrawModel(TMF* model) {
  DrawFace(FVF_NORMAL, model->vertices, model->vertexCount, model->indices, model->indexCount);
}

// A fraction 0..1 as a colour byte: times 255, truncated, low 8 bits. Values
// far outside the range are pinned first so the conversion stays defined.
static uint32_t FadeChannel(float fraction) {
  float scaled = fraction * 255.0f;
  if (!(scaled > -2147483648.0f)) scaled = 0.0f;  // also catches NaN
  if (scaled > 2147483520.0f) scaled = 2147483520.0f;
  return (uint32_t)(int32_t)scaled & 0xFF;
}

void SetFade(float red, float green, float blue, float alpha) {
  uint32_t colour = FadeChannel(alpha) << 24 | FadeChannel(red) << 16 | FadeChannel(green) << 8 | FadeChannel(blue);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);

  VertexColour quad[4] = {
      {-1.0f, -1.0f, 1.0f, 0, colour, 0, 0.0f, 0.0f},
      {-1.0f, 1.0f, 1.0f, 0, colour, 0, 0.0f, 0.0f},
      {1.0f, 1.0f, 1.0f, 0, colour, 0, 0.0f, 0.0f},
      {1.0f, -1.0f, 1.0f, 0, colour, 0, 0.0f, 0.0f},
  };
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  DrawFace(FVF_COLOUR, quad, 4, indices, 6);
}
