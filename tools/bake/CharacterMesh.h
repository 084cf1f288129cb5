// Mesh building for the baked character and title models: closed surfaces
// made from a grid of rings between two poles (spheres, ellipsoids,
// capsules, cones), each wound so its outside faces the viewer under the
// render device's culling (front faces clockwise on screen).
#pragma once
#include <cstdint>
#include "platform/Drawing.h"

const int MESH_MAX_VERTICES = 8192;
const int MESH_MAX_INDICES = 6 * MESH_MAX_VERTICES;

// An indexed triangle list with one tag byte per vertex (the character uses
// the tag as the animation node that owns the vertex).
struct BakeMesh {
  VertexNormal vertices[MESH_MAX_VERTICES];
  uint8_t tags[MESH_MAX_VERTICES];
  uint16_t indices[MESH_MAX_INDICES];
  int vertexCount;
  int indexCount;
  bool overflow;  // set when an add did not fit; the mesh is then unusable
};

// A rectangle of a texture atlas in texture coordinates.
struct UvRect {
  float u0, v0, u1, v1;
};

// The point of a closed surface at (u, v): u runs once around (u = 0 and
// u = 1 must give the same point), v runs from one pole (v = 0) to the other
// (v = 1). Every point at v = 0 must be the same, and likewise at v = 1.
typedef void (*SurfacePointFn)(const void* shape, float u, float v, float out[3]);

// Adds a closed surface of slices x stacks quads. Triangles are wound so
// that their cross product (b - a) x (c - a) points out of the solid, which
// the device shows as clockwise on screen; normals are smoothed across the
// surface. Texture coordinates map (u, v) into rect. Returns the first new
// vertex, or -1 when the mesh is full.
int AddClosedSurface(BakeMesh* mesh, int slices, int stacks, SurfacePointFn point, const void* shape, UvRect rect,
                     uint8_t tag);

// An ellipsoid with radii along the world axes x, y, z. Its surface grid
// has its poles on the pole direction (a unit vector): v = 0 lies where that
// direction leaves the centre, so a texture band near v = 0 faces that way.
struct Ellipsoid {
  float centre[3];
  float radius[3];
  float pole[3];
};
int AddEllipsoid(BakeMesh* mesh, const Ellipsoid& shape, int slices, int stacks, UvRect rect, uint8_t tag);

// A capsule from a to b with hemispherical ends of radius ra at a and rb at b.
struct Capsule {
  float a[3], b[3];
  float ra, rb;
};
int AddCapsule(BakeMesh* mesh, const Capsule& shape, int slices, int stacks, UvRect rect, uint8_t tag);

// A cone with a flat base of the given radius centred on base, and its tip.
struct Cone {
  float base[3], tip[3];
  float radius;
};
int AddCone(BakeMesh* mesh, const Cone& shape, int slices, UvRect rect, uint8_t tag);

// Six times the signed volume enclosed by the mesh's triangles: positive
// when the triangles of closed parts face outwards.
double MeshSignedVolume6(const BakeMesh* mesh);
