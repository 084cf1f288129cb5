// A node's turn in an animation: the game's three angles, the rotation they
// make, and the glTF quaternion of the same turn.
//
// The game turns a node first about x by its first angle (rotationZ), then
// about y (rotationY), then about z (rotationX), all in its own left-handed
// axes, so in column-vector form R = Rz(third) * Ry(second) * Rx(first).
// Matrices here are 3 x 3, row-major, acting on column vectors.
#pragma once

// The game-axis rotation of the three angles (radians, in the file's order).
void ComposeNodeRotation(double aboutX, double aboutY, double aboutZ, double rotation[9]);
// The three angles (radians) of a game-axis rotation; the middle one lies
// within -90..90 degrees, the others within -180..180.
void FindNodeAngles(const double rotation[9], double* aboutX, double* aboutY, double* aboutZ);
// The same turn seen in the other frame (game to glTF or back): the axis
// conversion mirrors z, so entries that mix z with x or y change sign.
void ConvertRotationAxes(double rotation[9]);
// Unit quaternion (x, y, z, w) to rotation and back.
void QuaternionToRotation(const double q[4], double rotation[9]);
void RotationToQuaternion(const double rotation[9], double q[4]);
// Makes the columns unit length and square to each other (taking out scale).
void OrthonormaliseRotation(double rotation[9]);
// The angle in degrees between two rotations.
double GetRotationDifference(const double a[9], const double b[9]);
