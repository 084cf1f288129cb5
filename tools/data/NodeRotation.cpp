/*
 * Converts a turn between three angles, a 3 x 3 matrix and a quaternion, and measures how far two
 * turns lie apart. The matrix is the common form: angles and quaternions are each converted to and
 * from it, and the change between game and glTF axes is made on it. The functions share no state.
 * Those that read a matrix expect a pure rotation, so scale has to be taken out with
 * OrthonormaliseRotation first.
 */
#include "NodeRotation.h"

#include <cmath>

void ComposeNodeRotation(double aboutX, double aboutY, double aboutZ, double r[9]) {
  double ca = std::cos(aboutX), sa = std::sin(aboutX);
  double cb = std::cos(aboutY), sb = std::sin(aboutY);
  double cc = std::cos(aboutZ), sc = std::sin(aboutZ);
  // Rz(c) * Ry(b) * Rx(a)
  r[0] = cc * cb, r[1] = cc * sb * sa - sc * ca, r[2] = cc * sb * ca + sc * sa;
  r[3] = sc * cb, r[4] = sc * sb * sa + cc * ca, r[5] = sc * sb * ca - cc * sa;
  r[6] = -sb, r[7] = cb * sa, r[8] = cb * ca;
}

void FindNodeAngles(const double r[9], double* aboutX, double* aboutY, double* aboutZ) {
  double sb = -r[6];
  // Rounding can push the value just past 1, where asin gives NaN.
  sb = sb > 1.0 ? 1.0 : (sb < -1.0 ? -1.0 : sb);
  *aboutY = std::asin(sb);
  // Near a quarter turn cos(aboutY) vanishes, and with it the four entries read here. Only x minus
  // z (or x plus z at -90) can then be told: angles 30, 90, 10 come back as 20, 90, 0.
  if (std::fabs(sb) < 0.9999999) {
    *aboutX = std::atan2(r[7], r[8]);
    *aboutZ = std::atan2(r[3], r[0]);
  } else {
    // Turned a quarter about y: x and z turn about the same axis; all goes to x.
    *aboutZ = 0.0;
    *aboutX = sb > 0 ? std::atan2(r[1], r[4]) : std::atan2(-r[1], r[4]);
  }
}

// Applying it twice restores the matrix. r[8] keeps its sign because z is mirrored on both sides.
void ConvertRotationAxes(double r[9]) { r[2] = -r[2], r[5] = -r[5], r[6] = -r[6], r[7] = -r[7]; }

void QuaternionToRotation(const double q[4], double r[9]) {
  double x = q[0], y = q[1], z = q[2], w = q[3];
  double length = std::sqrt(x * x + y * y + z * z + w * w);
  // Written as a negated test so that NaN also ends up as no turn.
  if (!(length > 0.0) || !std::isfinite(length)) {
    x = y = z = 0.0, w = 1.0;
  } else {
    x /= length, y /= length, z /= length, w /= length;
  }
  r[0] = 1 - 2 * (y * y + z * z), r[1] = 2 * (x * y - z * w), r[2] = 2 * (x * z + y * w);
  r[3] = 2 * (x * y + z * w), r[4] = 1 - 2 * (x * x + z * z), r[5] = 2 * (y * z - x * w);
  r[6] = 2 * (x * z - y * w), r[7] = 2 * (y * z + x * w), r[8] = 1 - 2 * (x * x + y * y);
}

void RotationToQuaternion(const double r[9], double q[4]) {
  double trace = r[0] + r[4] + r[8];
  // Each branch works out a component that is not near zero first, because the others are divided
  // by it. A half turn about x has diagonal 1, -1, -1 and trace -1, so the second branch takes s =
  // 4 and gives (1, 0, 0, 0).
  if (trace > 0.0) {
    double s = std::sqrt(trace + 1.0) * 2.0;
    q[3] = 0.25 * s, q[0] = (r[7] - r[5]) / s, q[1] = (r[2] - r[6]) / s, q[2] = (r[3] - r[1]) / s;
  } else if (r[0] > r[4] && r[0] > r[8]) {
    double s = std::sqrt(1.0 + r[0] - r[4] - r[8]) * 2.0;
    q[3] = (r[7] - r[5]) / s, q[0] = 0.25 * s, q[1] = (r[1] + r[3]) / s, q[2] = (r[2] + r[6]) / s;
  } else if (r[4] > r[8]) {
    double s = std::sqrt(1.0 + r[4] - r[0] - r[8]) * 2.0;
    q[3] = (r[2] - r[6]) / s, q[0] = (r[1] + r[3]) / s, q[1] = 0.25 * s, q[2] = (r[5] + r[7]) / s;
  } else {
    double s = std::sqrt(1.0 + r[8] - r[0] - r[4]) * 2.0;
    q[3] = (r[3] - r[1]) / s, q[0] = (r[2] + r[6]) / s, q[1] = (r[5] + r[7]) / s, q[2] = 0.25 * s;
  }
  double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (int k = 0; k < 4; ++k) q[k] /= length;
  // One sign for the same turn, so neighbouring keys interpolate the short way.
  if (q[3] < 0.0)
    for (int k = 0; k < 4; ++k) q[k] = -q[k];
}

// The third column is rebuilt as a cross product and its input is never read, so a mirrored matrix
// comes out as a plain rotation.
void OrthonormaliseRotation(double r[9]) {
  // Gram-Schmidt on the columns, then the third from the first two.
  double c0[3] = {r[0], r[3], r[6]}, c1[3] = {r[1], r[4], r[7]};
  double l0 = std::sqrt(c0[0] * c0[0] + c0[1] * c0[1] + c0[2] * c0[2]);
  if (!(l0 > 0.0)) {
    double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) r[k] = identity[k];
    return;
  }
  for (double& c : c0) c /= l0;
  double d = c0[0] * c1[0] + c0[1] * c1[1] + c0[2] * c1[2];
  for (int k = 0; k < 3; ++k) c1[k] -= d * c0[k];
  double l1 = std::sqrt(c1[0] * c1[0] + c1[1] * c1[1] + c1[2] * c1[2]);
  if (!(l1 > 0.0)) {
    // The second column has no part square to the first: pick any.
    double pick[3] = {std::fabs(c0[0]) < 0.9 ? 1.0 : 0.0, std::fabs(c0[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    // The pick is x, or y when the first column lies nearly along x, so a usable part is left
    // after the subtraction. Its z is 0, hence two terms.
    d = c0[0] * pick[0] + c0[1] * pick[1];
    for (int k = 0; k < 3; ++k) c1[k] = pick[k] - d * c0[k];
    l1 = std::sqrt(c1[0] * c1[0] + c1[1] * c1[1] + c1[2] * c1[2]);
  }
  for (double& c : c1) c /= l1;
  double c2[3] = {c0[1] * c1[2] - c0[2] * c1[1], c0[2] * c1[0] - c0[0] * c1[2], c0[0] * c1[1] - c0[1] * c1[0]};
  for (int k = 0; k < 3; ++k) r[k * 3] = c0[k], r[k * 3 + 1] = c1[k], r[k * 3 + 2] = c2[k];
}

double GetRotationDifference(const double a[9], const double b[9]) {
  // trace(A^T B) = 1 + 2 cos(angle)
  double trace = 0.0;
  // Against no turn, a quarter turn sums to 1, so c is 0 and the result 90 degrees.
  for (int k = 0; k < 9; ++k) trace += a[k] * b[k];
  double c = (trace - 1.0) * 0.5;
  // Equal rotations can sum to slightly over 3, and acos would give NaN.
  c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
  return std::acos(c) * 180.0 / 3.14159265358979323846;
}
