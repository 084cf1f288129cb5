/*
 * Holds the game's models, the player's animation set and the level, and fills them from fixed
 * paths in three separate loaders. The object and level loaders write straight into the globals
 * the drawing code reads, while the font loader swaps its texture in only once the new one has
 * loaded.
 */
#include "world/Level.h"

#include "frontend/Text.h"
#include "world/Player.h"

TMF LogoModel;
TMF BGModel;
TMF DravoBaseModel;
TMF DravoModel;
TMF BallModel;
TMF ObjectModel[2];
Animator DravoAni;
LMF LevelModel;

// Entries 4 to 6 match LoadObjectAssets, 7 to 12 LoadLevelAssets and 13 LoadFontAssets, so a path
// changed there must change here too.
const char* const START_PICTURES[START_PICTURE_COUNT] = {
    "Data/Levels/TestZone/BG.png",      "Data/Characters/Dravo.png",      "Data/Title/Logo.png",
    "Data/Objects/Shadow.png",          "Data/Objects/General/Ring.png",  "Data/Objects/General/Spring.png",
    "Data/Objects/General/Sparkle.png", "Data/Levels/TestZone/Lev01.png", "Data/Levels/TestZone/Lev02.png",
    "Data/Levels/TestZone/Lev03.png",   "Data/Levels/TestZone/Lev04.png", "Data/Levels/TestZone/Lev05.png",
    "Data/Levels/TestZone/Lev06.png",   "Data/Title/MText.png",
};

void LoadObjectAssets() {
  LoadModel(&LogoModel, "Data/Title/Logo.tmf");
  LoadModel(&BGModel, "Data/Levels/TestZone/BG.tmf");
  LoadModel(&DravoBaseModel, "Data/Characters/Dravo.tmf");
  // Read from the same file as the rest pose, so re-skinning this copy leaves its source intact.
  LoadModel(&DravoModel, "Data/Characters/Dravo.tmf");
  LoadModel(&BallModel, "Data/Characters/Ball.tmf");
  LoadAnimationFile(&DravoAni, "Data/Characters/Dravo.ani");
  LoadModel(&ObjectModel[0], "Data/Objects/General/Ring.tmf");
  LoadTexture(&ObjectTexture[0], "Data/Objects/General/Ring.png", false);
  LoadModel(&ObjectModel[1], "Data/Objects/General/Spring.tmf");
  LoadTexture(&ObjectTexture[1], "Data/Objects/General/Spring.png", false);
  LoadTexture(&SparkleTexture, "Data/Objects/General/Sparkle.png", false);
  // Playback of the player starts in animation 5, at its first frame.
  DravoAni.animation = ANIMATION_START;
  DravoAni.nextAnimation = ANIMATION_START;
  DravoAni.frame = 0;
  DravoAni.nextFrame = 0;
  DravoAni.frameTimer = 0;
}

void LoadLevelAssets() {
  static const char* const LEVEL_TEXTURES[6] = {
      "Data/Levels/TestZone/Lev01.png", "Data/Levels/TestZone/Lev02.png", "Data/Levels/TestZone/Lev03.png",
      "Data/Levels/TestZone/Lev04.png", "Data/Levels/TestZone/Lev05.png", "Data/Levels/TestZone/Lev06.png",
  };
  LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
  // The slot order matters: a layer whose layerTexture is 2 is drawn with Lev03.png.
  for (int i = 0; i < 6; ++i) LoadTexture(&LevelTexture[i], LEVEL_TEXTURES[i], true);
}

void LoadFontAssets() {
  // Loaded aside first, so a font that fails to load keeps the one in use;
  // the replaced record and its GL texture are released, so reloading on
  // every F2 or F4 leaks nothing.
  Texture* font = nullptr;
  LoadTexture(&font, "Data/Title/MText.png", false);
  if (!font) return;
  // Must precede the assignment, or the new font would be released and the old one lost.
  ReleaseTextureSlot(&FontTexture);
  FontTexture = font;
  ForgetFontInk();
}
