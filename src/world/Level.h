// The level and the fixed asset sets loaded at start-up.
#pragma once
#include "assets/Reader.h"
#include "world/ViewVolume.h"

// Models of the game, loaded once by LoadObjectAssets and kept for the run.
extern TMF LogoModel;       // title logo
extern TMF BGModel;         // background drawn around the camera
extern TMF DravoBaseModel;  // the player's rest pose, never changed
extern TMF DravoModel;      // the player's mesh, re-skinned every frame
extern TMF BallModel;       // drawn over the rolling player
extern TMF ObjectModel[2];  // [0] ring, [1] spring
extern Animator DravoAni;   // the player's animation set
extern LMF LevelModel;      // the level, with its collision grid LCollision

// The models, the player's animation and the object textures.
void LoadObjectAssets();
// The level model with its collision grid, and its six mipmapped textures.
void LoadLevelAssets();
// The bitmap-font texture; run again after F2 and F4, replacing (and
// releasing) the font it loaded before.
void LoadFontAssets();

// The pictures a start loads, in the order it loads them (InitScreen's four,
// then those of the three loaders above), so that they can be decoded ahead
// while the window and the GL context are made. A picture missing here still
// loads, only later; one that no start loads is decoded for nothing.
enum { START_PICTURE_COUNT = 14 };
extern const char* const START_PICTURES[START_PICTURE_COUNT];

// ---- The camera ----

extern Vector3D CameraPosition;         // the eye point in the world, moved by the player physics
extern float CameraRotateY;             // yaw, radians
extern float CameraRotateX;             // vertical speed as the camera sees it; places the eye in y
extern int32_t CameraAirTimer;          // 0..30 frames spent in the air; places the eye in y
extern Vector3D CameraEye;              // the eye point of this frame's drawing
extern float CameraCullX, CameraCullZ;  // centre of the drawn window of level cells

// ---- Level drawing and the view ----

// Draws the whole main-game frame; the caller presents it.
void DrawMainGameGfx();
// The frame's scene with the view set up: the level, then the player (or in
// debug mode its marker) and the objects.
void DrawMainGameScene();
// The player, or in debug mode the marker ring above its place, with its shadow.
void DrawPlayerOrMarker();
// Steps the tilt blend, then aims the view from the eye at the target and
// sets CameraEye, the cull point, MatrixView and MatrixInversed. A target on
// the eye keeps the last view.
void UpdateCamera(float targetX, float targetY, float targetZ, float eyeX, float eyeY, float eyeZ, float yaw);
// The look-at matrix for eye, at and up into *out, its rotation's inverse
// into MatrixInversed. A target on the eye leaves both unchanged. No caller
// in the game (UpdateCamera builds the view itself); kept for the camera's vocabulary.
void CameraLook(Matrix3D* out, Vector3D& eye, Vector3D& at, Vector3D& up);
// Draws the sky around the eye and the level cells near the cull point.
void DrawLevelModel();
// The same, told that what the frame draws after the level lies within the
// given balls: faded-out level triangles behind all of them are left out.
void DrawLevelModelBefore(const DrawnBall* later, int laterCount);
// Draws the sky model (BGModel) as the GL now stands, with blending off when
// blending would only copy its fragments: the same picture for less.
void DrawSkyModel();
// Set, DrawSkyModel always blends as the GL stands (tests draw their
// reference so).
extern bool KeepSkyBlending;
// Forgets what the level drawing read back from the level's textures; run
// when the level's textures are released.
void ForgetLevelTextures();
// The packed colour of a level vertex at distance d from the camera with brightness shade.
uint32_t FindLevelVertexColour(float d, float shade);
