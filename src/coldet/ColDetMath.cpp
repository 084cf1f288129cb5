// The collision layer's math constants and the general 4x4 inverse.
#include <cmath>

#include "coldet/ColDet.h"

const Vector3D Vector3D::Zero = {0.0f, 0.0f, 0.0f};

// Inverse also returns this as its fallback result.
const Matrix3D Matrix3D::Identity = {
    {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};

// Cofactor expansion in double precision: the matrices are small and rare
// enough that accuracy matters more than speed.
Matrix3D Matrix3D::Inverse() const {
  double a[16];
  // Flattened row by row, so a[6] is m[1][2]; widening here keeps the products below in double.
  for (int i = 0; i < 16; i++) a[i] = m[i / 4][i % 4];

  double inv[16];
  // Fills inv with the adjugate, the transposed matrix of cofactors: inv[4 * r + c] is the signed
  // 3x3 determinant left when row c and column r of a are removed. inv[1] leaves out row 1 and
  // column 0 and is negated because 1 + 0 is odd. The indices already hold the transposition, so
  // nothing is swapped later.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];

  // Expands along row 0 of a, whose cofactors lie in column 0 of inv. For a diagonal of 2, 2, 2,
  // 1, inv[0] is 4 and det is 8.
  double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];

  // Singular when the determinant vanishes relative to the entries' scale
  // (rounding keeps an exactly singular float matrix from giving exactly 0).
  double scale = 0.0;
  for (int i = 0; i < 16; i++) scale = fmax(scale, fabs(a[i]));
  // A determinant sums products of four entries, so doubling the matrix multiplies det and scale4
  // alike by 16 and leaves the test below unchanged.
  double scale4 = scale * scale * scale * scale;
  // fmax passes over a NaN entry, so scale cannot reveal one; it shows in det instead.
  if (!std::isfinite(det) || scale4 == 0.0 || fabs(det) <= 1e-12 * scale4) return Identity;

  Matrix3D r;
  // Narrowed to float only after the division: the diagonal above gives 4 / 8 = 0.5 and 8 / 8 = 1.
  for (int i = 0; i < 16; i++) r.m[i / 4][i % 4] = (float)(inv[i] / det);
  return r;
}
