/*
 * Checks the matrix routines and scalar helpers against results worked out by hand. The
 * MatrixWorld builders return nothing: each one overwrites the shared MatrixWorld, so a test must
 * use or copy that matrix before it calls the next builder. Points are row vectors, and
 * MatrixMultiply leaves its product in the first argument, so the factor multiplied in last acts
 * on the point last. Results are compared through transformed points or entry by entry, with
 * tolerance 0 where they must be identical.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Drawing.h"
#include "platform/Math.h"

namespace {

// Rounded to float, so its cosine is tiny rather than zero; quarter turns therefore need a
// tolerance.
const float HALF_PI = 1.5707963f;

// (x, y, z, 1) as a row vector times m.
Vector3D TransformPoint(const Matrix3D& m, Vector3D p) {
  // Row 3 holds the translation. The w column is left out and nothing is divided by w, so this
  // suits affine matrices but not a projection.
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

void ExpectPointNear(Vector3D actual, Vector3D expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A tolerance of 0 demands equal entries, which the in-place and left-untouched checks rely on.
void ExpectMatrixNear(const Matrix3D& a, const Matrix3D& b, float tolerance) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "entry " << i << j;
}

struct RotationCase {
  const char* name;
  void (*build)(float);
  Vector3D in;
  Vector3D out;
};

// The X and Z builders turn about z and x respectively: the names are kept
// for the callers, the axes are what the drawing code relies on.
const RotationCase ROTATIONS[] = {
    {"RotateX turns x towards y", MatrixWorldRotateX, {1, 0, 0}, {0, 1, 0}},
    {"RotateX turns y towards -x", MatrixWorldRotateX, {0, 1, 0}, {-1, 0, 0}},
    {"RotateX keeps z", MatrixWorldRotateX, {0, 0, 1}, {0, 0, 1}},
    {"RotateY turns x towards -z", MatrixWorldRotateY, {1, 0, 0}, {0, 0, -1}},
    {"RotateY turns z towards x", MatrixWorldRotateY, {0, 0, 1}, {1, 0, 0}},
    {"RotateY keeps y", MatrixWorldRotateY, {0, 1, 0}, {0, 1, 0}},
    {"RotateZ turns y towards z", MatrixWorldRotateZ, {0, 1, 0}, {0, 0, 1}},
    {"RotateZ turns z towards -y", MatrixWorldRotateZ, {0, 0, 1}, {0, -1, 0}},
    {"RotateZ keeps x", MatrixWorldRotateZ, {1, 0, 0}, {1, 0, 0}},
};

TEST(Math, QuarterTurnsOfTheBuilders) {
  for (const RotationCase& c : ROTATIONS) {
    SCOPED_TRACE(c.name);
    c.build(HALF_PI);
    ExpectPointNear(TransformPoint(MatrixWorld, c.in), c.out);
    // TransformPoint never reads the w column, so a wrong corner entry would otherwise go
    // unnoticed.
    EXPECT_FLOAT_EQ(MatrixWorld.m[3][3], 1.0f);
  }
}

TEST(Math, BuildersOverwriteTheWholeScratchMatrix) {
  MatrixWorldTranslateXYZ(5, 6, 7);
  // If the rotation wrote only its own 3 x 3 block, row 3 would still hold 5, 6, 7 and the origin
  // would land there.
  MatrixWorldRotateY(0.3f);
  // No translation left over from the previous builder.
  ExpectPointNear(TransformPoint(MatrixWorld, {0, 0, 0}), {0, 0, 0});
  MatrixWorldTranslateXYZ(5, 6, 7);
  ExpectPointNear(TransformPoint(MatrixWorld, {1, 2, 3}), {6, 8, 10});
}

TEST(Math, MultiplyOfAMatrixWithItselfSquaresIt) {
  MatrixWorldTranslateXYZ(1, -2, 3);
  Matrix3D m = MatrixWorld;
  // Both arguments are the same matrix, so entries must not be overwritten while later sums still
  // need them. Moving by (1, -2, 3) twice must give (2, -4, 6).
  MatrixMultiply(&m, &m);
  MatrixWorldTranslateXYZ(2, -4, 6);
  ExpectMatrixNear(m, MatrixWorld, 1e-6f);

  MatrixWorldRotateY(0.4f);
  Matrix3D r = MatrixWorld;
  MatrixMultiply(&r, &r);
  MatrixWorldRotateY(0.8f);
  ExpectMatrixNear(r, MatrixWorld, 1e-6f);

  // A general matrix: the aliased product equals the product of two copies.
  Matrix3D g = {{{1, 2, 0, 0.5f}, {0, 1, 3, 0}, {4, 0, 1, 0}, {1, 1, 1, 1}}};
  // The copies are taken before g is multiplied by itself, so they give the product without
  // aliasing.
  Matrix3D left = g, right = g;
  MatrixMultiply(&left, &right);
  MatrixMultiply(&g, &g);
  ExpectMatrixNear(g, left, 0.0f);
  EXPECT_FLOAT_EQ(g.m[0][0], 1 * 1 + 2 * 0 + 0 * 4 + 0.5f * 1);
}

TEST(Math, ComposedStepsApplyInTheOrderTheyAreMultiplied) {
  // Accumulator x translate x rotate: move first, then turn about the origin.
  Matrix3D acc = MatrixIdentity;
  MatrixWorldTranslateXYZ(1, 0, 0);
  MatrixMultiply(&acc, &MatrixWorld);
  MatrixWorldRotateY(HALF_PI);
  MatrixMultiply(&acc, &MatrixWorld);
  // (1, 0, 0) moves to (2, 0, 0), and the quarter turn takes x to -z, giving (0, 0, -2).
  ExpectPointNear(TransformPoint(acc, {1, 0, 0}), {0, 0, -2});

  // The reverse order turns in place and then moves.
  acc = MatrixIdentity;
  MatrixWorldRotateY(HALF_PI);
  MatrixMultiply(&acc, &MatrixWorld);
  MatrixWorldTranslateXYZ(1, 0, 0);
  MatrixMultiply(&acc, &MatrixWorld);
  // Here the turn comes first, giving (0, 0, -1), and the move then adds 1 to x.
  ExpectPointNear(TransformPoint(acc, {1, 0, 0}), {1, 0, -1});
}

TEST(Math, PerspectiveOfTheRenderDevice) {
  Matrix3D m = {};
  MatrixPerspective(&m, 0.7853982f, 240.0f / 320.0f, 1.0f, 1000.0f);
  Matrix3D expected = {};
  // The y scale is 1 / tan(fovY / 2) = 2.4142134, and the x scale is that times the aspect 0.75.
  // The depth scale is 1000 / 999, and the depth offset is its negative because near is 1.
  expected.m[0][0] = 1.8106600f;
  expected.m[1][1] = 2.4142134f;
  expected.m[2][2] = 1.0010010f;
  expected.m[2][3] = 1.0f;
  expected.m[3][2] = -1.0010010f;
  // With this entry and m[2][3] both 1, w comes out as z + 1.
  expected.m[3][3] = 1.0f;
  ExpectMatrixNear(m, expected, 1e-6f);
}

TEST(Math, DegeneratePerspectivesLeaveTheTargetUntouched) {
  struct Case {
    const char* name;
    float fovY, aspect, zNear, zFar;
  } cases[] = {
      {"near equals far", 0.785f, 0.75f, 10.0f, 10.0f},
      {"near and far closer than 0.01", 0.785f, 0.75f, 10.0f, 10.005f},
      {"zero field of view", 0.0f, 0.75f, 1.0f, 1000.0f},
      {"tiny field of view", 0.01f, 0.75f, 1.0f, 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix3D m;
    // Sixteen different values, 7 to 22, so a write to any entry shows up in the comparison.
    for (int i = 0; i < 16; i++) m.m[i / 4][i % 4] = 7.0f + i;
    Matrix3D before = m;
    MatrixPerspective(&m, c.fovY, c.aspect, c.zNear, c.zFar);
    ExpectMatrixNear(m, before, 0.0f);
  }
}

// Whether a view-space point survives GL's clipping of x, y, z against +-w.
bool InsideClipVolume(const Matrix3D& p, Vector3D v) {
  float clip[4];
  for (int j = 0; j < 4; j++) clip[j] = v.x * p.m[0][j] + v.y * p.m[1][j] + v.z * p.m[2][j] + p.m[3][j];
  for (int j = 0; j < 3; j++)
    if (clip[j] < -clip[3] || clip[j] > clip[3]) return false;
  return true;
}

// At depth d, clip z is 1.001001 * (d - 1) and w is d + 1. Then z >= -w holds from about d =
// 0.0005, and z <= w up to about d = 1999, well past the far value of 1000. The cases lie on both
// sides of each limit.
TEST(Math, DeviceProjectionKeepsDepthsUpToAbout1999) {
  Matrix3D p = {};
  MatrixPerspective(&p, 0.7853982f, 0.75f, 1.0f, 1000.0f);
  struct Case {
    float depth;
    bool inside;
  } cases[] = {{0.0001f, false}, {0.001f, true}, {500.0f, true}, {1500.0f, true}, {1998.0f, true}, {2500.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(InsideClipVolume(p, {0, 0, c.depth}), c.inside);
  }
}

TEST(Math, InverseUndoesATransformAndMayWorkInPlace) {
  Matrix3D acc = MatrixIdentity;
  MatrixWorldRotateY(0.7f);
  MatrixMultiply(&acc, &MatrixWorld);
  MatrixWorldRotateZ(-1.1f);
  MatrixMultiply(&acc, &MatrixWorld);
  MatrixWorldTranslateXYZ(3, -4, 12);
  MatrixMultiply(&acc, &MatrixWorld);
  acc.m[0][0] *= 2.5f;  // a scale too, so this is no mere transpose

  Matrix3D inv;
  MatrixInverse(&inv, &acc);
  Vector3D p = {1.5f, -2, 0.25f};
  // Going through the matrix and back must return the starting point, which also tests the
  // inverse's translation row.
  ExpectPointNear(TransformPoint(inv, TransformPoint(acc, p)), p);

  Matrix3D product = acc;
  MatrixMultiply(&product, &inv);
  ExpectMatrixNear(product, Matrix3D::Identity, 1e-5f);

  Matrix3D same = acc;
  // Source and target are the same matrix; the result must equal the separate-target inverse
  // exactly.
  MatrixInverse(&same, &same);
  ExpectMatrixNear(same, inv, 0.0f);

  // A projective matrix (non-zero last column) inverts as well.
  Matrix3D proj = {};
  MatrixPerspective(&proj, 0.9f, 0.75f, 1.0f, 100.0f);
  Matrix3D projInv;
  MatrixInverse(&projInv, &proj);
  MatrixMultiply(&proj, &projInv);
  ExpectMatrixNear(proj, Matrix3D::Identity, 1e-5f);
}

TEST(Math, InverseOfASingularMatrixIsTheIdentity) {
  Matrix3D cases[] = {
      {},                                                                 // all zero
      {{{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},         // equal rows up to scale
      {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}},  // rank 2
  };
  for (Matrix3D& m : cases) {
    // Left unset on purpose of the check: the inverse must write all 16 entries even when it finds
    // no solution.
    Matrix3D out;
    MatrixInverse(&out, &m);
    ExpectMatrixNear(out, Matrix3D::Identity, 0.0f);
  }
}

TEST(Math, ScalarHelpersWorkInSinglePrecision) {
  // The results are the float results widened, not double-precision ones.
  EXPECT_EQ(Sin(0.1f), (double)sinf(0.1f));
  EXPECT_EQ(Cos(1.2f), (double)cosf(1.2f));
  EXPECT_EQ(ASin(0.3f), (double)asinf(0.3f));
  EXPECT_EQ(ATan(2.0f), (double)atanf(2.0f));
  EXPECT_EQ(Sqrt(2.0f), (double)sqrtf(2.0f));
  EXPECT_EQ(Fabs(-3.5f), 3.5);
  // Guards the checks above: the widened float root of 2 differs from the double one, so a helper
  // computing in double would be noticed.
  EXPECT_NE(Sqrt(2.0f), std::sqrt(2.0));
}

}  // namespace
