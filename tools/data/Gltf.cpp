/*
 * Loads and saves glTF through tinygltf and gives the rest of the tool checked access to what was
 * loaded. Files and memory share one loading path, which keeps pictures as undecoded bytes and
 * opens side files only when loading from disk. Accessor reads go through one bounds check before
 * their values are converted to floats or indices. Matrices are held column by column, as glTF
 * stores them. The building functions append to the model's first buffer and return the index of
 * what they added.
 */
#include "Gltf.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Keeps a picture as the bytes of its file: the importer checks the format of
// the pictures it uses and copies or converts them itself, so a picture that
// nothing uses never stops an import. tinygltf hands over a picture held in
// a buffer view without checking that the view lies inside its buffer, so
// those bytes are not touched here: CopyBufferPictures takes them, checked.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
  // A picture in a buffer view is left empty here, and that emptiness is what later sends
  // GetGltfPictureBytes to the view.
  if (image->bufferView < 0) image->image.assign(bytes, bytes + (size > 0 ? size : 0));
  // Tells tinygltf that the bytes are still the encoded file and not pixels; the sizes below are
  // therefore unknown and set to -1.
  image->as_is = true;
  image->width = image->height = image->component = image->bits = -1;
  return true;
}

// The file callbacks used for glTF read from memory: nothing outside it is opened.
bool RefuseFileExists(const std::string&, void*) { return false; }
std::string KeepFilePath(const std::string& path, void*) { return path; }
// Appends to the error text, which may already hold earlier lines, and accepts a null error
// pointer.
bool RefuseReadFile(std::vector<unsigned char>*, std::string* error, const std::string& path, void*) {
  if (error) *error += "files beside glTF read from memory are not opened: " + path + "\n";
  return false;
}
bool RefuseWriteFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// tinygltf reports several lines; the modder gets the first one.
std::string FirstLine(const std::string& text) {
  // Leading blank lines are skipped and closing dots and spaces removed, so that the text fits
  // inside a longer message: "\nBad chunk.\nMore" becomes "Bad chunk".
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  size_t end = text.find_first_of("\r\n", start);
  std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

// The bytes of pictures held in buffer views, where the view lies inside its
// buffer; a picture outside its data stays empty, as an unreadable file does.
void CopyBufferPictures(tinygltf::Model* model) {
  for (size_t i = 0; i < model->images.size(); ++i) {
    std::vector<uint8_t> bytes;
    // The bytes go through a separate vector because GetGltfPictureBytes reads the same image that
    // is then filled.
    if (model->images[i].bufferView >= 0 && GetGltfPictureBytes(*model, int(i), &bytes)) model->images[i].image = bytes;
  }
}

bool IsBinaryGltf(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "glTF", 4) == 0; }

// A glTF text file starts with a JSON object, perhaps after a byte-order mark.
bool LooksLikeGltfText(const uint8_t* data, size_t size) {
  size_t i = 0;
  // Steps over the three bytes of a UTF-8 byte-order mark.
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) i = 3;
  while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
  return i < size && data[i] == '{';
}

// Checks the kind and size of the data, sets up tinygltf, loads, and then completes the pictures
// and checks the buffers. The model may be partly filled when this returns false, so callers
// should use it only on success.
bool LoadGltfBytes(const uint8_t* data, size_t size, const std::string& baseDir, bool openFiles, tinygltf::Model* model,
                   std::string* error) {
  if (!IsBinaryGltf(data, size) && !LooksLikeGltfText(data, size)) {
    *error = "not a glTF file (neither a .glb nor .gltf text)";
    return false;
  }
  // tinygltf takes the length as an unsigned int. Without this test the casts below would cut 4
  // GiB + 10 bytes down to 10.
  if (size > 0xFFFFFFFFu) {
    *error = "the file is larger than 4 GiB, more than glTF can hold";
    return false;
  }
  tinygltf::TinyGLTF loader;
  // Has to be set before loading, because tinygltf calls it for the pictures while it parses.
  loader.SetImageLoader(KeepImageBytes, nullptr);
  // With these callbacks, a .gltf in memory that names a side file gets a refusal instead of
  // reaching the disk.
  if (!openFiles) {
    tinygltf::FsCallbacks callbacks = {RefuseFileExists, KeepFilePath, RefuseReadFile, RefuseWriteFile, nullptr};
    loader.SetFsCallbacks(callbacks);
  }
  std::string loadError, warning;
  bool loaded;
  if (IsBinaryGltf(data, size)) {
    loaded = loader.LoadBinaryFromMemory(model, &loadError, &warning, data, static_cast<unsigned>(size), baseDir);
  } else {
    loaded = loader.LoadASCIIFromString(model, &loadError, &warning, reinterpret_cast<const char*>(data),
                                        static_cast<unsigned>(size), baseDir);
  }
  if (!loaded) {
    std::string reason = FirstLine(loadError);
    *error = "not a readable glTF 2.0 file" + (reason.empty() ? std::string() : ": " + reason);
    return false;
  }
  // Runs after the load, when the buffers and their views are complete and can be checked against
  // each other.
  CopyBufferPictures(model);
  // A buffer whose file is missing loads empty; say which one.
  for (size_t b = 0; b < model->buffers.size(); ++b) {
    if (model->buffers[b].data.empty() && !model->buffers[b].uri.empty()) {
      *error = "its data file " + model->buffers[b].uri + " could not be read";
      return false;
    }
  }
  return true;
}

// Leaves size untouched for a type it does not know, such as double, so the result must be tested
// or size set beforehand.
bool ComponentSize(int componentType, size_t* size) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: *size = 1; return true;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: *size = 2; return true;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: *size = 4; return true;
    default: return false;
  }
}

// An unknown type gives 0, which does not match the positive number of components a reader asks
// for, so FindAccessorSpan refuses it.
int ComponentsOfType(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4:
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
  }
}

// Where an accessor's elements lie: checked against its buffer view and the
// view against its buffer, so every read below stays inside the buffer.
struct AccessorSpan {
  // Points into the model's own buffer, so it is valid only while that buffer is unchanged; null
  // when count is 0.
  const uint8_t* data;  // first element
  size_t count;
  // Bytes from the start of one element to the start of the next; larger than an element when
  // attributes are interleaved.
  size_t stride;
  size_t componentSize;
  int componentType;
  // Whether whole numbers stand for fractions, 0 to 1 if unsigned and -1 to 1 if signed.
  bool normalized;
};

// Turns an accessor index into a checked span. The caller says how many components it expects per
// element, and any other shape is refused, so a VEC2 cannot be read as positions.
bool FindAccessorSpan(const tinygltf::Model& model, int index, int components, AccessorSpan* span, std::string* error) {
  std::string name = "accessor " + std::to_string(index);
  if (index < 0 || size_t(index) >= model.accessors.size()) {
    *error = "an attribute names " + name + ", which the file does not have";
    return false;
  }
  const tinygltf::Accessor& accessor = model.accessors[index];
  // Sparse replacements lie outside the plain array; reading only that array would give wrong
  // values without a word.
  if (accessor.sparse.isSparse) {
    *error = name + " is sparse, which kelto-data does not read: export without sparse data";
    return false;
  }
  if (ComponentsOfType(accessor.type) != components || !ComponentSize(accessor.componentType, &span->componentSize)) {
    *error = name + " holds the wrong kind of values for its use";
    return false;
  }
  span->count = accessor.count;
  span->componentType = accessor.componentType;
  span->normalized = accessor.normalized;
  // An empty accessor is valid and needs no buffer view. Its data is null, so readers must look at
  // count before touching it.
  if (accessor.count == 0) {
    span->data = nullptr;
    span->stride = 0;
    return true;
  }
  if (accessor.bufferView < 0 || size_t(accessor.bufferView) >= model.bufferViews.size()) {
    *error = name + " has no data";
    return false;
  }
  const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
  if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) {
    *error = name + " names a buffer the file does not have";
    return false;
  }
  const std::vector<unsigned char>& buffer = model.buffers[view.buffer].data;
  size_t element = span->componentSize * size_t(components);
  // A stride of zero in the view means the elements are packed without gaps.
  span->stride = view.byteStride != 0 ? view.byteStride : element;
  // Each step is checked for overflow: the sizes come from the file.
  bool fits = view.byteOffset <= buffer.size() && view.byteLength <= buffer.size() - view.byteOffset &&
              span->stride >= element && accessor.byteOffset <= view.byteLength &&
              element <= view.byteLength - accessor.byteOffset &&
              (accessor.count - 1) <= (view.byteLength - accessor.byteOffset - element) / span->stride;
  // The last element has to end inside the view. With 100 bytes, an offset of 4, elements of 12
  // and a stride of 16, (100 - 4 - 12) / 16 = 5, so at most 6 elements fit: the last starts at 84
  // and ends at 96.
  if (!fits) {
    *error = name + " reaches past the end of its data";
    return false;
  }
  span->data = buffer.data() + view.byteOffset + accessor.byteOffset;
  return true;
}

// Returns a double because it holds each 32-bit whole number exactly, which ReadAccessorIndices
// relies on. Values are copied with memcpy since file data need not be aligned for its type.
double ReadComponent(const uint8_t* p, int componentType, bool normalized) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      int8_t v = static_cast<int8_t>(p[0]);
      // Signed types have one more negative value than positive: -128 / 127 is about -1.008 and is
      // raised to -1.
      return normalized ? std::fmax(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0 : p[0];
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? std::fmax(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_INT: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    // Handles unsigned int, the one type ComponentSize accepts that has no case above.
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return normalized ? v / 4294967295.0 : v;
    }
  }
}

}  // namespace

bool LoadGltfFile(const std::string& path, tinygltf::Model* model, std::string* error) {
  // Opened at the end so that tellg gives the size; the seek below returns to the start before
  // reading.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::streamoff size = file.tellg();
  std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
  file.seekg(0);
  if (size < 0 || !file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    *error = "cannot read " + path;
    return false;
  }
  size_t slash = path.find_last_of('/');
  // Side files are looked up from here: "art/a.gltf" gives "art/", and a bare name gives the
  // current folder.
  std::string baseDir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (!LoadGltfBytes(bytes.data(), bytes.size(), baseDir, true, model, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

// Passes no base folder and turns file access off, so the data has to carry its own buffers and
// pictures.
bool LoadGltfMemory(const uint8_t* data, size_t size, tinygltf::Model* model, std::string* error) {
  return LoadGltfBytes(data, size, "", false, model, error);
}

// The ending of the path chooses the form: ".gltf" in any case gives indented text, anything else
// the binary form.
bool SaveGltfFile(const tinygltf::Model& model, const std::string& path, std::string* error) {
  bool text = path.size() >= 5 && strcasecmp(path.c_str() + path.size() - 5, ".gltf") == 0;
  // A text file carries its buffer inside as a data URI, so it stays one file.
  std::ostringstream stream;
  tinygltf::TinyGLTF writer;
  // The whole file is encoded in memory before the output is opened, so a failed encoding leaves
  // an existing file as it was.
  if (!writer.WriteGltfSceneToStream(&model, stream, text, !text)) {
    *error = "cannot encode " + path;
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  std::string bytes = stream.str();
  // The flush brings out write errors, such as a full disk, that would otherwise stay hidden in
  // the stream's buffer.
  if (!file || !file.write(bytes.data(), std::streamsize(bytes.size())) || !file.flush()) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Gives count * components floats, element after element, whatever the stored type and stride. On
// failure the contents of out must not be used, since the last check runs after it is filled.
bool ReadAccessorFloats(const tinygltf::Model& model, int accessor, int components, std::vector<float>* out,
                        std::string* error) {
  AccessorSpan span;
  if (!FindAccessorSpan(model, accessor, components, &span, error)) return false;
  out->resize(span.count * components);
  float* to = out->data();
  // Packed floats already have the wanted layout and are copied in one go; everything else is
  // converted value by value.
  if (span.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && span.stride == 4 * size_t(components)) {
    if (span.count) std::memcpy(to, span.data, span.count * components * 4);
  } else {
    for (size_t i = 0; i < span.count; ++i) {
      const uint8_t* element = span.data + i * span.stride;
      for (int c = 0; c < components; ++c) {
        *to++ =
            static_cast<float>(ReadComponent(element + c * span.componentSize, span.componentType, span.normalized));
      }
    }
  }
  // Checks the results of both branches, so callers need not expect NaN or infinity.
  for (float f : *out) {
    if (!std::isfinite(f)) {
      *error = "accessor " + std::to_string(accessor) + " holds a value that is not a number";
      return false;
    }
  }
  return true;
}

// Accepts only unsigned types, because a negative or fractional value cannot be an index. The
// values are not compared with any vertex count here; that is left to the caller.
bool ReadAccessorIndices(const tinygltf::Model& model, int accessor, int components, std::vector<uint32_t>* out,
                         std::string* error) {
  AccessorSpan span;
  if (!FindAccessorSpan(model, accessor, components, &span, error)) return false;
  if (span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    *error = "accessor " + std::to_string(accessor) + " should hold unsigned whole numbers";
    return false;
  }
  out->resize(span.count * components);
  uint32_t* to = out->data();
  for (size_t i = 0; i < span.count; ++i) {
    // The normalized flag is passed on as false below, as scaling to 0 to 1 would destroy the
    // indices.
    const uint8_t* element = span.data + i * span.stride;
    for (int c = 0; c < components; ++c) {
      *to++ = static_cast<uint32_t>(ReadComponent(element + c * span.componentSize, span.componentType, false));
    }
  }
  return true;
}

// Prefers bytes already held by the image and turns to the buffer view only when there are none. A
// false result covers a bad index, a view outside its buffer and an empty picture alike.
bool GetGltfPictureBytes(const tinygltf::Model& model, int image, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (image < 0 || size_t(image) >= model.images.size()) return false;
  const tinygltf::Image& picture = model.images[image];
  if (!picture.image.empty() || picture.bufferView < 0) {
    bytes->assign(picture.image.begin(), picture.image.end());
    return !bytes->empty();
  }
  if (size_t(picture.bufferView) >= model.bufferViews.size()) return false;
  const tinygltf::BufferView& view = model.bufferViews[picture.bufferView];
  if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return false;
  const std::vector<unsigned char>& buffer = model.buffers[view.buffer].data;
  // Subtracting after the first test avoids the overflow that adding offset and length could
  // cause.
  if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) return false;
  bytes->assign(buffer.begin() + view.byteOffset, buffer.begin() + view.byteOffset + view.byteLength);
  return !bytes->empty();
}

// Gives the count the file states, without checking that the data is there; -1 means no such
// accessor. A count of 3000000000 is returned as 2147483647 so that it fits an int.
int GetAccessorCount(const tinygltf::Model& model, int accessor) {
  if (accessor < 0 || size_t(accessor) >= model.accessors.size()) return -1;
  size_t count = model.accessors[accessor].count;
  return count > 0x7FFFFFFF ? 0x7FFFFFFF : int(count);
}

// The element at a row and column is m[column * 4 + row], so the diagonal lies at 0, 5, 10 and 15
// and the translation at 12 to 14.
GltfMatrix IdentityGltfMatrix() {
  GltfMatrix m = {};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0;
  return m;
}

// The product applies b first and then a, so a parent's matrix goes on the left of its child's. It
// is built in a separate result, which leaves both inputs unchanged.
GltfMatrix MultiplyGltfMatrix(const GltfMatrix& a, const GltfMatrix& b) {
  GltfMatrix r;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
      r.m[column * 4 + row] = sum;
    }
  }
  return r;
}

// Scales first, then rotates, then moves. The quaternion is in x, y, z, w order: (0, 0, 1, 1) is
// normalized to z = w = 0.707, which makes m[0] 0 and m[1] 1, a quarter turn taking x to y.
GltfMatrix ComposeGltfMatrix(const double t[3], const double q[4], const double s[3]) {
  double x = q[0], y = q[1], z = q[2], w = q[3];
  double length = std::sqrt(x * x + y * y + z * z + w * w);
  // A zero, infinite or NaN length cannot be divided out, so the rotation falls back to none.
  if (length > 0.0 && std::isfinite(length)) {
    x /= length, y /= length, z /= length, w /= length;
  } else {
    x = y = z = 0.0, w = 1.0;
  }
  GltfMatrix m = IdentityGltfMatrix();
  // Each column is multiplied by its own scale factor, which is what puts the scaling before the
  // rotation.
  m.m[0] = (1 - 2 * (y * y + z * z)) * s[0];
  m.m[1] = (2 * (x * y + z * w)) * s[0];
  m.m[2] = (2 * (x * z - y * w)) * s[0];
  m.m[4] = (2 * (x * y - z * w)) * s[1];
  m.m[5] = (1 - 2 * (x * x + z * z)) * s[1];
  m.m[6] = (2 * (y * z + x * w)) * s[1];
  m.m[8] = (2 * (x * z + y * w)) * s[2];
  m.m[9] = (2 * (y * z - x * w)) * s[2];
  m.m[10] = (1 - 2 * (x * x + y * y)) * s[2];
  m.m[12] = t[0];
  m.m[13] = t[1];
  m.m[14] = t[2];
  return m;
}

GltfMatrix GetNodeMatrix(const tinygltf::Node& node) {
  // A full matrix takes precedence over separate translation, rotation and scale. A non-finite
  // entry is replaced by the identity's: 1 where i is a multiple of 5, else 0.
  if (node.matrix.size() == 16) {
    GltfMatrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = std::isfinite(node.matrix[i]) ? node.matrix[i] : (i % 5 == 0 ? 1.0 : 0.0);
    return m;
  }
  // These defaults stand for parts the node does not give. Bad rotation values are passed on as
  // they are, because ComposeGltfMatrix deals with them.
  double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
  if (node.translation.size() == 3)
    for (int i = 0; i < 3; ++i) t[i] = std::isfinite(node.translation[i]) ? node.translation[i] : 0.0;
  if (node.rotation.size() == 4)
    for (int i = 0; i < 4; ++i) q[i] = node.rotation[i];
  if (node.scale.size() == 3)
    for (int i = 0; i < 3; ++i) s[i] = std::isfinite(node.scale[i]) ? node.scale[i] : 1.0;
  return ComposeGltfMatrix(t, q, s);
}

// Reduces the left half to the identity while the right half, which starts as the identity,
// becomes the inverse. The output is written only on success and after the input has been copied,
// so both may be the same matrix.
bool InvertGltfMatrix(const GltfMatrix& in, GltfMatrix* out) {
  // Gauss-Jordan elimination with partial pivoting on a row-major copy.
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = in.m[c * 4 + r];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int c = 0; c < 4; ++c) {
    // Taking the largest entry left in the column avoids dividing by zero or a tiny number when a
    // better row exists.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // Written as a negated comparison so that NaN fails as well as a column with no usable pivot.
    if (!(std::fabs(a[pivot][c]) > 1e-300)) return false;
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    double scale = 1.0 / a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] *= scale;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Saved first, because the loop overwrites a[r][c] itself, and the remaining columns still
      // need the old value.
      double factor = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= factor * a[c][k];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[c * 4 + r] = a[r][c + 4];
  return true;
}

void TransformGltfPoint(const GltfMatrix& m, const float in[3], float out[3]) {
  // The input is copied before any output is written, so in and out may be the same array. The
  // point is moved as well as turned; the matrix's bottom row is not used.
  double x = in[0], y = in[1], z = in[2];
  for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(m.m[r] * x + m.m[4 + r] * y + m.m[8 + r] * z + m.m[12 + r]);
}

// Fills in each node's parent, -1 for a root, and refuses graphs that are not trees. Only after it
// returns true can a walk up the parents be sure to end.
bool FindNodeParents(const tinygltf::Model& model, std::vector<int>* parents, std::string* error) {
  const int count = int(model.nodes.size());
  parents->assign(count, -1);
  for (int n = 0; n < count; ++n) {
    for (int child : model.nodes[n].children) {
      if (child < 0 || child >= count) {
        *error = DescribeGltfObject("node", n, model.nodes[n].name) + " has a child that does not exist";
        return false;
      }
      // Also catches a node listed twice among the same node's children, and one that names
      // itself.
      if ((*parents)[child] != -1 || child == n) {
        *error = DescribeGltfObject("node", child, model.nodes[child].name) + " has two parents";
        return false;
      }
      (*parents)[child] = n;
    }
  }
  // Each node has one parent at most, so a walk up longer than the node count is a loop.
  for (int n = 0; n < count; ++n) {
    // With 3 nodes a proper chain has at most 2 steps up, so a fourth step can only mean a loop.
    int steps = 0;
    for (int p = (*parents)[n]; p != -1; p = (*parents)[p]) {
      if (++steps > count) {
        *error = DescribeGltfObject("node", n, model.nodes[n].name) + " is its own ancestor";
        return false;
      }
    }
  }
  return true;
}

// Uses the default scene, or the first one if the default is unset or invalid. A scene that exists
// decides alone, even if it lists no nodes; indices outside the model are skipped.
std::vector<int> GetSceneRoots(const tinygltf::Model& model) {
  int scene = model.defaultScene;
  if (scene < 0 || size_t(scene) >= model.scenes.size()) scene = model.scenes.empty() ? -1 : 0;
  std::vector<int> roots;
  if (scene >= 0) {
    for (int n : model.scenes[scene].nodes)
      if (n >= 0 && size_t(n) < model.nodes.size()) roots.push_back(n);
    return roots;
  }
  // With no scene at all, the nodes that are nobody's child serve as roots.
  std::vector<char> isChild(model.nodes.size(), 0);
  for (const tinygltf::Node& node : model.nodes)
    for (int child : node.children)
      if (child >= 0 && size_t(child) < isChild.size()) isChild[child] = 1;
  for (size_t n = 0; n < model.nodes.size(); ++n)
    if (!isChild[n]) roots.push_back(int(n));
  return roots;
}

// Prefers the name, which a user can find in the modelling program, over the index: "node 'Arm'",
// else "node 4".
std::string DescribeGltfObject(const char* kind, int index, const std::string& name) {
  if (!name.empty()) return std::string(kind) + " '" + name + "'";
  return std::string(kind) + " " + std::to_string(index);
}

// Pads the buffer to a multiple of 4 first, so 10 bytes become 12 and the new view starts at 12,
// aligned for floats. The padding belongs to no view. The data must not point into this same
// buffer, which may move as it grows.
int AddGltfBufferView(tinygltf::Model* model, const void* data, size_t bytes, int target) {
  if (model->buffers.empty()) model->buffers.emplace_back();
  std::vector<unsigned char>& buffer = model->buffers[0].data;
  while (buffer.size() % 4 != 0) buffer.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer.size();
  view.byteLength = bytes;
  view.target = target;
  const unsigned char* from = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), from, from + bytes);
  model->bufferViews.push_back(view);
  return int(model->bufferViews.size() - 1);
}

// Takes tightly packed data of count elements and gives it a view of its own. The component type
// must be one ComponentSize knows, as the byte length is worked out from it: 10 VEC3 floats make
// 10 * 4 * 3 = 120 bytes.
int AddGltfAccessor(tinygltf::Model* model, const void* data, size_t count, int componentType, int type, int target) {
  size_t componentSize = 0;
  ComponentSize(componentType, &componentSize);
  tinygltf::Accessor accessor;
  accessor.bufferView = AddGltfBufferView(model, data, count * componentSize * ComponentsOfType(type), target);
  accessor.byteOffset = 0;
  accessor.componentType = componentType;
  accessor.count = count;
  accessor.type = type;
  model->accessors.push_back(accessor);
  return int(model->accessors.size() - 1);
}

// Expects x, y, z triples. The bounds are added because glTF requires them on position accessors.
int AddGltfPositions(tinygltf::Model* model, const std::vector<float>& xyz) {
  int index = AddGltfAccessor(model, xyz.data(), xyz.size() / 3, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                              TINYGLTF_TARGET_ARRAY_BUFFER);
  tinygltf::Accessor& accessor = model->accessors[index];
  accessor.minValues.assign(3, 0.0);
  accessor.maxValues.assign(3, 0.0);
  for (size_t i = 0; i < xyz.size(); ++i) {
    size_t c = i % 3;
    // The first point sets both bounds, so the zeros above survive only for an empty list. Points
    // (1, 2, 3) and (-4, 5, 0) give a minimum of (-4, 2, 0) and a maximum of (1, 5, 3).
    if (i < 3 || xyz[i] < accessor.minValues[c]) accessor.minValues[c] = xyz[i];
    if (i < 3 || xyz[i] > accessor.maxValues[c]) accessor.maxValues[c] = xyz[i];
  }
  return index;
}
