// Closed-surface mesh building for the baked models.
#include "CharacterMesh.h"

#include <cmath>
#include <cstring>

namespace {

const float PI = 3.14159265358979f;

void Sub(const float a[3], const float b[3], float out[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Length(const float a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

void Normalise(float a[3]) {
  float length = Length(a);
  if (length < 1e-12f) return;
  a[0] /= length;
  a[1] /= length;
  a[2] /= length;
}

// Two unit vectors that with the unit direction d form an orthonormal frame.
void MakeFrame(const float d[3], float e1[3], float e2[3]) {
  float reference[3] = {0, 1, 0};
  if (std::fabs(d[1]) > 0.9f) {
    reference[0] = 1;
    reference[1] = 0;
  }
  Cross(reference, d, e1);
  Normalise(e1);
  Cross(d, e1, e2);
  Normalise(e2);
}

// The cross product of a triangle's edges: its normal scaled by twice its area.
void TriangleNormal(const VertexNormal& a, const VertexNormal& b, const VertexNormal& c, float out[3]) {
  float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, pc[3] = {c.x, c.y, c.z};
  float e1[3], e2[3];
  Sub(pb, pa, e1);
  Sub(pc, pa, e2);
  Cross(e1, e2, out);
}

void EllipsoidPoint(const void* shape, float u, float v, float out[3]) {
  const Ellipsoid& e = *static_cast<const Ellipsoid*>(shape);
  float d[3] = {e.pole[0], e.pole[1], e.pole[2]};
  Normalise(d);
  float e1[3], e2[3];
  MakeFrame(d, e1, e2);
  float phi = v * PI, theta = u * 2 * PI;
  float s = std::sin(phi), c = std::cos(phi);
  for (int k = 0; k < 3; k++) {
    float unit = s * std::cos(theta) * e1[k] + s * std::sin(theta) * e2[k] + c * d[k];
    out[k] = e.centre[k] + e.radius[k] * unit;
  }
}

// v: 0 to 0.25 the cap at a, 0.25 to 0.75 the tapered side, 0.75 to 1 the cap at b.
void CapsulePoint(const void* shape, float u, float v, float out[3]) {
  const Capsule& c = *static_cast<const Capsule*>(shape);
  float axis[3];
  Sub(c.b, c.a, axis);
  Normalise(axis);
  float e1[3], e2[3];
  MakeFrame(axis, e1, e2);
  float theta = u * 2 * PI;
  float radial[3];
  for (int k = 0; k < 3; k++) radial[k] = std::cos(theta) * e1[k] + std::sin(theta) * e2[k];
  for (int k = 0; k < 3; k++) {
    if (v <= 0.25f) {
      float angle = v / 0.25f * PI * 0.5f;
      out[k] = c.a[k] - axis[k] * c.ra * std::cos(angle) + radial[k] * c.ra * std::sin(angle);
    } else if (v <= 0.75f) {
      float s = (v - 0.25f) / 0.5f;
      out[k] = c.a[k] + (c.b[k] - c.a[k]) * s + radial[k] * (c.ra + (c.rb - c.ra) * s);
    } else {
      float angle = (v - 0.75f) / 0.25f * PI * 0.5f;
      out[k] = c.b[k] + axis[k] * c.rb * std::sin(angle) + radial[k] * c.rb * std::cos(angle);
    }
  }
}

// Rows (stacks = 4): the base centre, half the base, the base rim, the rim
// again (so the edge stays sharp), the tip.
void ConePoint(const void* shape, float u, float v, float out[3]) {
  const Cone& c = *static_cast<const Cone*>(shape);
  float axis[3];
  Sub(c.tip, c.base, axis);
  Normalise(axis);
  float e1[3], e2[3];
  MakeFrame(axis, e1, e2);
  float theta = u * 2 * PI;
  int row = (int)std::lround(v * 4);
  float ring = row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f;
  for (int k = 0; k < 3; k++) {
    float radial = (std::cos(theta) * e1[k] + std::sin(theta) * e2[k]) * c.radius * ring;
    out[k] = row == 4 ? c.tip[k] : c.base[k] + radial;
  }
}

}  // namespace

int AddClosedSurface(BakeMesh* mesh, int slices, int stacks, SurfacePointFn point, const void* shape, UvRect rect,
                     uint8_t tag) {
  int columns = slices + 1;
  int count = columns * (stacks + 1);
  if (mesh->vertexCount + count > MESH_MAX_VERTICES || mesh->indexCount + 6 * slices * stacks > MESH_MAX_INDICES) {
    mesh->overflow = true;
    return -1;
  }
  int first = mesh->vertexCount;
  VertexNormal* grid = mesh->vertices + first;
  // A little inset keeps linear filtering inside the atlas rectangle.
  float inset = 1.5f / 256;
  for (int i = 0; i <= stacks; i++) {
    for (int j = 0; j <= slices; j++) {
      VertexNormal& vertex = grid[i * columns + j];
      float p[3];
      // The seam column repeats the first column exactly, so the surface stays closed.
      point(shape, j == slices ? 0.0f : (float)j / slices, (float)i / stacks, p);
      vertex.x = p[0];
      vertex.y = p[1];
      vertex.z = p[2];
      vertex.nx = vertex.ny = vertex.nz = 0;
      float u = (float)j / slices, v = (float)i / stacks;
      vertex.u = rect.u0 + inset + (rect.u1 - rect.u0 - 2 * inset) * u;
      vertex.v = rect.v0 + inset + (rect.v1 - rect.v0 - 2 * inset) * v;
      mesh->tags[first + i * columns + j] = tag;
    }
  }
  // The pole rows collapse to one point each.
  for (int j = 1; j <= slices; j++) {
    grid[j].x = grid[0].x, grid[j].y = grid[0].y, grid[j].z = grid[0].z;
    VertexNormal& last = grid[stacks * columns + j];
    last.x = grid[stacks * columns].x, last.y = grid[stacks * columns].y, last.z = grid[stacks * columns].z;
  }

  // Two triangles a quad, skipping those that collapse at a pole or between
  // two rows that share their positions (a sharp edge).
  int firstIndex = mesh->indexCount;
  for (int i = 0; i < stacks; i++) {
    for (int j = 0; j < slices; j++) {
      int a = i * columns + j, b = a + 1, c = a + columns, d = c + 1;
      int triangles[2][3] = {{a, b, d}, {a, d, c}};
      for (auto& t : triangles) {
        float n[3];
        TriangleNormal(grid[t[0]], grid[t[1]], grid[t[2]], n);
        if (Length(n) < 1e-9f) continue;
        for (int k = 0; k < 3; k++) mesh->indices[mesh->indexCount++] = (uint16_t)(first + t[k]);
      }
    }
  }

  // Face the outside: a closed surface whose triangles enclose a negative
  // volume is wound inside out.
  double volume = 0;
  for (int t = firstIndex; t < mesh->indexCount; t += 3) {
    const VertexNormal &a = mesh->vertices[mesh->indices[t]], &b = mesh->vertices[mesh->indices[t + 1]],
                       &c = mesh->vertices[mesh->indices[t + 2]];
    volume += (double)a.x * ((double)b.y * c.z - (double)b.z * c.y) -
              (double)a.y * ((double)b.x * c.z - (double)b.z * c.x) +
              (double)a.z * ((double)b.x * c.y - (double)b.y * c.x);
  }
  if (volume < 0) {
    for (int t = firstIndex; t < mesh->indexCount; t += 3) {
      uint16_t swap = mesh->indices[t + 1];
      mesh->indices[t + 1] = mesh->indices[t + 2];
      mesh->indices[t + 2] = swap;
    }
  }

  // Smooth normals: each grid point sums the area-weighted normals of its
  // triangles, shared with its twin on the seam and with its whole pole row.
  static float sums[MESH_MAX_VERTICES][3];
  memset(sums, 0, sizeof(float) * 3 * count);
  for (int t = firstIndex; t < mesh->indexCount; t += 3) {
    float n[3];
    TriangleNormal(mesh->vertices[mesh->indices[t]], mesh->vertices[mesh->indices[t + 1]],
                   mesh->vertices[mesh->indices[t + 2]], n);
    for (int k = 0; k < 3; k++) {
      int g = mesh->indices[t + k] - first;
      int row = g / columns, column = g % columns;
      if (column == slices) column = 0;
      if (row == 0 || row == stacks) column = 0;
      int welded = row * columns + column;
      sums[welded][0] += n[0];
      sums[welded][1] += n[1];
      sums[welded][2] += n[2];
    }
  }
  for (int g = 0; g < count; g++) {
    int row = g / columns, column = g % columns;
    if (column == slices || row == 0 || row == stacks) column = 0;
    float n[3] = {sums[row * columns + column][0], sums[row * columns + column][1], sums[row * columns + column][2]};
    Normalise(n);
    grid[g].nx = n[0];
    grid[g].ny = n[1];
    grid[g].nz = n[2];
  }
  mesh->vertexCount += count;
  return first;
}

int AddEllipsoid(BakeMesh* mesh, const Ellipsoid& shape, int slices, int stacks, UvRect rect, uint8_t tag) {
  return AddClosedSurface(mesh, slices, stacks, EllipsoidPoint, &shape, rect, tag);
}

int AddCapsule(BakeMesh* mesh, const Capsule& shape, int slices, int stacks, UvRect rect, uint8_t tag) {
  // Whole multiples of 4 keep the cap rows on the cap boundaries.
  int rows = (stacks + 3) / 4 * 4;
  return AddClosedSurface(mesh, slices, rows, CapsulePoint, &shape, rect, tag);
}

int AddCone(BakeMesh* mesh, const Cone& shape, int slices, UvRect rect, uint8_t tag) {
  return AddClosedSurface(mesh, slices, 4, ConePoint, &shape, rect, tag);
}

double MeshSignedVolume6(const BakeMesh* mesh) {
  double volume = 0;
  for (int t = 0; t + 2 < mesh->indexCount; t += 3) {
    const VertexNormal &a = mesh->vertices[mesh->indices[t]], &b = mesh->vertices[mesh->indices[t + 1]],
                       &c = mesh->vertices[mesh->indices[t + 2]];
    volume += (double)a.x * ((double)b.y * c.z - (double)b.z * c.y) -
              (double)a.y * ((double)b.x * c.z - (double)b.z * c.x) +
              (double)a.z * ((double)b.x * c.y - (double)b.y * c.x);
  }
  return volume;
}
