// The render device: a small state-based drawing vocabulary over the
// fixed-function OpenGL pipeline, the screen globals, and the texture slots.
#pragma once
#include <cstdint>
#include "coldet/ColDet.h"

struct TMF;

enum RenderState {
  RENDER_LIGHTING = 0,
  RENDER_ZENABLE = 1,
  RENDER_ALPHAFUNC = 2,
  RENDER_ALPHAREF = 3,
  RENDER_SRCBLEND = 4,
  RENDER_DESTBLEND = 5,
  RENDER_SPECULAR = 6,
  RENDER_ALPHABLEND = 7,
  RENDER_ALPHATEST = 8,
  RENDER_DITHER = 9,
  RENDER_PERSPECTIVE = 10,
};

enum RenderTransform { TRANSFORM_WORLD = 0, TRANSFORM_VIEW = 1, TRANSFORM_PROJECTION = 2 };

enum RenderFVF { FVF_NORMAL = 0, FVF_COLOUR = 1 };

enum TextureStageState { TSS_TEXCOORDGEN = 0, TSS_MINFILTER = 1, TSS_MAGFILTER = 2, TSS_MIPFILTER = 3 };

enum { TEXGEN_NORMAL = 0x10000, TEXGEN_POSITION = 0x20000, TEXGEN_REFLECTION = 0x30000 };

// Lit vertex: position, normal, texture coordinates (32 bytes).
struct VertexNormal {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// Unlit vertex: position, colour 0xAARRGGBB at byte 16, texture coordinates (32 bytes).
struct VertexColour {
  float x, y, z;
  uint32_t unused0;
  uint32_t colour;
  uint32_t unused1;
  float u, v;
};

struct Material {
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float emissive[4];  // kept, never sent to GL
  float power;        // specular exponent
};

struct Light {
  int32_t type;  // 3 = directional, the only kind whose direction is used
  float diffuse[4];
  float specular[4];
  float ambient[4];
  float position[3];   // kept, never sent to GL
  float direction[3];  // the direction in which the light travels
};

// A GL texture; id 0 means none, and draws untextured.
struct Texture {
  void* reserved;  // always null
  uint32_t id;
  int32_t width;
  int32_t height;
  // Deletes the GL texture and zeroes id; the record stays.
  void Release();
};

// Texture slots, null while empty.
extern Texture* BGTexture;
extern Texture* DravoTexture;
extern Texture* LogoTexture;
extern Texture* ShadowTexture;
extern Texture* FontTexture;
extern Texture* SparkleTexture;
extern Texture* ObjectTexture[2];
extern Texture* LevelTexture[10];
extern Texture* CharacterTexture[5];
extern Texture* CharacterUITexture[10];
extern Texture* UnusedTexture;

extern Matrix3D MatrixIdentity;
extern Matrix3D MatrixView;
extern Matrix3D MatrixProjection;
extern Matrix3D MatrixWorld;
extern Matrix3D MatrixInversed;
extern Material RenderMaterial;
extern int32_t SCREEN_XSIZE;  // base screen width; the base height is 240
extern int32_t ResX, ResY;    // window size in pixels
// The largest window side used when the desktop's size is not known.
enum { WINDOW_SIZE_LIMIT = 16384 };
extern uint8_t WindowMode;    // 1 windowed, 0 full screen

bool InitGraphicsAPI();
bool InitScreen();
void ReleaseGraphicsAPI();
// The window's size: ResX = windowScale x SCREEN_XSIZE, ResY = windowScale
// x 240, taken only as far as the window fits the desktop's usable area (the
// settings file keeps what the user wrote).
void SetScreenResolution();
// Fits scale x (width by 240) into an area: width is cut to the area's width
// and the scale to the largest that then fits, never below 1 (a desktop less
// than 240 high still gets scale 1). Values below 1 count as 1.
void FitScreenSize(int32_t scale, int32_t width, int32_t areaWidth, int32_t areaHeight, int32_t* fitScale,
                   int32_t* fitWidth);
void ToggleScreenMode();
// Draws the frame counter when shown, saves a requested screenshot, then
// presents the frame.
void FlipScreen();
// The part of a width x height drawable that shows the picture: the largest
// rectangle of the game screen's shape (SCREEN_XSIZE by 240), centred.
struct ViewportRect {
  int x, y, width, height;  // GL's convention: (x, y) is the bottom-left corner
};
ViewportRect FindPictureViewport(int width, int height);
// Sets the viewport to the picture's part of the drawable and keeps the
// bars beside or above it black.
void FitViewport(int width, int height);
void ClearScreen(uint32_t colour);
void BeginScene();
void EndScene();
void SetRenderTexture(int stage, Texture* texture);
void SetRenderMaterial(Material* material);
void SetRenderLight(int index, Light* light);
void EnableLight(int index, bool on);
void SetRenderTransform(RenderTransform which, Matrix3D* matrix);
void SetRenderState(RenderState state, int value);
void SetRenderTextureStageState(int stage, TextureStageState state, int value);
void DrawFace(RenderFVF fvf, void* vertices, int vertexCount, void* indices, int indexCount);
void SetFade(float red, float green, float blue, float alpha);
// Draws a whole model (lit vertices) with the transforms, texture and states set now.
void DrawModel(TMF* model);

// Empties a texture slot: deletes its GL texture and its record. An empty slot stays empty.
void ReleaseTextureSlot(Texture** slot);
// Empties a CharacterUITexture slot, deleting its GL texture.
void ReleaseCharacterUITexture(unsigned char index);
// Empties the character, unused, Dravo, BG, logo, font and shadow slots.
void ReleaseModelSurfaces();
