// The player: its records, its tilt to the slope under it, and its skeletal
// animation with the skinned model that is drawn.
#pragma once
#include <cstdint>
#include "assets/Reader.h"
#include "coldet/ColDet.h"
#include "world/ViewVolume.h"

// The player's state field: on the ground, or in the air (set the frame after
// it leaves the ground, at once on a jump).
enum { PLAYER_ON_GROUND = 0, PLAYER_IN_AIR = 1 };

// One player's state; all quantities are per game frame.
struct PlayerData {
  float xPos, yPos, zPos;                       // world position of the feet
  float xVelocity, yVelocity, zVelocity;        // this frame's step; yVelocity is the vertical speed
  float floorProbeX, floorProbeY, floorProbeZ;  // floor probe: (0, -4, 0) in the air, tilted (0, -3.5, 0) on the ground
  float speed;                                  // ground speed along the heading
  int32_t angle;                                // heading relative to the camera in 1/256 turns
  int32_t targetAngle;                          // heading the direction keys ask for
  float heading;                                // world yaw in radians
  uint8_t state;                                // PLAYER_ON_GROUND or PLAYER_IN_AIR: which turning applies
  int32_t inAir;                                // 1 while airborne
  int32_t moving;                               // 1 while a direction key is held
  int32_t jumpPressed;                          // 1 on the frame the jump key goes down
};

enum { PLAYER_COUNT = 2 };
extern PlayerData Player[PLAYER_COUNT];
extern uint8_t PNumber;  // the active record; always 0

// Tilt to the slope, radians. The targets come from the floor test; the drawn
// tilt follows them over ten frames through StepPlayerTilt.
extern float PlayerTargetRotationX, PlayerTargetRotationZ;
extern float PlayerRotationX, PlayerRotationZ;
extern float PlayerPrevRotationX, PlayerPrevRotationZ;
extern int32_t PlayerRotationTimerX, PlayerRotationTimerZ;
extern float PlayerJumpRotationX;  // spin of the curled player while it rolls, 0..2pi

// Clears the target tilt (the drawn tilt then blends back to level).
void ResetPlayerRotation();
// One step of the ten-frame blend of the drawn tilt towards the target, Z then X.
void StepPlayerTilt();

extern Matrix3D MatrixDravoNodeRotation[ANIMATION_NODE_LIMIT];   // each node's blended rotation
extern Matrix3D MatrixDravoNodeTransform[ANIMATION_NODE_LIMIT];  // each node's rotation about its pivot

// The player's animations in DravoAni (1 is not played by the game).
enum {
  ANIMATION_STAND = 0,  // standing idle
  ANIMATION_RUN = 2,    // running; its playback speed follows the ground speed
  ANIMATION_WAIT = 3,   // looking about (shown by the title's main menu)
  ANIMATION_ROLL = 4,   // curled into a ball in the air
  ANIMATION_START = 5,  // played from the start of a run until the first request
};

// Advances DravoAni by one game frame and re-poses DravoModel from DravoBaseModel.
void ProcessPlayerAnimation();
// Asks for an animation; for ANIMATION_RUN and ANIMATION_ROLL value sets the playback speed.
void SetPlayerAnimation(unsigned char animation, float value);
// Write node's vertex positions (normals) of DravoModel: DravoBaseModel's,
// transformed by MatrixObject. No caller in the game (the animation step
// poses both at once); kept for one node at a time.
void SetPlayerVertexPositions(int node);
void SetPlayerVertexNormals(int node);
// Draws the player (standing, ball, or curled in a see-through ball) and its shadow.
void DrawModelDravo(float x, float y, float z, float yaw);
// The two balls that hold what DrawModelDravo draws at (x, y, z), whatever
// the pose: the player and its shadow.
void FindPlayerBalls(float x, float y, float z, DrawnBall balls[2]);

// ---- Control and movement: keys, physics step, chase camera, debug mode ----

extern int32_t Debug;         // 1 while the free-flying debug mode is on
extern int32_t DebugEn;       // 1 allows left Shift to toggle Debug
extern int32_t PausePressed;  // 1 on the frame Enter goes down (the pause toggles once per press)

// How far under the level's lowest point a falling player is put back at the start.
constexpr float PLAYER_FALL_LIMIT = 1000.0f;

// Movement tuning that more than one unit uses (units per frame; the rest is
// named beside the movement step in PlayerControl.cpp).
// The vertical speed a spring throws the player at. The movement step cuts
// any rise faster than this plus one frame's gravity back to it, so the
// spring and that limit change together.
constexpr float PLAYER_LAUNCH_SPEED = 4.0f;
// Vertical speed lost per frame in the air (units per frame squared).
constexpr float PLAYER_GRAVITY = 0.05f;
// The floor probe in the air: straight down this far from the feet. The
// player's centre, which objects touch, is the feet less the probe.
constexpr float PLAYER_AIR_PROBE = 4.0f;
// The ground probe: this long down the tilted vertical, cast from the feet
// lifted by PLAYER_PROBE_LIFT_SHARE of it (2.625 units).
constexpr float PLAYER_GROUND_PROBE = 3.5f;
constexpr float PLAYER_PROBE_LIFT_SHARE = 0.75f;

// Reads the keys into MGameInput and turns them into a heading and jump
// request (or, in debug mode, moves the player and camera directly). Leaves
// held states in MGameInput for the rest of the frame.
void ProcessPlayerInput();
// One physics step of the active player: speed, turning, gravity, the floor
// test, the move, the chase camera and the animation request.
void ProcessPlayerMovement();
// Orbits the camera on Z and X, aims it at the player and keeps it 32..60 units away.
void ProcessPlayerCamera();
// The camera's distance from the player for its band, from the player's
// offset from the camera across (x) and along (z) and the sine of the yaw:
// the sideways offset over the sine, or, where the sine is too small for
// that to be accurate (near yaw 0 and pi), the offset's length.
float FindCameraDistance(float across, float along, float sinYaw);
// Rotates (x, y, z) in place by the target tilt; leaves the product in MatrixObject.
void HandlePlayerRotation(float* x, float* y, float* z);
// Step 6 of the physics step: moves the player by its velocity, kept out of
// the level (walls stop it and it slides along them; a floor met while rising
// is landed on). landed: the player landed in this step, so the move is the
// flight's rather than along the face it stands on; tookOff: it jumped in
// this step, from ground that following the slope may leave it a little
// under; thrown: it left the ground after the last step (a spring, a ledge).
void MovePlayer(bool landed, bool tookOff, bool thrown);
// After a landing test or ground probe hit: when the face hit faces down
// (the underside of a block the player fell past or stands under, which
// would stand it upside down), puts the player back where it was before the
// test and clears the tilt, as a miss leaves it. True when it refused.
bool RefuseUndersideLanding(const float before[3]);
// When the landing test misses while falling: lands the player where the
// last move passed into a floor it did not see (running uphill). True when
// it landed.
bool CatchPassedFloor();
// How far along the line from the player's head to the camera the eye may
// be drawn; larger than the line while nothing is in the way.
extern float CameraClearance;
// Once per physics step, after the camera moved: pulls the drawn eye in at
// once when a face comes between the player's head and the camera, and
// eases it back out when the line clears.
void UpdateCameraClearance();
// The eye the frame is drawn from: the camera's place, pulled in along the
// line from the player's head to just before the level when a face is in
// the way (debug mode's free camera is never pulled in).
void FindDrawnEye(Vector3D* eye);
// Forgets the last step and the drawn eye's pull, which belong to the level
// they were found in (run when the level is released).
void ForgetPlayerSteps();
// Leaving debug mode, where the player flies through anything: a player
// left beyond the grid's edges is brought back within them, one left inside
// the level is put on the surface above it, and either falls from there.
void SettlePlayerAfterFlying();
// Runs in place of the physics in debug mode; the keys already moved everything.
void ProcessDebugMode();
// The lowest y of any level vertex (0 for an empty level), found when the level loads.
float FindLevelLowestY();
// Puts a player who fell PLAYER_FALL_LIMIT under the level back at the start,
// at rest, with the camera behind it. True when it did.
bool ResetFallenPlayer();
