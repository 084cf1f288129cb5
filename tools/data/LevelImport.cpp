/*
 * Turns a glTF scene into the game's level: a grid of cells, each with one block of vertices and
 * indices per texture layer, plus the pictures those layers show. ConvertGltfLevel does this in
 * memory, in an order that matters: it numbers the textures, fixes the grid from the bounds, sorts
 * or cuts each triangle into cells, loads the pictures, and lets BuildBlocks pack the pieces.
 * WriteLevelImport then saves the finished result. Failures come back as false with a sentence for
 * the user in error, while harmless changes are collected as notes.
 */
#include "LevelImport.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Gltf.h"
#include "GltfScene.h"
#include "LevelCut.h"
#include "Wording.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

const int TEXTURED_LIMIT = 6;      // Lev01.png to Lev06.png
const int FIRST_UNTEXTURED = 6;    // texture numbers 6 to 9 draw without a picture
const size_t BLOCK_LIMIT = 65535;  // vertices, and indices, in one block

bool IsPng(const std::vector<unsigned char>& b) {
  static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::memcmp(b.data(), SIGNATURE, 8) == 0;
}
bool IsJpeg(const std::vector<unsigned char>& b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// "Lev03" or "lev03.png" (a name or a file name) asks for texture number 2.
int FindWantedNumber(const std::string& text) {
  // Both kinds of slash end a folder, so "textures\Lev03.png" is judged by "Lev03.png" alone.
  std::string name = text.substr(text.find_last_of("/\\") == std::string::npos ? 0 : text.find_last_of("/\\") + 1);
  if (name.size() < 4 || strncasecmp(name.c_str(), "lev", 3) != 0) return -1;
  // The digits must run to the end or to a dot: "Lev03.png" gives 3 and returns 2, while
  // "Lev03_old.png" returns -1. The loop stops once the number reaches 100, so a long row of
  // digits cannot overflow it; "Lev1234" stops at 123 and is refused because a '4' follows.
  size_t i = 3;
  int number = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 100) number = number * 10 + (name[i++] - '0');
  if (i == 3 || (i < name.size() && name[i] != '.')) return -1;
  return number >= 1 && number <= TEXTURED_LIMIT ? number - 1 : -1;
}

// "Untextured7" asks for texture number 7 (6 to 9).
int FindWantedUntextured(const std::string& name) {
  // Eleven characters are the ten of "untextured" and at least one more for the number.
  if (name.size() < 11 || strncasecmp(name.c_str(), "untextured", 10) != 0) return -1;
  // atoi stops at the first character that is not a digit, so "Untextured7.001" still asks for 7.
  // Text without a number gives 0, which the range below refuses.
  int number = std::atoi(name.c_str() + 10);
  return number >= FIRST_UNTEXTURED && number < LEVEL_LAYER_LIMIT ? number : -1;
}

// A layer key: a picture (image index) or an untextured material.
struct LayerKey {
  // Keeps the two meanings of index apart: image 2 and untextured material 2 are different layers.
  bool textured;
  int index;  // image index, or material index (-1 for none)
  bool operator==(const LayerKey& o) const { return textured == o.textured && index == o.index; }
};

// Hashes the bits of the eight floats, not their values, to agree with the memcmp in BuildBlocks:
// corners that compare equal there must start at the same slot. By this rule 0.0 and -0.0 are
// different. The last step folds high bits into the low ones, since the table uses the low bits
// for its slot.
uint32_t HashVertex(const VertexNormal& v) {
  uint32_t w[8];
  std::memcpy(w, &v, sizeof w);
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint32_t x : w) h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
  return uint32_t(h ^ (h >> 31));
}

// One triangle of the level: a scene triangle lying in one cell, or a piece
// of one cut at the borders (then primitive is CUT_PIECE and triangle its
// place among the cut pieces). Scene triangles are not copied.
const uint32_t CUT_PIECE = 0xFFFFFFFFu;
// Holds numbers instead of pointers, so the list of cut pieces may grow and move while these are
// being gathered.
struct LevelPiece {
  uint32_t block;
  uint32_t primitive;
  uint32_t triangle;
};

// Gathers the level's pieces into blocks, with corners that are alike stored once.
bool BuildBlocks(const std::vector<LevelPiece>& pieces, const std::vector<CutPiece>& cutPieces,
                 const std::vector<ScenePrimitive>& primitives, int layerCount, const std::vector<int>& layerNumbers,
                 const std::vector<LevelPicture>& pictures, LevelSource* level, std::string* error) {
  // A counting sort groups the pieces by block. Counts go one place up, so that the running sum
  // turns them into starts: pieces in blocks 0, 2, 0 of three give counts 0, 2, 0, 1, then starts
  // 0, 2, 2, 3. Block b owns the places from start[b] up to start[b + 1], and an empty block has
  // two equal starts.
  const size_t blockCount = size_t(level->rows) * level->columns * layerCount;
  std::vector<uint32_t> start(blockCount + 1, 0);
  for (const LevelPiece& piece : pieces) ++start[piece.block + 1];
  for (size_t b = 0; b < blockCount; ++b) start[b + 1] += start[b];
  std::vector<uint32_t> order(pieces.size());
  {
    // A copy of the starts moves forward as the blocks fill, because start itself is still needed
    // below. Pieces of one block keep the order they came in.
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t p = 0; p < pieces.size(); ++p) order[next[pieces[p].block]++] = uint32_t(p);
  }
  level->blocks.assign(blockCount, LevelMeshSource());
  std::vector<uint32_t> table;  // open addressing: vertex number + 1, 0 for empty
  for (size_t b = 0; b < blockCount; ++b) {
    size_t count = start[b + 1] - start[b];
    if (count == 0) continue;
    // Undoes the block index, in which the layer runs fastest, then the column, then the row. With
    // 3 layers and 4 columns, block 29 is layer 2, column 1, row 2. This must agree with
    // GetLevelBlockIndex, or the errors name the wrong cell.
    int layer = int(b % layerCount);
    int column = int((b / layerCount) % level->columns);
    int row = int(b / layerCount / level->columns);
    auto describe = [&]() {
      int number = layerNumbers[layer];
      std::string texture = "untextured layer " + std::to_string(number);
      for (const LevelPicture& picture : pictures)
        if (picture.number == number) texture = "picture " + picture.name;
      float x0 = GetCellBorder(level->originX, column), z0 = GetCellBorder(level->originZ, row);
      return "the cell at x " + FormatNumber(x0) + " to " + FormatNumber(x0 + LEVEL_CELL_SIZE) + ", y " +
             FormatNumber(z0) + " to " + FormatNumber(z0 + LEVEL_CELL_SIZE) + " (Blender's axes; " + texture + ")";
    };
    // Three indices a triangle: 21,845 triangles make exactly 65,535 and pass, one more is
    // refused. It also bounds the vertices, as a triangle adds at most three.
    if (count * 3 > BLOCK_LIMIT) {
      *error = describe() + " holds " + FormatCount(count) +
               " triangles; the game takes at most 21,845 a cell for each texture: use fewer triangles there";
      return false;
    }
    // The size is a power of two, so that a mask can stand for the remainder, and at least twice
    // the number of corners. The table is thus at most half full and a search always meets an
    // empty slot. Ten triangles need 60 slots and get 64.
    size_t size = 16;
    while (size < count * 6) size *= 2;
    // The table is shared by the blocks to save allocations, so it must be cleared for each:
    // vertex numbers start again from 0 in every block.
    table.assign(size, 0);
    LevelMeshSource& block = level->blocks[b];
    block.indices.reserve(count * 3);
    for (size_t i = start[b]; i < start[b + 1]; ++i) {
      const LevelPiece& piece = pieces[order[i]];
      const VertexNormal* corners[3];
      for (int k = 0; k < 3; ++k) {
        if (piece.primitive == CUT_PIECE) {
          corners[k] = &cutPieces[piece.triangle].corners[k];
        } else {
          const ScenePrimitive& source = primitives[piece.primitive];
          // Widened before the multiplication, which could otherwise overflow 32 bits.
          corners[k] = &source.vertices[source.indices[size_t(piece.triangle) * 3 + k]];
        }
      }
      for (const VertexNormal* cornerAt : corners) {
        const VertexNormal& corner = *cornerAt;
        // Looks from the hashed slot onwards, wrapping at the end, until it finds the same corner
        // or an empty slot. Corners are shared only if all their bytes match, so two at one
        // position with different normals stay separate vertices.
        size_t slot = HashVertex(corner) & (size - 1);
        while (table[slot] != 0 && std::memcmp(&block.vertices[table[slot] - 1], &corner, sizeof corner) != 0)
          slot = (slot + 1) & (size - 1);
        if (table[slot] == 0) {
          if (block.vertices.size() >= BLOCK_LIMIT) {
            *error = describe() + " holds more than 65,535 vertices, the most a cell takes for each texture";
            return false;
          }
          block.vertices.push_back(corner);
          // The size after the push is the new vertex's number plus one, which keeps 0 free to
          // mean an empty slot.
          table[slot] = uint32_t(block.vertices.size());
        }
        block.indices.push_back(uint16_t(table[slot] - 1));
      }
    }
  }
  return true;
}

}  // namespace

// Keeps the slash, so a file name can be appended directly: "out/level" gives "out/", and a bare
// name gives an empty string.
std::string GetFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DescribePicture(const tinygltf::Model& model, int image) {
  if (image < 0 || size_t(image) >= model.images.size()) return "picture " + std::to_string(image);
  const tinygltf::Image& picture = model.images[image];
  if (!picture.name.empty()) return "'" + picture.name + "'";
  // A "data:" address holds the picture's own contents, far too long for a message, so such a
  // picture goes by its number.
  if (!picture.uri.empty() && picture.uri.compare(0, 5, "data:") != 0) return "'" + picture.uri + "'";
  return "picture " + std::to_string(image);
}

// Succeeds with -1 in image when there is no material or it has no base color picture, which makes
// an untextured layer. An image number of 0 or more has been checked against the model, so
// ConvertGltfLevel indexes model.images with it directly.
bool FindMaterialPicture(const tinygltf::Model& model, int material, int* image, std::string* error) {
  *image = -1;
  if (material < 0) return true;
  if (size_t(material) >= model.materials.size()) {
    *error = "a mesh names material " + std::to_string(material) + ", which the file does not have";
    return false;
  }
  const tinygltf::Material& m = model.materials[material];
  std::string where = DescribeGltfObject("material", material, m.name);
  int texture = m.pbrMetallicRoughness.baseColorTexture.index;
  if (texture < 0) return true;
  if (size_t(texture) >= model.textures.size()) {
    *error = where + " names a texture that the file does not have";
    return false;
  }
  int source = model.textures[texture].source;
  if (source < 0 || size_t(source) >= model.images.size()) {
    *error = where + " shows a picture that is neither PNG nor JPEG (the game's textures are PNG)";
    return false;
  }
  std::vector<uint8_t> bytes;
  const std::string name = DescribePicture(model, source);
  if (!GetGltfPictureBytes(model, source, &bytes)) {
    *error = "the picture " + name + " of " + where + " could not be read (is its file missing, or its data damaged?)";
    return false;
  }
  if (!IsPng(bytes) && !IsJpeg(bytes)) {
    *error = "the picture " + name + " of " + where + " is neither PNG nor JPEG: save it as PNG";
    return false;
  }
  int width, height, channels;
  // The picture library takes the length as an int, hence the size test before the cast. This call
  // reads the picture's header without decoding its pixels.
  if (bytes.size() > 0x7FFFFFFF ||
      !stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels)) {
    *error = "the picture " + name + " of " + where + " is damaged: it cannot be read";
    return false;
  }
  *image = source;
  return true;
}

// PNG bytes are written unchanged, which loses nothing and saves time; a JPEG is decoded and
// encoded anew.
bool WritePictureAsPng(const std::vector<uint8_t>& bytes, bool isPng, const std::string& path, std::string* error) {
  if (isPng) {
    if (WriteBytesFile(bytes, path.c_str())) return true;
    *error = "cannot write " + path;
    return false;
  }
  int width, height, channels;
  // The final 0 keeps the channels the file has, so a row is width * channels bytes, the stride
  // handed to the writer below.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 0);
  if (!pixels) {
    *error = "cannot decode the JPEG picture for " + path;
    return false;
  }
  bool written = stbi_write_png(path.c_str(), width, height, channels, pixels, width * channels) != 0;
  stbi_image_free(pixels);
  if (!written) *error = "cannot write " + path;
  return written;
}

bool ConvertGltfLevel(const tinygltf::Model& model, const LevelImportOptions& options, LevelImport* out,
                      std::string* error) {
  *out = LevelImport();
  SceneOptions sceneOptions;
  sceneOptions.creaseDegrees = options.creaseDegrees;
  sceneOptions.triangleLimit = options.triangleLimit;
  std::vector<ScenePrimitive> primitives;
  if (!CollectScenePrimitives(model, sceneOptions, &primitives, &out->notes, error)) return false;
  // Counted before cutting; levelTriangles, set further down, counts the pieces afterwards.
  for (const ScenePrimitive& p : primitives) out->sceneTriangles += p.indices.size() / 3;
  if (out->sceneTriangles == 0) {
    *error = model.meshes.empty() ? "the file holds no meshes" : "the scene holds no triangles to make a level of";
    return false;
  }

  // One layer per picture and per untextured material, in order of first use.
  std::vector<LayerKey> keys;
  // The key of each primitive, as an index into keys. The way to a block's layer goes from
  // primitive to key, from key to texture number (keyNumber), and from key to layer (keyLayer).
  std::vector<int> primitiveKey(primitives.size());
  for (size_t p = 0; p < primitives.size(); ++p) {
    int image;
    if (!FindMaterialPicture(model, primitives[p].material, &image, error)) return false;
    // Materials that show the same picture share a key. Untextured ones have a key for each
    // material, with -1 for primitives that have none.
    LayerKey key = {image >= 0, image >= 0 ? image : primitives[p].material};
    auto found = std::find(keys.begin(), keys.end(), key);
    // Taken before push_back, which may invalidate the iterator. For a new key, found is the end,
    // whose distance is the very place the key is about to get.
    primitiveKey[p] = int(found - keys.begin());
    if (found == keys.end()) keys.push_back(key);
  }
  std::vector<int> keyNumber(keys.size(), -1);
  bool numberTaken[LEVEL_LAYER_LIMIT] = {};
  std::vector<std::string> pictureNames;
  // Wishes are granted to all pictures before any free number is handed out, so an unnamed picture
  // cannot take a number that a later one asks for. If two ask for the same, the first gets it.
  // Pictures "wall", "Lev03" and "floor" end with numbers 0, 2 and 1.
  for (size_t k = 0; k < keys.size(); ++k) {
    if (!keys[k].textured) continue;
    const tinygltf::Image& picture = model.images[keys[k].index];
    pictureNames.push_back(DescribePicture(model, keys[k].index));
    int wanted = FindWantedNumber(picture.name);
    if (wanted < 0) wanted = FindWantedNumber(picture.uri);
    if (wanted >= 0 && !numberTaken[wanted]) keyNumber[k] = wanted, numberTaken[wanted] = true;
  }
  // Must come before the search for free numbers: with at most six pictures, one without a number
  // is sure to find a free one among 0 to 5.
  if (pictureNames.size() > size_t(TEXTURED_LIMIT)) {
    std::string list;
    for (const std::string& name : pictureNames) list += (list.empty() ? "" : ", ") + name;
    *error = "the level shows " + std::to_string(pictureNames.size()) + " pictures (" + list +
             "); the game draws a level with at most 6 (Lev01.png to Lev06.png)";
    return false;
  }
  int sharedUntextured = 0;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (keys[k].textured && keyNumber[k] < 0) {
      int free = 0;
      while (numberTaken[free]) ++free;
      keyNumber[k] = free;
      numberTaken[free] = true;
    } else if (!keys[k].textured) {
      int wanted = keys[k].index >= 0 ? FindWantedUntextured(model.materials[keys[k].index].name) : -1;
      if (wanted < 0 || numberTaken[wanted]) {
        // Takes the first free number from 6 on and stops at the last one even if it is taken, so
        // later materials share it. Five materials without a wish get 6, 7, 8, 9 and 9, and one is
        // counted as shared.
        wanted = FIRST_UNTEXTURED;
        while (wanted < LEVEL_LAYER_LIMIT - 1 && numberTaken[wanted]) ++wanted;
      }
      if (numberTaken[wanted]) ++sharedUntextured;
      keyNumber[k] = wanted;
      numberTaken[wanted] = true;
    }
  }
  if (sharedUntextured)
    out->notes.push_back("more than four untextured materials: the rest share texture number 9 (they all draw alike)");
  std::vector<int> layerNumbers;  // texture number of each layer, ascending
  for (int n = 0; n < LEVEL_LAYER_LIMIT; ++n)
    if (numberTaken[n]) layerNumbers.push_back(n);
  // Texture numbers may have gaps, layers do not: numbers 0, 2 and 6 become layers 0, 1 and 2.
  // Keys that share a number share its layer too.
  std::vector<uint8_t> keyLayer(keys.size());
  for (size_t k = 0; k < keys.size(); ++k)
    keyLayer[k] = uint8_t(std::find(layerNumbers.begin(), layerNumbers.end(), keyNumber[k]) - layerNumbers.begin());

  // The grid: its origin from the bounds or the options, its size from the bounds.
  float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
  // Goes through the indices, so vertices that no triangle uses do not stretch the grid.
  for (const ScenePrimitive& p : primitives) {
    for (uint32_t index : p.indices) {
      const float* position = &p.vertices[index].x;
      for (int a = 0; a < 3; ++a) low[a] = std::fmin(low[a], position[a]), high[a] = std::fmax(high[a], position[a]);
    }
  }
  LevelSource& level = out->level;
  float origin[2];
  int cells[2];
  for (int a = 0; a < 2; ++a) {
    // Axis 0 is x and axis 2 is z, as places in the position.
    int axis = a * 2;
    if (options.hasOrigin) {
      origin[a] = a == 0 ? options.originX : options.originZ;
      // The same tolerance as in the cutting code, here and below. The two must stay equal, or the
      // grid and the cut would disagree about points close to a border.
      float tolerance = 1e-4f + std::fabs(origin[a]) * 5e-7f;
      if (low[axis] < origin[a] - tolerance) {
        *error = std::string("the level reaches ") + (a == 0 ? "x" : "y") + " = " + FormatNumber(low[axis]) +
                 " (Blender's axes), before the grid origin given with --origin";
        return false;
      }
    } else {
      // Rounds down to a multiple of the cell size, also below zero: with cells of 50, a low bound
      // of 120 gives 100 and -30 gives -50.
      origin[a] = float(std::floor(double(low[axis]) / LEVEL_CELL_SIZE) * LEVEL_CELL_SIZE);
      float next = GetCellBorder(origin[a], 1);
      // A bound just short of the next border counts as lying on it. At 49.99999 the origin moves
      // from 0 to 50, which avoids a first row or column that nothing reaches into.
      if (low[axis] >= next - (1e-4f + std::fabs(next) * 5e-7f)) origin[a] = next;
    }
    // The last cell is the one the far bound reaches into, beyond the tolerance.
    double last = std::fmin(std::floor((double(high[axis]) - origin[a]) / LEVEL_CELL_SIZE), 70000.0);
    // The cap of 70000 above keeps the conversion to int in range and is still large enough to be
    // refused by the limit below.
    float border = GetCellBorder(origin[a], int(last));
    // With origin 0 and a far bound of 100, last starts as 2, but the level only touches that
    // border, so it drops to 1 and the axis gets two cells. A level always keeps at least one.
    if (last > 0 && high[axis] <= border + (1e-4f + std::fabs(border) * 5e-7f)) --last;
    cells[a] = last < 0 ? 1 : int(last) + 1;
  }
  // Each count must fit the 16 bits it is stored in, and the product is taken in size_t so that it
  // cannot overflow an int.
  if (cells[0] > 65535 || cells[1] > 65535 || size_t(cells[0]) * size_t(cells[1]) > LEVEL_CELL_LIMIT) {
    *error = "the level spans " + FormatNumber(high[0] - origin[0]) + " x " + FormatNumber(high[2] - origin[1]) +
             " units; the game's grid holds at most 65,536 cells of 50 x 50 units (12,800 x 12,800)";
    return false;
  }
  level.columns = uint16_t(cells[0]);
  level.rows = uint16_t(cells[1]);
  level.originX = origin[0];
  level.originZ = origin[1];
  level.layerCount = uint8_t(layerNumbers.size());
  for (size_t l = 0; l < layerNumbers.size() && l < LEVEL_LAYER_LIMIT; ++l)
    level.layerTexture[l] = uint8_t(layerNumbers[l]);

  // Cut every triangle at the borders, skipping those without area.
  LevelGrid grid = {level.originX, level.originZ, level.columns, level.rows};
  std::vector<LevelPiece> pieces;
  std::vector<CutPiece> cutPieces, scratch;
  // Room for a quarter more pieces than triangles; this is a guess to save reallocations, not a
  // limit.
  pieces.reserve(out->sceneTriangles + out->sceneTriangles / 4);
  size_t flat = 0, cut = 0;
  for (size_t p = 0; p < primitives.size(); ++p) {
    const ScenePrimitive& primitive = primitives[p];
    int layer = keyLayer[primitiveKey[p]];
    for (size_t t = 0; t + 2 < primitive.indices.size(); t += 3) {
      VertexNormal corners[3] = {primitive.vertices[primitive.indices[t]], primitive.vertices[primitive.indices[t + 1]],
                                 primitive.vertices[primitive.indices[t + 2]]};
      // The cross product of two edges is zero when the corners coincide or lie on one line. Such
      // a triangle has no face normal, which FindTriangleCell relies on for triangles lying on a
      // border.
      double ux = double(corners[1].x) - corners[0].x, uy = double(corners[1].y) - corners[0].y,
             uz = double(corners[1].z) - corners[0].z;
      double vx = double(corners[2].x) - corners[0].x, vy = double(corners[2].y) - corners[0].y,
             vz = double(corners[2].z) - corners[0].z;
      double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
      if (cx * cx + cy * cy + cz * cz == 0.0) {
        ++flat;
        continue;
      }
      int row, column;
      if (FindTriangleCell(grid, corners, &row, &column)) {
        // Keeps the triangle's number, not its first index; BuildBlocks multiplies by three again.
        pieces.push_back({uint32_t(GetLevelBlockIndex(&level, row, column, layer)), uint32_t(p), uint32_t(t / 3)});
      } else {
        // CutLevelTriangle appends, so the pieces of the previous triangle must go first.
        scratch.clear();
        CutLevelTriangle(grid, corners, &scratch);
        for (const CutPiece& piece : scratch) {
          // The size before the push below is the place this piece will take, so the two pushes
          // must stay in this order.
          pieces.push_back({uint32_t(GetLevelBlockIndex(&level, piece.row, piece.column, layer)), CUT_PIECE,
                            uint32_t(cutPieces.size())});
          cutPieces.push_back(piece);
        }
        ++cut;
      }
      // Tested after each triangle, so an oversized level stops early instead of filling memory
      // first. A limit of 0 means none.
      if (options.triangleLimit && pieces.size() > options.triangleLimit) {
        *error = "cut at the cell borders, the level would hold more than " + FormatCount(options.triangleLimit) +
                 " triangles";
        return false;
      }
    }
  }
  out->levelTriangles = pieces.size();
  if (flat) out->notes.push_back(FormatCount(flat) + " triangles without area were left out");
  if (cut) out->notes.push_back(FormatCount(cut) + " triangles crossed cell borders and were cut there");

  // The pictures have to be in place before BuildBlocks runs, since it names them in its error
  // messages.
  for (size_t k = 0; k < keys.size(); ++k) {
    if (!keys[k].textured) continue;
    std::vector<uint8_t> bytes;
    GetGltfPictureBytes(model, keys[k].index, &bytes);
    out->pictures.push_back({keyNumber[k], DescribePicture(model, keys[k].index), bytes, IsPng(bytes)});
  }
  std::sort(out->pictures.begin(), out->pictures.end(),
            [](const LevelPicture& a, const LevelPicture& b) { return a.number < b.number; });
  return BuildBlocks(pieces, cutPieces, primitives, level.layerCount, layerNumbers, out->pictures, &level, error);
}

bool WriteLevelImport(const LevelImport& level, const std::string& path, std::string* error) {
  // The whole file is sized first: a large level is tens of megabytes.
  size_t size = 14 + level.level.layerCount;
  // Empty blocks count too, with 4 bytes each. A block of one triangle with three separate
  // vertices takes 4 + 96 + 6 = 106 bytes.
  for (const LevelMeshSource& block : level.level.blocks)
    size += 4 + 32 * block.vertices.size() + 2 * block.indices.size();
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  WriteLevelModel(&bytes, &level.level);
  if (!WriteBytesFile(bytes, path.c_str())) {
    *error = "cannot write " + path;
    return false;
  }
  // The pictures go beside the level file, after it. If one fails, the level and the pictures
  // before it are already on disk.
  for (const LevelPicture& picture : level.pictures) {
    // File names count from 1: texture number 2 becomes Lev03.png. The fixed "0" suffices because
    // pictures have numbers 0 to 5.
    std::string name = GetFolderOf(path) + "Lev0" + std::to_string(picture.number + 1) + ".png";
    if (!WritePictureAsPng(picture.bytes, picture.isPng, name, error)) return false;
  }
  return true;
}
