// A filled, single-sampled triangle gives a fragment only where the centre
// of a pixel lies inside it, only within the viewport (and the scissor box),
// and only when it faces the way the GL keeps. Far from the eye the level's
// triangles are slivers a fraction of a pixel high, many of which cover no
// pixel centre, and a good share of every model faces away. The GL still
// transforms and sets up each of them, and sorts those that do not face
// away into its tiles, before it finds that they give nothing; under a GL
// that renders on the CPU that costs more than the tests here.
//
// Nothing the GL would draw may be dropped, so every test keeps a triangle
// that comes within the GL's own error of reaching a pixel centre, or of
// facing the kept way:
// - The GL composes its matrices and transforms each vertex in single
//   precision. Each of its three products (view by world, projection by
//   that, the result by the vertex) is off by a few units in the last place
//   of the sum of the magnitudes it adds up, so a clip coordinate is off by
//   at most ROUNDING times |projection| (|modelview| + |view| |world|)
//   |vertex|, entry by entry. A vertex far from the world's origin makes
//   that large, however near the eye it lies. The arithmetic here, in
//   single precision too, adds less than half as much again.
// - The GL then snaps window positions to its sub-pixel grid.
// So a corner lands within `reach` of where it is projected here, on each
// axis, and every test grows the triangle by that much.
#include "platform/TriangleCull.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

bool DrawEveryTriangle = false;

// The GL's relative rounding over its three products: each is within about
// four units in the last place (2^-22) of the magnitudes it adds up, so
// 2^-19 leaves room for three times that, this code's own included.
static const double ROUNDING = 1.0 / (1 << 19);
// Past this many pixel centres under a triangle's box, the triangle is kept
// without testing them one by one: of the triangles worth dropping, most
// have a box of one to four centres.
enum { CENTRE_TEST_LIMIT = 4 };
// The sides of the clip volume: -w <= x <= w, -w <= y <= w, and w > 0,
// which no point behind the eye meets.
enum { BEYOND_RIGHT = 1, BEYOND_LEFT = 2, BEYOND_TOP = 4, BEYOND_BOTTOM = 8, BEHIND_EYE = 16 };

// Plain comparisons: std::fmin and its kind are calls that mind NaN, too
// slow for loops over every vertex and triangle of a frame.
static inline float Least(float a, float b) { return a < b ? a : b; }
static inline float Most(float a, float b) { return a > b ? a : b; }
static inline float Magnitude(float a) { return a < 0 ? -a : a; }

// out = a b, for 4 x 4 matrices stored column by column.
static void Multiply(const double* a, const double* b, double* out) {
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      double sum = 0;
      for (int k = 0; k < 4; k++) sum += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = sum;
    }
}

static void TakeAbsolute(const float* m, double* out) {
  for (int i = 0; i < 16; i++) out[i] = std::fabs((double)m[i]);
}

// Filled polygons, no smoothing, one sample a pixel: a fragment only where a
// pixel centre lies inside.
static bool IsPlainRasterising() {
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  if (modes[0] != GL_FILL || modes[1] != GL_FILL || glIsEnabled(GL_POLYGON_SMOOTH)) return false;
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  return sampleBuffers == 0 || !glIsEnabled(GL_MULTISAMPLE);
}

// The sign of window area the GL culls (front faces have positive area when
// they are counter-clockwise): +1, -1, 0 for none, 2 for all.
static int FindCulledFacing() {
  if (!glIsEnabled(GL_CULL_FACE)) return 0;
  GLint mode = GL_BACK, front = GL_CCW;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode);
  glGetIntegerv(GL_FRONT_FACE, &front);
  if (mode == GL_FRONT_AND_BACK) return 2;
  int frontSign = front == GL_CW ? -1 : 1;
  return mode == GL_FRONT ? frontSign : -frontSign;
}

// The rounding bound of the GL's clip x, y and w: per unit of a vertex's
// largest coordinate, and for every vertex.
static void FindRounding(const float* projection, const float* modelView, const float* viewMatrix,
                         const float* worldMatrix, CullView* view) {
  double p[16], mv[16], v[16], w[16], vw[16], bound[16];
  TakeAbsolute(projection, p);
  TakeAbsolute(modelView, mv);
  TakeAbsolute(viewMatrix, v);
  TakeAbsolute(worldMatrix, w);
  Multiply(v, w, vw);
  for (int i = 0; i < 16; i++) mv[i] += vw[i];
  Multiply(p, mv, bound);
  double perUnit = 0, base = 0;
  for (int r : {0, 1, 3}) {
    perUnit = std::fmax(perUnit, bound[r] + bound[4 + r] + bound[8 + r]);
    base = std::fmax(base, bound[12 + r]);
  }
  // Rounded up into floats, so that the bound stays one.
  view->roundingPerUnit = std::nextafter((float)(ROUNDING * perUnit), INFINITY);
  view->roundingBase = std::nextafter((float)(ROUNDING * base), INFINITY);
}

// The pixels the GL may write: the viewport, within the scissor box when that is on.
static bool FindPixelBox(CullView* view) {
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, box);
  if (box[2] <= 0 || box[3] <= 0) return false;
  view->halfWidth = 0.5f * (float)box[2];
  view->halfHeight = 0.5f * (float)box[3];
  view->centreX = (float)box[0] + view->halfWidth;
  view->centreY = (float)box[1] + view->halfHeight;
  view->left = box[0];
  view->bottom = box[1];
  view->right = box[0] + box[2];
  view->top = box[1] + box[3];
  if (!glIsEnabled(GL_SCISSOR_TEST)) return true;
  glGetIntegerv(GL_SCISSOR_BOX, box);
  view->left = std::max(view->left, box[0]);
  view->bottom = std::max(view->bottom, box[1]);
  view->right = std::min(view->right, box[0] + box[2]);
  view->top = std::min(view->top, box[1] + box[3]);
  return true;
}

bool ReadCullView(CullView* view, const float* viewMatrix, const float* worldMatrix) {
  if (DrawEveryTriangle || !IsPlainRasterising()) return false;
  float modelView[16], projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  double p[16], mv[16], clip[16];
  for (int i = 0; i < 16; i++) p[i] = projection[i], mv[i] = modelView[i];
  Multiply(p, mv, clip);
  for (int i = 0; i < 16; i++) view->clip[i] = (float)clip[i];
  FindRounding(projection, modelView, viewMatrix, worldMatrix, view);
  if (!FindPixelBox(view)) return false;
  GLint bits = 0;
  glGetIntegerv(GL_SUBPIXEL_BITS, &bits);
  view->snap = std::ldexp(1.0f, -std::min(std::max((int)bits, 0), 16));
  view->culledFacing = FindCulledFacing();
  return true;
}

// The first pixel from first to last at or after the centre-relative
// position v, and the last at or before it (first - 1 or last + 1 where
// there is none). v is clamped first, so that the conversion to int is
// defined; it rounds towards 0, which the comparison after it turns into
// the ceiling or the floor.
static inline int32_t FindPixelAfter(float v, int first, int last) {
  v = Least(Most(v, (float)first), (float)(last + 1));
  int32_t i = (int32_t)v;
  return i + ((float)i < v);
}
static inline int32_t FindPixelBefore(float v, int first, int last) {
  v = Least(Most(v, (float)(first - 1)), (float)last);
  int32_t i = (int32_t)v;
  return i - ((float)i > v);
}

// Written without branches, so that the compiler can work on several
// vertices at once.
void ProjectCullPoints(const CullView& view, const void* vertices, int stride, int count, CullPoint* out) {
  const float* m = view.clip;
  const float perUnit = view.roundingPerUnit, base = view.roundingBase;
  const float halfWidth = view.halfWidth, halfHeight = view.halfHeight;
  const float centreX = view.centreX, centreY = view.centreY, snap = view.snap;
  const int left = view.left, right = view.right - 1, bottom = view.bottom, top = view.top - 1;
  const char* at = (const char*)vertices;
  for (int i = 0; i < count; i++) {
    const float* position = (const float*)(at + (size_t)i * stride);
    float x = position[0], y = position[1], z = position[2];
    float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    // How far the GL's cx, cy and cw may each be from these.
    float off = perUnit * Most(Magnitude(x), Most(Magnitude(y), Magnitude(z))) + base;
    // Surely beyond a side: by more than the two coordinates' errors together.
    out[i].outside = (cx - cw > 2 * off ? BEYOND_RIGHT : 0) | (-cx - cw > 2 * off ? BEYOND_LEFT : 0) |
                     (cy - cw > 2 * off ? BEYOND_TOP : 0) | (-cy - cw > 2 * off ? BEYOND_BOTTOM : 0) |
                     (-cw > off ? BEHIND_EYE : 0);
    float inverse = 1.0f / cw;
    float nx = cx * inverse, ny = cy * inverse;
    float wx = centreX + halfWidth * nx, wy = centreY + halfHeight * ny;
    // (cx + e) / (cw + f) - cx / cw is within off (1 + |n|) / (cw - off),
    // and cw - off is at least 7/8 cw where cw is at least 8 off.
    float slack = off * inverse * (8.0f / 7.0f);
    float reach = Most(halfWidth * (1 + Magnitude(nx)), halfHeight * (1 + Magnitude(ny))) * slack;
    // The viewport transform rounds as well, here and in the GL.
    reach += (Magnitude(wx) + Magnitude(wy) + 1) * (1.0f / (1 << 20)) + snap;
    // A w within eight errors of 0 could project anywhere; so could one too
    // small to divide by, which gives NaN, and every comparison fails for NaN.
    bool projected = (cw > 8 * off) + (Magnitude(wx) < 1e30f) + (Magnitude(wy) < 1e30f) + (reach < 1e30f) == 4;
    wx = projected ? wx : 0;
    wy = projected ? wy : 0;
    reach = projected ? reach : INFINITY;
    out[i].x = wx;
    out[i].y = wy;
    out[i].reach = reach;
  }
  // Apart, so that the compiler can work on this loop too: pixel i's centre
  // is at i + 0.5.
  for (int i = 0; i < count; i++) {
    float wx = out[i].x, wy = out[i].y, reach = out[i].reach;
    out[i].firstColumn = FindPixelAfter(wx - reach - 0.5f, left, right);
    out[i].lastColumn = FindPixelBefore(wx + reach - 0.5f, left, right);
    out[i].firstRow = FindPixelAfter(wy - reach - 0.5f, bottom, top);
    out[i].lastRow = FindPixelBefore(wy + reach - 0.5f, bottom, top);
  }
}

// Whether a centre of the given pixels lies inside the triangle grown by
// reach on each axis. Moving each corner by up to that much (reach times
// the square root of 2 in all) keeps every point of the triangle within that
// distance of where it was, so a centre farther than that outside one edge
// stays outside the triangle the GL draws.
static bool CoversACentre(const CullPoint* corners[3], double reach, int i0, int i1, int j0, int j1) {
  const CullPoint &a = *corners[0], &b = *corners[1], &c = *corners[2];
  double area = ((double)b.x - a.x) * ((double)c.y - a.y) - ((double)b.y - a.y) * ((double)c.x - a.x);
  if (area == 0) return true;  // no side is inside
  double inward = area > 0 ? 1 : -1;
  double edgeX[3], edgeY[3], grow2[3];
  for (int k = 0; k < 3; k++) {
    const CullPoint* p = corners[k];
    const CullPoint* q = corners[(k + 1) % 3];
    edgeX[k] = (double)q->x - p->x;
    edgeY[k] = (double)q->y - p->y;
    // (reach sqrt 2 |edge|) squared
    grow2[k] = 2 * reach * reach * (edgeX[k] * edgeX[k] + edgeY[k] * edgeY[k]);
  }
  for (int j = j0; j <= j1; j++)
    for (int i = i0; i <= i1; i++) {
      double px = i + 0.5, py = j + 0.5;
      bool inside = true;
      for (int k = 0; k < 3 && inside; k++) {
        const CullPoint* p = corners[k];
        double side = inward * (edgeX[k] * (py - p->y) - edgeY[k] * (px - p->x));
        inside = side >= 0 || side * side <= grow2[k];
      }
      if (inside) return true;
    }
  return false;
}

static inline int32_t Least(int32_t a, int32_t b) { return a < b ? a : b; }
static inline int32_t Most(int32_t a, int32_t b) { return a > b ? a : b; }

// Written with few branches: whether a triangle is seen is as good as a
// coin toss, and a branch the processor guesses wrong costs more than the
// arithmetic.
bool IsTriangleSeen(const CullView& view, const CullPoint& a, const CullPoint& b, const CullPoint& c) {
  int outside = a.outside & b.outside & c.outside;
  float reach = Most(a.reach, Most(b.reach, c.reach));
  float abX = b.x - a.x, abY = b.y - a.y, acX = c.x - a.x, acY = c.y - a.y;
  float area = abX * acY - abY * acX;  // twice the signed window area
  // Moving every corner by up to reach on each axis changes area by at most
  // give (not a number, so culling nothing, where reach is infinite).
  float give = 2 * reach * (Magnitude(abX) + Magnitude(abY) + Magnitude(acX) + Magnitude(acY)) + 8 * reach * reach;
  bool culled = view.culledFacing == 2 || (float)view.culledFacing * area > give;
  // The pixel centres each corner may reach lie in its span of columns and
  // rows, so those the triangle may cover lie in the spans' union.
  int32_t i0 = Least(a.firstColumn, Least(b.firstColumn, c.firstColumn));
  int32_t i1 = Most(a.lastColumn, Most(b.lastColumn, c.lastColumn));
  int32_t j0 = Least(a.firstRow, Least(b.firstRow, c.firstRow));
  int32_t j1 = Most(a.lastRow, Most(b.lastRow, c.lastRow));
  int32_t columns = i1 - i0 + 1, rows = j1 - j0 + 1;
  bool seen = (outside == 0) & !culled & (columns > 0) & (rows > 0);
  if (seen && columns * rows <= CENTRE_TEST_LIMIT && reach < INFINITY) {
    const CullPoint* corners[3] = {&a, &b, &c};
    seen = CoversACentre(corners, reach, i0, i1, j0, j1);
  }
  return seen;
}

// Flattened, so that the test of each triangle is inlined into the loop
// rather than called once a triangle.
__attribute__((flatten)) int KeepSeenTriangles(const CullView& view, const CullPoint* points, const uint16_t* indices,
                                               int indexCount, uint16_t* out) {
  int kept = 0;
  for (int i = 0; i + 2 < indexCount; i += 3) {
    const uint16_t* t = indices + i;
    // Written in any case, and kept by moving on past it.
    out[kept] = t[0];
    out[kept + 1] = t[1];
    out[kept + 2] = t[2];
    kept += IsTriangleSeen(view, points[t[0]], points[t[1]], points[t[2]]) ? 3 : 0;
  }
  return kept;
}
