// Reading the game's data files: the bounded byte cursor every binary reader
// goes through, whole-file loading, the level data-directory table, and the
// texture, model, level and animation loaders.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Drawing.h"

// Every loader composes or copies its path into a buffer of this size; paths
// longer than MOD_PATH_MAX (255) characters are refused. Every loader records
// why it refused a file (GetLoadFailureReason below).
enum { PATH_BUFFER_SIZE = 264 };

// ---- Bounded byte cursor ----------------------------------------------------

// A read position over bytes already in memory. Every read checks the bytes
// that remain; the first read past the end marks the cursor failed, and every
// read after that fails too, so a loader may check once at the end of a block.
struct ByteCursor {
  const uint8_t* data;
  size_t length;
  size_t position;
  bool failed;
};

void InitCursor(ByteCursor* cursor, const uint8_t* data, size_t length);
// Bytes left to read (0 once the cursor has failed).
size_t GetCursorRemaining(const ByteCursor* cursor);
// True when at least count more bytes remain; use before allocating for a count.
bool CheckCursorRemaining(const ByteCursor* cursor, size_t count);
// Little-endian reads; each writes 0 and fails the cursor when too few bytes remain.
bool ReadU8(ByteCursor* cursor, uint8_t* value);
bool ReadU16(ByteCursor* cursor, uint16_t* value);
bool ReadU32(ByteCursor* cursor, uint32_t* value);
bool ReadFloat(ByteCursor* cursor, float* value);
bool ReadBytes(ByteCursor* cursor, void* out, size_t count);
bool SkipBytes(ByteCursor* cursor, size_t count);

// ---- Whole files -------------------------------------------------------------

// A whole file in memory. data holds length + 1 bytes (the last one unwritten)
// and belongs to the caller, who releases it with delete[].
struct FileInfo {
  uint8_t* data;
  int32_t length;
};

// Copies path into buffer (PATH_BUFFER_SIZE bytes) and passes it through the
// mod redirection. False, leaving the buffer empty, when path is too long.
bool PrepareDataPath(char* buffer, const char* path);
// Reads the whole (mod-redirected) file into info. A missing, unreadable or
// too-long path leaves length 0 and data null; a 0-byte file gives length 0
// and a 1-byte array.
void LoadFile(FileInfo* info, const char* path);

// ---- Why a file was refused ----------------------------------------------------

// Every loader keeps the reason of its last refusal, the way stb_image keeps
// stbi_failure_reason: the file, the byte offset and the rule the file broke,
// in words for whoever made the file. The game never shows it (it prints
// nothing); kelto-data check does. Each load starts by clearing it, so after a
// file that was accepted it is null. The from-memory readers name no file:
// their reason starts at "byte N".
const char* GetLoadFailureReason();
// No caller in the game (kelto-data check and the tests read it).
// The byte offset the last refusal names; -1 when it names none (a file that
// cannot be read, a picture the decoder gives up on) or nothing was refused.
long GetLoadFailureOffset();

// For the loaders. ClearLoadFailure forgets the last reason. RefuseLoad
// records "byte OFFSET: RULE" and returns false, so a check reads
// `return RefuseLoad(at, "...")`; RefuseLoadWhole records a rule that names no
// byte. NameLoadFailure puts a file's name in front of the recorded reason.
void ClearLoadFailure();
bool RefuseLoad(size_t offset, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool RefuseLoadWhole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NameLoadFailure(const char* file);
// Records why the file at path (opened as it is, no redirection) gives no
// data: missing, a folder or other non-file, unreadable, too large.
void RefuseUnreadableFile(const char* path);
// LoadFile for the loaders: clears the last reason, puts the path of the file
// actually opened (after the mod redirection) into opened (PATH_BUFFER_SIZE
// bytes) for naming a later refusal, and when no data comes back records why
// under that name. True when data came.
bool LoadDataFile(FileInfo* info, const char* path, char* opened);

// ---- Level data directories --------------------------------------------------

// One zone's folder and act text; only the first min(length, 4) characters of
// each are meaningful, and neither is NUL-terminated.
struct LDirectoryEntry {
  char directory[4];
  char act[4];
  int32_t directoryLength;
  int32_t actLength;
  // The folder and act texts whole (up to 31 characters, NUL-terminated), for
  // composing the paths of a chosen zone's level, textures and layout.
  char directoryName[32];
  char actName[32];
};

extern LDirectoryEntry* LDirectory;  // count + 1 entries, null before the first table
extern int32_t LDirectoryCount;      // entries in LDirectory

// A fresh, zeroed table of count + 1 entries, replacing (and releasing) the
// old one. A negative count + 1 throws std::bad_array_new_length.
void AllocateDirectories(int count);
// Fill entry row - 1 (rows count from 1); a row outside the table writes nothing.
void SetLevelDirectory(const char* text, unsigned char length, int row);
void SetActNumber(const char* text, unsigned char length, int row);
// The three directory loaders and CreateDirectories have no caller in the
// game: they complete the level-directory table for the zones it lists.
// Load "Data/Levels/" + directory + name[0..nameLength).
void LoadDirectoryFile(FileInfo* info, int index, const char* name, int nameLength);
// Load "Data/Levels/" + directory + "/Act" + act + name[0..nameLength).
void LoadDirectoryActFile(FileInfo* info, int index, const char* name, int nameLength);
// Composes and redirects the LoadDirectoryFile path into path (PATH_BUFFER_SIZE
// bytes) without loading anything; false when the entry or length is invalid.
bool LoadDirectoryGraphic(int index, const char* name, int nameLength, char* path = nullptr);
// Entries 0-2 become "R1", 3-5 "R2" (as far as the table reaches).
void CreateDirectories();

// ---- Textures ----------------------------------------------------------------

// Decodes the PNG at path to RGBA and uploads it as a new texture into *slot.
// With mipmaps the GL builds the full chain and minification uses it. On a
// missing or undecodable file *slot is left as it was and nothing is created.
void LoadTexture(Texture** slot, const char* path, bool mipmaps);
// Decodes the picture file at path (already redirected) as LoadTexture does:
// a regular file only, to RGBA, freed with stbi_image_free. Null when the file
// is not a regular file (*opened false) or not a picture; records no reason,
// so any thread may call it.
uint8_t* DecodePictureFile(const char* path, int* width, int* height, bool* opened);
// Decodes a picture from bytes in memory exactly as LoadTexture does, without
// the GL; false (with the reason) when LoadTexture would leave its slot alone.
bool ReadTexture(const uint8_t* data, size_t length, int* width, int* height);

// ---- Models (.tmf) -------------------------------------------------------------

// A loaded model: an indexed triangle list of lit vertices.
struct TMF {
  VertexNormal* vertices;  // room for vertexCount + 1
  uint16_t vertexCount;
  uint16_t* indices;  // room for indexCount + 2
  uint16_t indexCount;
};

// Fills model from the .tmf file at path. A missing, truncated or malformed
// file (counts past the end, an index not below the vertex count, an index
// count not a multiple of 3) leaves the model empty.
void LoadModel(TMF* model, const char* path);
// The same from bytes in memory; false (model empty) when they are refused.
bool ReadModel(TMF* model, const uint8_t* data, size_t length);
// Frees a model's arrays and empties it (the game keeps its models for the
// whole run; tools and tests release theirs).
void ReleaseModel(TMF* model);

// ---- Level model (.lmf) and collision grid --------------------------------------

enum {
  LEVEL_LAYER_LIMIT = 10,  // layers per level, and slots of LevelTexture
  LEVEL_CELL_SIZE = 50,    // world units along each side of a grid cell
  // Cells per level. Every cell gets a collision model, and a level without
  // layers has no blocks that would bound its grid by its file size, so a
  // 14-byte file could ask for 4 billion of them. 256 x 256 cells is 12.8 km
  // along each side, far beyond any level (the default one is 48 x 48).
  LEVEL_CELL_LIMIT = 256 * 256,
};

// A vertex colour's grey from its brightness: the low 8 bits of shade x 255,
// truncated. A brightness no int can hold (a corrupt normal) gives 0 instead
// of an undefined conversion. In line: every frame recolours thousands.
inline uint32_t BakeGrey(float shade) {
  float scaled = shade * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return (uint32_t)(int32_t)scaled & 0xFF;
}

// One layer of one cell: coloured vertices with their baked brightness.
struct LCellMesh {
  VertexColour* vertices;  // room for vertexCount + 1
  float* shade;            // vertexCount brightness values, 0.25 to 1.0
  uint16_t vertexCount;
  uint16_t* indices;  // indexCount entries, three per triangle
  uint16_t indexCount;
  // The box around the vertices, found as they are read (all zero for none),
  // and whether every coordinate is a finite number: no box bounds a triangle
  // with a corner at infinity.
  float lo[3], hi[3];
  bool finite;
};

// The level: a grid of 50-unit cells on x and z, each holding one mesh per layer.
struct LMF {
  uint8_t layerCount;
  uint8_t spare;
  uint8_t layerTexture[LEVEL_LAYER_LIMIT];  // index into LevelTexture per layer
  uint16_t columns;                         // cells along x
  uint16_t rows;                            // cells along z
  float originX;                            // world x of the grid's low corner
  float originZ;                            // world z of the grid's low corner
  LCellMesh*** cells;                       // cells[layer][row][column]
  float lowestY;                            // least y of any vertex, found while loading; 0 for a level without any
};

// The collision grid: LCollision[row][column] holds every triangle of that
// cell, in world coordinates; rows x columns of the level last loaded, null
// while none is (loading starts by dropping the old grid: release it first).
extern CollisionModel3D*** LCollision;

// Loads the .lmf file into level, bakes each vertex's brightness from its
// normal and builds LCollision. A missing, truncated or malformed file (more
// than 10 layers, a texture index of 10 or more, counts past the end, an index
// not below its block's vertex count, an index count not a multiple of 3, more
// than LEVEL_CELL_LIMIT cells) leaves an empty level: no rows, columns or cells.
void LoadLevelModel(LMF* level, const char* path);
// The same from bytes in memory; false (level empty) when they are refused.
bool ReadLevelModel(LMF* level, const uint8_t* data, size_t length);
// Frees the level's cells and the collision grid (tools and tests; the game
// keeps its level for the whole run).
void ReleaseLevelModel(LMF* level);

// ---- Animation (.ani) ------------------------------------------------------------

enum {
  ANIMATION_NODE_LIMIT = 36,       // bones per animator
  ANIMATION_KEYFRAME_LIMIT = 100,  // key frames per bone
  ANIMATION_LIMIT = 10,            // animations per animator
  ANIMATION_FRAME_LIMIT = 128,     // frame-list entries per animation
  SKIN_CHAIN_MODE = 254,           // skin-list byte: node runs chain to a root
  SKIN_SINGLE_MODE = 255,          // skin-list byte: nodes stand alone
};

// One bone: the vertices it moves, its pivot and its angles per key frame.
struct AnimationNode {
  uint16_t* vertexIndices;  // vertexCount vertex numbers, owned
  uint16_t vertexCount;
  float pivotX, pivotY, pivotZ;
  float rotationZ[ANIMATION_KEYFRAME_LIMIT];  // radians
  float rotationY[ANIMATION_KEYFRAME_LIMIT];
  float rotationX[ANIMATION_KEYFRAME_LIMIT];
};

// One animation: a list of key frames with its loop point and speed.
struct AnimationEntry {
  uint8_t frameCount;
  uint8_t spare;
  uint16_t frames[ANIMATION_FRAME_LIMIT];  // key-frame numbers
  uint8_t loopFrame;                       // position in frames that playback returns to
  uint8_t speed;                           // added to frameTimer each frame; 240 per key frame
};

// A skinned model's animation set and its playback state.
struct Animator {
  AnimationNode nodes[ANIMATION_NODE_LIMIT];
  AnimationEntry animations[ANIMATION_LIMIT];
  uint8_t* skinList;  // skinning order, owned
  uint16_t skinListLength;
  uint8_t animation;      // playing now
  uint8_t nextAnimation;  // blending to (equal to animation when none)
  uint16_t frame;         // position in animation's frame list
  uint16_t nextFrame;     // position in nextAnimation's frame list
  uint16_t frameTimer;    // 0..239 from frame to nextFrame
};

// Loads the .ani file into animator, replacing its whole contents. A missing,
// truncated or malformed file (limits above exceeded, a frame-list entry of
// 100 or more, a loop frame above its frame count, a skin node of 36 or more,
// a chain run not ended by 254 or 255) leaves it empty. Empty frame lists and
// entries naming key frames the file does not fill are kept: playback poses
// the rest angles for those.
void LoadAnimationFile(Animator* animator, const char* path);
// The same from bytes in memory; false (animator empty) when they are refused.
bool ReadAnimation(Animator* animator, const uint8_t* data, size_t length);
// Frees the animator's arrays and empties it (tools and tests).
void ReleaseAnimation(Animator* animator);
