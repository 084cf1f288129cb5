// Small geometry helpers for the bake steps: indexed meshes of lit vertices
// and the primitive shapes the default models are made of.
//
// Winding: the game culls triangles that are counter-clockwise on screen, so a
// front face is clockwise as its viewer sees it. In the game's left-handed
// space that means n = (B - A) x (C - A) points towards the viewer (the floor
// test reads a floor's "up" from the same product). Every helper here emits
// its triangles facing the side given by the wanted normal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/Drawing.h"

struct Vec3 {
  float x, y, z;
};

Vec3 AddVec(Vec3 a, Vec3 b);
Vec3 SubVec(Vec3 a, Vec3 b);
Vec3 ScaleVec(Vec3 a, float s);
float DotVec(Vec3 a, Vec3 b);
// The game's cross product: (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
Vec3 CrossVec(Vec3 a, Vec3 b);
// Unit vector; a zero vector stays zero.
Vec3 NormaliseVec(Vec3 a);
// Face normal of triangle a, b, c as the game computes it: (b - a) x (c - a), unit length.
Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c);

// An indexed triangle list, the shape of a .tmf model and of one level block.
struct Mesh {
  std::vector<VertexNormal> vertices;
  std::vector<uint16_t> indices;
};

VertexNormal MakeVertex(Vec3 p, Vec3 n, float u, float v);
// Appends a vertex and returns its index.
uint16_t AddVertex(Mesh* mesh, const VertexNormal& vertex);
void AddTriangle(Mesh* mesh, uint16_t a, uint16_t b, uint16_t c);
// Adds a, b, c in the order whose face normal points along facing.
void AddTriangleFacing(Mesh* mesh, uint16_t a, uint16_t b, uint16_t c, Vec3 facing);
// Appends the vertices and indices of part, renumbered.
void AppendMesh(Mesh* mesh, const Mesh& part);
// Moves every vertex by offset.
void TranslateMesh(Mesh* mesh, Vec3 offset);

// A flat quad a, b, c, d in order around its outline, facing along n, with
// texture coordinates per corner (u, v pairs).
void AddQuad(Mesh* mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, const float uv[8]);

// Torus round the z axis (the ring stands in the x-y plane), seen from outside.
// majorSteps around the ring, minorSteps around the tube.
void AppendTorus(Mesh* mesh, float majorRadius, float minorRadius, int majorSteps, int minorSteps);
// Closed upright cylinder from y0 to y1, seen from outside; its texture
// coordinates stay inside the atlas rectangle [u0,u1]x[v0,v1].
void AppendCylinder(Mesh* mesh, float radius, float y0, float y1, int steps, float u0, float v0, float u1, float v1);
// A tube swept along a helix round the y axis, with closed ends, seen from outside.
void AppendHelix(Mesh* mesh, float helixRadius, float tubeRadius, float y0, float y1, float turns, int stepsPerTurn,
                 int tubeSteps, float u0, float v0, float u1, float v1);
// A sphere seen from inside (a sky): rings from the top pole down, u round
// the sphere in [0,1], v from 0 at the top to 1 at the bottom.
void AppendInsideSphere(Mesh* mesh, float radius, int slices, int stacks);

// Writes the mesh as a .tmf model at path (creating its folders); false when
// it does not fit the format's 16-bit counts or cannot be written.
bool WriteMeshModel(const std::string& path, const Mesh& mesh);
