// Which triangles of a draw can give the GL a fragment, worked out on the
// CPU so that the others need not be handed to it. Leaving them out changes
// nothing the GL would have written, colour or depth.
#pragma once
#include <cstdint>

// Set, every triangle goes to the GL (the reference the cull is compared
// with); clear by default.
extern bool DrawEveryTriangle;

// What decides where the GL puts a draw's triangles, read from its state.
struct CullView {
  float clip[16];               // drawn coordinates to clip space, column by column as the GL keeps matrices
  float roundingPerUnit;        // how far the GL's clip x, y or w may be off, per unit of a vertex's largest coordinate
  float roundingBase;           // and for any vertex
  float centreX, centreY;       // the viewport's middle in window coordinates
  float halfWidth, halfHeight;  // half the viewport's size
  int left, bottom, right, top;  // the pixels that may be written: left <= x < right, bottom <= y < top
  float snap;                    // the GL's sub-pixel step: how far snapping may move a corner
  int culledFacing;              // +1: triangles of positive window area are culled, -1: negative, 0: none, 2: all
};

// A vertex as the cull sees it.
struct CullPoint {
  float x, y;       // window coordinates (0 where not projected)
  float reach;      // how far the GL's window position may lie from (x, y) on either axis; infinite
                    // where it cannot be told (the vertex lies near or behind the eye's plane)
  int32_t outside;  // the clip volume's sides it lies surely beyond, one bit each
  // The pixel columns and rows, within those that may be written, whose
  // centres lie within reach of (x, y) on that axis; the last below the
  // first where there are none.
  int32_t firstColumn, lastColumn, firstRow, lastRow;
};

// Reads the GL's current state into *view. viewMatrix and worldMatrix are
// the two the GL's modelview was made of (16 floats each, the GL's order),
// for how far its rounding may go. False, with nothing to drop, when the
// GL's rasterising is not the filled, single-sampled kind the tests below
// know, or DrawEveryTriangle is set.
bool ReadCullView(CullView* view, const float* viewMatrix, const float* worldMatrix);

// Projects count vertices whose positions are three floats at the start of
// every stride bytes.
void ProjectCullPoints(const CullView& view, const void* vertices, int stride, int count, CullPoint* out);

// False only when the GL, drawing the triangle a, b, c as view stands, gives
// it no fragment: it lies outside the clip volume, it is culled for its
// facing, or no pixel centre it may write lies inside it.
bool IsTriangleSeen(const CullView& view, const CullPoint& a, const CullPoint& b, const CullPoint& c);

// Copies into out the triangles of indices (three each; indexCount entries,
// a partial last triangle left out) that IsTriangleSeen keeps, in their order,
// and returns how many indices it copied.
int KeepSeenTriangles(const CullView& view, const CullPoint* points, const uint16_t* indices, int indexCount,
                      uint16_t* out);
