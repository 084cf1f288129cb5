// Scalar helpers and the matrix operations on the collision layer's
// Vector3D and Matrix3D. Points are row vectors multiplied on the left, so a
// product A x B applies A first; the translation sits in the fourth row.
#pragma once
#include "coldet/ColDet.h"

extern Matrix3D MatrixWorld;   // scratch result of the builders below
extern Matrix3D MatrixObject;  // accumulator in which callers compose an object's transform

// Single-precision helpers, widened to double on return.
double Cos(float a);
double Sin(float a);
double ASin(float x);
double ATan(float x);
// Sqrt and Fabs have no caller in the game; kept to complete the set.
double Sqrt(float x);
double Fabs(float x);

// m becomes the identity.
void IdentityMatrix(Matrix3D* m);
// a becomes a x b (a applied first); a and b may be the same matrix.
void MatrixMultiply(Matrix3D* a, Matrix3D* b);
// Perspective projection; fovY vertical, aspect is height / width. Degenerate
// input (near equal to far, or a field of view near 0) leaves m untouched.
void MatrixPerspective(Matrix3D* m, float fovY, float aspect, float zNear, float zFar);
// out becomes the inverse of in (identity when in is singular); out may be in.
void MatrixInverse(Matrix3D* out, Matrix3D* in);

// Builders: each overwrites all of MatrixWorld, starting from MatrixIdentity.
void MatrixWorldTranslateXYZ(float x, float y, float z);
// Turns about the z axis (x towards y); the name is historical.
void MatrixWorldRotateX(float a);
// Turns about the y axis (z towards x).
void MatrixWorldRotateY(float a);
// Turns about the x axis (y towards z); the name is historical.
void MatrixWorldRotateZ(float a);

// The same builders, then MatrixWorld is loaded as the world transform.
// The X and Z forms have no caller in the game; kept to complete the set.
void MatrixWorldSetTranslateXYZ(float x, float y, float z);
void MatrixWorldSetRotateX(float a);
void MatrixWorldSetRotateY(float a);
void MatrixWorldSetRotateZ(float a);

// m becomes m x MatrixWorld: the builder just run is applied after what m
// holds. Every composition of an object's transform is a run of these.
void MultiplyByWorld(Matrix3D* m);
// MatrixObject becomes the transform of an object turned by rotY, rotZ and
// rotX (the builders' axes, in that order) and then placed at (x, y, z).
void ComposeObjectMatrix(float rotY, float rotZ, float rotX, float x, float y, float z);
