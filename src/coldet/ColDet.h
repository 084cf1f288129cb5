// The collision layer: math types and triangle-mesh ray queries.
// The game was written against a small collision library's interface; this
// layer offers that interface and does the ray work with Bullet.
#pragma once

// Three floats: a point or a direction.
struct Vector3D {
  float x, y, z;
  static const Vector3D Zero;  // (0, 0, 0)
};

// 4x4 matrix stored row by row; points are row vectors multiplied on the
// left, so the translation sits in the fourth row (m[3][0..2]).
struct Matrix3D {
  float m[4][4];
  static const Matrix3D Identity;
  // The general 4x4 inverse; a singular matrix gives the identity.
  Matrix3D Inverse() const;
};

// A set of triangles that answers ray queries.
class CollisionModel3D {
 public:
  virtual ~CollisionModel3D() {}
  // Copies the three points (x, y, z floats each).
  virtual void addTriangle(const float* v1, const float* v2, const float* v3) = 0;
  // Readies the model for queries; call once after the last addTriangle.
  // The search tree itself is built by the first query that reaches the
  // model's box. (A triangle added later makes the next query build it again.)
  virtual void finalize() = 0;
  // Searches origin + t * direction for t from segmin to segmax (the search
  // runs the other way when segmax < segmin); t is measured in lengths of
  // direction, which need not be a unit vector. With closest the hit nearest
  // the segment's start is kept, otherwise any hit. Both faces count. A plane
  // met exactly at either end of the segment is hit, and so is a shared edge
  // or vertex. A model without triangles never hits.
  virtual bool rayCollision(const float origin[3], const float direction[3], bool closest = false, float segmin = 0.0f,
                            float segmax = 3.4e+38F) = 0;
  // The last hit point; false (and nothing written) after a miss.
  virtual bool getCollisionPoint(float point[3], bool modelCoordinates = true) const = 0;
  // The last hit triangle's three vertices, in the order they were added;
  // t2 is never written. False (and nothing written) after a miss.
  virtual bool getCollidingTriangles(float t1[9], float t2[9], bool modelCoordinates = true) const = 0;
};

// A new, empty model. The caller owns it and deletes it.
CollisionModel3D* newCollisionModel3D(bool isStatic = false);
