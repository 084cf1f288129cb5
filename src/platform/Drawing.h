// The render device: a small state-based drawing vocabulary over the
// fixed-function OpenGL pipeline, the screen globals, and the texture slots.
//
// Conventions: every setter changes only the GL state it names, and it stays
// until changed again, so each drawer sets what it needs (texture, material,
// states, transforms) before it draws. Matrices are the game's row-vector
// Matrix3D (Math.h), handed to GL unchanged; a vertex goes through world, then
// view, then projection. Colours are packed 0xAARRGGBB. Nothing here reports
// an error: a null or empty argument draws nothing, a missing texture draws
// untextured. Main thread only, between InitScreen and ReleaseGraphicsAPI.
#pragma once
#include <cstdint>
#include "coldet/ColDet.h"

struct TMF;

// The states SetRenderState switches; values above RENDER_PERSPECTIVE do nothing.
enum RenderState {
  RENDER_LIGHTING = 0,      // GL_LIGHTING on (non-zero) or off
  RENDER_ZENABLE = 1,       // GL_DEPTH_TEST on or off
  RENDER_ALPHAFUNC = 2,     // the alpha test's comparison, a COMPARE_* code
  RENDER_ALPHAREF = 3,      // the alpha test's reference, 0..255
  RENDER_SRCBLEND = 4,      // the source blend factor, a BLEND_* code
  RENDER_DESTBLEND = 5,     // the destination blend factor, a BLEND_* code
  RENDER_SPECULAR = 6,      // specular added after texturing (non-zero) or not
  RENDER_ALPHABLEND = 7,    // GL_BLEND on or off
  RENDER_ALPHATEST = 8,     // GL_ALPHA_TEST on or off
  RENDER_DITHER = 9,        // GL_DITHER on or off (the game never sets it)
  RENDER_PERSPECTIVE = 10,  // nicest (non-zero) or fastest perspective correction (never set)
};

// Blend factor codes of RENDER_SRCBLEND and RENDER_DESTBLEND; any other
// code keeps the factor set before and re-sends the pair.
enum {
  BLEND_ZERO = 1,
  BLEND_ONE = 2,
  BLEND_SRC_ALPHA = 5,
  BLEND_INV_SRC_ALPHA = 6,  // one minus the source alpha
};

// Comparison codes of RENDER_ALPHAFUNC, GL_NEVER .. GL_ALWAYS in GL's order.
enum {
  COMPARE_NEVER = 1,
  COMPARE_LESS = 2,
  COMPARE_EQUAL = 3,
  COMPARE_LESS_EQUAL = 4,
  COMPARE_GREATER = 5,
  COMPARE_NOT_EQUAL = 6,
  COMPARE_GREATER_EQUAL = 7,
  COMPARE_ALWAYS = 8,
};

// The transforms SetRenderTransform sets; other values do nothing.
enum RenderTransform {
  TRANSFORM_WORLD = 0,       // the object's placement; kept with the last view
  TRANSFORM_VIEW = 1,        // the camera; kept with the last world
  TRANSFORM_PROJECTION = 2,  // leaves GL's matrix mode on the projection
};

// The vertex layouts DrawFace takes; both are 32 bytes a vertex.
enum RenderFVF {
  FVF_NORMAL = 0,  // VertexNormal: lit, coloured by the material
  FVF_COLOUR = 1,  // VertexColour: carries its colour, always drawn unlit
};

// The texture stage settings of SetRenderTextureStageState; others do nothing.
// The filters act on the texture bound at the time.
enum TextureStageState {
  TSS_TEXCOORDGEN = 0,  // a TEXGEN_* value generates texture coordinates; any other value stops it
  TSS_MINFILTER = 1,    // 1: nearest, else linear (no caller in the game)
  TSS_MAGFILTER = 2,    // 1: nearest, else linear (no caller in the game)
  TSS_MIPFILTER = 3,    // 1: no mipmaps, else linear between mipmaps (no caller in the game)
};

// Texture coordinate generation of TSS_TEXCOORDGEN: from the normal, the
// object-space position, or the reflection vector (the ring's environment map).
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

// The surface colours of lit drawing, each RGBA.
struct Material {
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float emissive[4];  // kept, never sent to GL
  float power;        // specular exponent
};

// A light's colours (RGBA) and, for a directional light, its direction.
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

// Texture slots, null while empty. A slot owns its record; ReleaseTextureSlot
// empties it. Loaded once at start-up and kept, except the font, which F2
// and F4 reload.
extern Texture* BGTexture;         // the sky and the title background (InitScreen)
extern Texture* DravoTexture;      // the player (InitScreen)
extern Texture* LogoTexture;       // the title logo (InitScreen)
extern Texture* ShadowTexture;     // drop shadows (InitScreen)
extern Texture* FontTexture;       // the bitmap font (LoadFontAssets)
extern Texture* SparkleTexture;    // a collected ring's sparkle (LoadObjectAssets)
extern Texture* ObjectTexture[2];  // ring and spring, by OBJECT_MODEL_* (LoadObjectAssets)
extern Texture* LevelTexture[10];  // the level's layers (LoadLevelAssets fills six)
// Slots no loader fills; they are released with the rest, for the menus
// and formats that would use them.
extern Texture* CharacterTexture[5];
extern Texture* CharacterUITexture[10];
extern Texture* UnusedTexture;

extern Matrix3D MatrixIdentity;    // the identity
extern Matrix3D MatrixView;        // the camera's view, kept by UpdateCamera
extern Matrix3D MatrixProjection;  // the perspective InitScreen builds
extern Matrix3D MatrixWorld;       // scratch result of the Math builders
extern Matrix3D MatrixInversed;    // inverse of the view's rotation, for camera-facing sprites
extern Material RenderMaterial;    // the one material the drawers send
extern int32_t SCREEN_XSIZE;       // base screen width; the base height is 240
extern int32_t ResX, ResY;         // window size in pixels
// The largest window side used when the desktop's size is not known.
enum { WINDOW_SIZE_LIMIT = 16384 };
extern uint8_t WindowMode;  // 1 windowed, 0 full screen

// InitScreen's result.
bool InitGraphicsAPI();
// The one-time GL set-up once the context exists: culling of the game's back
// faces, the fixed light, the projection, the four first textures, an alpha
// test that passes everything and source-alpha blending. Always true.
bool InitScreen();
// Releases every texture slot, the GL context and SDL, at exit.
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
// Switches between the window and desktop full screen, hiding the cursor in full screen.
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
// Clears the picture's colour (0xAARRGGBB) and depth.
void ClearScreen(uint32_t colour);
// Bracket a frame's drawing; they do nothing, and mark where a frame starts and ends.
void BeginScene();
void EndScene();
// Binds texture for drawing, or switches texturing off for null or a texture
// whose upload failed. stage is not used.
void SetRenderTexture(int stage, Texture* texture);
// Sends the material to both faces; its diffuse colour is also the colour of unlit lit-format drawing.
void SetRenderMaterial(Material* material);
// Sends light index's colours, and its direction when it is directional
// (type 3), through the modelview current at the call.
void SetRenderLight(int index, Light* light);
// Switches light index on or off.
void EnableLight(int index, bool on);
// Sets one transform (RenderTransform); the matrix is copied.
void SetRenderTransform(RenderTransform which, Matrix3D* matrix);
// Sets one render state (RenderState) to value.
void SetRenderState(RenderState state, int value);
// Sets one texture stage setting (TextureStageState); stage is not used.
void SetRenderTextureStageState(int stage, TextureStageState state, int value);
// Reads level `level` of the bound 2D texture back as RGBA bytes, rows of
// *width texels, *height of them; the caller frees it with delete[]. Null
// for a level the texture lacks (the size then 0 by 0), or when there is no
// memory for it (the size then the level's).
uint8_t* ReadTextureLevel(int level, int* width, int* height);
// Whether blending is on with the given factors (GL_SRC_ALPHA and the like)
// for colour and alpha alike, added, as read from the GL.
bool IsBlendingWith(int source, int dest);
// The usual blending: source alpha over one minus source alpha.
bool IsSourceAlphaBlending();
// Draws an indexed triangle list of 16-bit indices, indexCount of them, in
// the fvf layout; nothing for null arrays or counts below 1 (vertexCount
// serves only in that test).
void DrawFace(RenderFVF fvf, void* vertices, int vertexCount, void* indices, int indexCount);
// Draws a colour (fractions 0..1) over the whole viewport, blended by its
// alpha, under the 2D overlay set-up (SetSceneRenderProperties(SCENE_OVERLAY)).
void SetFade(float red, float green, float blue, float alpha);
// Draws a whole model (lit vertices) with the transforms, texture and states set now.
void DrawModel(TMF* model);

// Empties a texture slot: deletes its GL texture and its record. An empty slot stays empty.
void ReleaseTextureSlot(Texture** slot);
// Empties a CharacterUITexture slot, deleting its GL texture.
void ReleaseCharacterUITexture(unsigned char index);
// Empties the character, unused, Dravo, BG, logo, font and shadow slots.
void ReleaseModelSurfaces();
