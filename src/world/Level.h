// The level and the fixed asset sets loaded at start-up.
#pragma once
#include "assets/Reader.h"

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
