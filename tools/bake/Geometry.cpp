// Geometry helpers for the bake steps.
#include "Geometry.h"

#include <cmath>

#include "Bake.h"
#include "assets/Writer.h"

// Builds indexed triangle meshes from parametric shapes and hands them to the model writer. A
// shape notes the vertex count on entry, appends its vertices, then indexes them from that base,
// so several shapes can share one Mesh. Winding is settled by AddTriangleFacing, which compares
// the stored positions with a wanted direction, so vertices must be in place before their
// triangles. Indices are 16-bit while building, and WriteMeshModel makes the final size check.
static const float PI = 3.14159265358979f;

Vec3 AddVec(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 SubVec(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 ScaleVec(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float DotVec(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 CrossVec(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 NormaliseVec(Vec3 a) {
  float length = std::sqrt(DotVec(a, a));
  // Dividing by a zero length would put NaN into the vertices, so this case leaves early.
  if (length <= 0.0f) return {0, 0, 0};
  return ScaleVec(a, 1.0f / length);
}

Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c) { return NormaliseVec(CrossVec(SubVec(b, a), SubVec(c, a))); }

VertexNormal MakeVertex(Vec3 p, Vec3 n, float u, float v) { return {p.x, p.y, p.z, n.x, n.y, n.z, u, v}; }

uint16_t AddVertex(Mesh* mesh, const VertexNormal& vertex) {
  mesh->vertices.push_back(vertex);
  return (uint16_t)(mesh->vertices.size() - 1);
}

void AddTriangle(Mesh* mesh, uint16_t a, uint16_t b, uint16_t c) {
  mesh->indices.push_back(a);
  mesh->indices.push_back(b);
  mesh->indices.push_back(c);
}

static Vec3 PositionOf(const VertexNormal& v) { return {v.x, v.y, v.z}; }

// Only the sign of the dot product counts, so facing need not be unit length. With a = (0,0,0), b
// = (1,0,0), c = (0,1,0) the product is (0,0,1); a facing of (0,0,-1) gives -1 and the triangle is
// stored as a, c, b. A zero result keeps the given order.
void AddTriangleFacing(Mesh* mesh, uint16_t a, uint16_t b, uint16_t c, Vec3 facing) {
  Vec3 pa = PositionOf(mesh->vertices[a]);
  Vec3 pb = PositionOf(mesh->vertices[b]);
  Vec3 pc = PositionOf(mesh->vertices[c]);
  Vec3 n = CrossVec(SubVec(pb, pa), SubVec(pc, pa));
  if (DotVec(n, facing) >= 0.0f)
    AddTriangle(mesh, a, b, c);
  else
    AddTriangle(mesh, a, c, b);
}

// The base is read before the insert: with 4 vertices present, index 2 of part becomes 6. part
// must be a different object from *mesh, since a vector cannot insert its own range.
void AppendMesh(Mesh* mesh, const Mesh& part) {
  size_t base = mesh->vertices.size();
  mesh->vertices.insert(mesh->vertices.end(), part.vertices.begin(), part.vertices.end());
  for (uint16_t index : part.indices) mesh->indices.push_back((uint16_t)(base + index));
}

// Normals are directions, so a move leaves them as they are.
void TranslateMesh(Mesh* mesh, Vec3 offset) {
  for (VertexNormal& v : mesh->vertices) {
    v.x += offset.x;
    v.y += offset.y;
    v.z += offset.z;
  }
}

// The corners are new vertices, so neighbouring quads keep their own flat normals. The split runs
// along a-c, which is why the corners must follow the outline.
void AddQuad(Mesh* mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, const float uv[8]) {
  uint16_t ia = AddVertex(mesh, MakeVertex(a, n, uv[0], uv[1]));
  uint16_t ib = AddVertex(mesh, MakeVertex(b, n, uv[2], uv[3]));
  uint16_t ic = AddVertex(mesh, MakeVertex(c, n, uv[4], uv[5]));
  uint16_t id = AddVertex(mesh, MakeVertex(d, n, uv[6], uv[7]));
  AddTriangleFacing(mesh, ia, ib, ic, n);
  AddTriangleFacing(mesh, ia, ic, id, n);
}

// A grid of (rows + 1) x (columns + 1) vertices already in the mesh from
// base on, row by row, turned into quads that face along each vertex's normal.
static void AddGridQuads(Mesh* mesh, size_t base, int rows, int columns) {
  // A row holds one vertex more than it has quads. With 4 columns the stride is 5, so row 1,
  // column 2 uses base + 7, 8, 12 and 13.
  int stride = columns + 1;
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < columns; c++) {
      uint16_t a = (uint16_t)(base + r * stride + c);
      uint16_t b = (uint16_t)(a + 1);
      uint16_t d = (uint16_t)(a + stride);
      uint16_t e = (uint16_t)(d + 1);
      // Adding triangles grows only the index list, so this pointer stays valid through both
      // calls.
      const VertexNormal* v = &mesh->vertices[0];
      Vec3 facing = {v[a].nx + v[b].nx + v[d].nx + v[e].nx, v[a].ny + v[b].ny + v[d].ny + v[e].ny,
                     v[a].nz + v[b].nz + v[d].nz + v[e].nz};
      AddTriangleFacing(mesh, a, b, e, facing);
      AddTriangleFacing(mesh, a, e, d, facing);
    }
  }
}

void AppendTorus(Mesh* mesh, float majorRadius, float minorRadius, int majorSteps, int minorSteps) {
  size_t base = mesh->vertices.size();
  for (int i = 0; i <= majorSteps; i++) {
    // The modulo gives the closing ring exactly the angle of the first, so the seam has no gap,
    // while its u still reaches 1 instead of falling back to 0.
    float a = 2.0f * PI * (float)(i % majorSteps) / (float)majorSteps;
    Vec3 radial = {std::cos(a), std::sin(a), 0.0f};
    for (int j = 0; j <= minorSteps; j++) {
      float b = 2.0f * PI * (float)(j % minorSteps) / (float)minorSteps;
      // radial is a unit vector at right angles to z, so n has unit length and needs no
      // normalising.
      Vec3 n = AddVec(ScaleVec(radial, std::cos(b)), Vec3{0.0f, 0.0f, std::sin(b)});
      Vec3 p = AddVec(ScaleVec(radial, majorRadius), ScaleVec(n, minorRadius));
      AddVertex(mesh, MakeVertex(p, n, (float)i / (float)majorSteps, (float)j / (float)minorSteps));
    }
  }
  AddGridQuads(mesh, base, majorSteps, minorSteps);
}

// A flat disc at height y facing up (or down), with its rim of steps vertices.
static void AppendDisc(Mesh* mesh, float radius, float y, bool up, int steps, float u0, float v0, float u1, float v1) {
  Vec3 n = {0.0f, up ? 1.0f : -1.0f, 0.0f};
  // The disc maps to the ellipse inscribed in the rectangle: for u0 = 0 and u1 = 0.5, cu and hu
  // are both 0.25 and the rim spans u from 0 to 0.5.
  float cu = (u0 + u1) * 0.5f, cv = (v0 + v1) * 0.5f;
  float hu = (u1 - u0) * 0.5f, hv = (v1 - v0) * 0.5f;
  uint16_t centre = AddVertex(mesh, MakeVertex({0.0f, y, 0.0f}, n, cu, cv));
  size_t rim = mesh->vertices.size();
  for (int i = 0; i < steps; i++) {
    float a = 2.0f * PI * (float)i / (float)steps;
    float c = std::cos(a), s = std::sin(a);
    AddVertex(mesh, MakeVertex({radius * c, y, radius * s}, n, cu + hu * c, cv + hv * s));
  }
  for (int i = 0; i < steps; i++) {
    uint16_t a = (uint16_t)(rim + i);
    // The last triangle wraps to the first rim vertex; no seam duplicate is needed, as the rim's
    // texture coordinates also meet there.
    uint16_t b = (uint16_t)(rim + (i + 1) % steps);
    AddTriangleFacing(mesh, centre, a, b, n);
  }
}

void AppendCylinder(Mesh* mesh, float radius, float y0, float y1, int steps, float u0, float v0, float u1, float v1) {
  size_t base = mesh->vertices.size();
  for (int row = 0; row <= 1; row++) {
    float y = row == 0 ? y1 : y0;
    for (int i = 0; i <= steps; i++) {
      float a = 2.0f * PI * (float)(i % steps) / (float)steps;
      Vec3 n = {std::cos(a), 0.0f, std::sin(a)};
      AddVertex(mesh, MakeVertex({radius * n.x, y, radius * n.z}, n, u0 + (u1 - u0) * (float)i / (float)steps,
                                 row == 0 ? v0 : v1));
    }
  }
  AddGridQuads(mesh, base, 1, steps);
  // The discs bring their own vertices with vertical normals, so the edges against the side stay
  // sharp in lighting.
  AppendDisc(mesh, radius, y1, true, steps, u0, v0, u1, v1);
  AppendDisc(mesh, radius, y0, false, steps, u0, v0, u1, v1);
}

void AppendHelix(Mesh* mesh, float helixRadius, float tubeRadius, float y0, float y1, float turns, int stepsPerTurn,
                 int tubeSteps, float u0, float v0, float u1, float v1) {
  // The product is truncated: 2.3 turns at 8 steps give 18. Those 18 are spread over the full 2.3
  // turns, so the tube still ends at y1. The product must be at least 1, because steps is a
  // divisor below.
  int steps = (int)(turns * (float)stepsPerTurn);
  float rise = (y1 - y0) / (turns * 2.0f * PI);  // height gained per radian
  size_t base = mesh->vertices.size();
  Vec3 firstCentre = {0, 0, 0}, lastCentre = {0, 0, 0};
  Vec3 firstTangent = {0, 0, 0}, lastTangent = {0, 0, 0};
  for (int i = 0; i <= steps; i++) {
    float t = turns * 2.0f * PI * (float)i / (float)steps;
    float c = std::cos(t), s = std::sin(t);
    Vec3 centre = {helixRadius * c, y0 + rise * t, helixRadius * s};
    // This is the derivative of centre by t, the direction of travel along the helix.
    Vec3 tangent = NormaliseVec({-helixRadius * s, rise, helixRadius * c});
    Vec3 inward = {-c, 0.0f, -s};
    // Each ring's frame comes from its own tangent and the direction to the axis, not from the
    // previous ring, so no twist builds up along the tube.
    Vec3 side = NormaliseVec(CrossVec(tangent, inward));
    inward = NormaliseVec(CrossVec(side, tangent));
    if (i == 0) firstCentre = centre, firstTangent = tangent;
    lastCentre = centre, lastTangent = tangent;
    for (int j = 0; j <= tubeSteps; j++) {
      float b = 2.0f * PI * (float)(j % tubeSteps) / (float)tubeSteps;
      Vec3 n = AddVec(ScaleVec(inward, std::cos(b)), ScaleVec(side, std::sin(b)));
      Vec3 p = AddVec(centre, ScaleVec(n, tubeRadius));
      // v climbs in eighths over 8 rings and then starts again, which repeats the texture while
      // staying inside the atlas rectangle.
      AddVertex(mesh,
                MakeVertex(p, n, u0 + (u1 - u0) * (float)j / (float)tubeSteps, v0 + (v1 - v0) * (float)(i % 8) / 8.0f));
    }
  }
  AddGridQuads(mesh, base, steps, tubeSteps);
  // Caps at both ends, so the tube is closed.
  for (int end = 0; end < 2; end++) {
    // With 20 steps and 6 tube steps the last ring starts at base + 140.
    size_t ring = base + (size_t)(end == 0 ? 0 : steps) * (size_t)(tubeSteps + 1);
    Vec3 centre = end == 0 ? firstCentre : lastCentre;
    // The first tangent points into the tube, so it is negated to face out of the open end.
    Vec3 n = end == 0 ? ScaleVec(firstTangent, -1.0f) : lastTangent;
    uint16_t middle = AddVertex(mesh, MakeVertex(centre, n, (u0 + u1) * 0.5f, (v0 + v1) * 0.5f));
    size_t rim = mesh->vertices.size();
    for (int j = 0; j < tubeSteps; j++) {
      // A copy, so that the flat cap normal does not overwrite the smooth normal of the tube's own
      // ring.
      VertexNormal v = mesh->vertices[ring + j];
      v.nx = n.x, v.ny = n.y, v.nz = n.z;
      AddVertex(mesh, v);
    }
    for (int j = 0; j < tubeSteps; j++)
      AddTriangleFacing(mesh, middle, (uint16_t)(rim + j), (uint16_t)(rim + (j + 1) % tubeSteps), n);
  }
}

void AppendInsideSphere(Mesh* mesh, float radius, int slices, int stacks) {
  size_t base = mesh->vertices.size();
  for (int r = 0; r <= stacks; r++) {
    float polar = PI * (float)r / (float)stacks;
    for (int i = 0; i <= slices; i++) {
      float a = 2.0f * PI * (float)(i % slices) / (float)slices;
      Vec3 out = {std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
      // The poles: one vertex per slice, so each keeps its own u.
      if (r == 0) out = {0.0f, 1.0f, 0.0f};
      // The sine of the rounded PI is not exactly zero, so the pole is set outright to make its
      // row coincide.
      if (r == stacks) out = {0.0f, -1.0f, 0.0f};
      AddVertex(mesh, MakeVertex(ScaleVec(out, radius), ScaleVec(out, -1.0f), (float)i / (float)slices,
                                 (float)r / (float)stacks));
    }
  }
  int stride = slices + 1;
  for (int r = 0; r < stacks; r++) {
    for (int i = 0; i < slices; i++) {
      uint16_t a = (uint16_t)(base + r * stride + i);
      uint16_t b = (uint16_t)(a + 1);
      uint16_t d = (uint16_t)(a + stride);
      uint16_t e = (uint16_t)(d + 1);
      // Inward: the sky is seen from its centre. The pole rows collapse one
      // triangle of each quad to a point, which is left out.
      const VertexNormal* v = &mesh->vertices[0];
      Vec3 inward = {v[a].nx + v[e].nx, v[a].ny + v[e].ny, v[a].nz + v[e].nz};
      // In the top row a and b coincide, in the bottom row d and e. With 16 slices and 8 stacks,
      // 224 triangles remain of 256.
      if (r != 0) AddTriangleFacing(mesh, a, b, e, inward);
      if (r != stacks - 1) AddTriangleFacing(mesh, a, e, d, inward);
    }
  }
}

bool WriteMeshModel(const std::string& path, const Mesh& mesh) {
  // The index limit allows 21845 triangles. The test comes before any folder is created.
  if (mesh.vertices.size() > 65535 || mesh.indices.size() > 65535) return false;
  Mesh copy = mesh;  // the model record points at mutable arrays
  // The record only points into copy, which must therefore live until the write returns.
  TMF model = {copy.vertices.data(), (uint16_t)copy.vertices.size(), copy.indices.data(),
               (uint16_t)copy.indices.size()};
  return MakeParentDirs(path) && WriteModelFile(&model, path.c_str());
}
