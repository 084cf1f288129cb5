#include "world/ViewVolume.h"

#include <GL/gl.h>

#include <cmath>

// What lies this far outside a plane (world units) surely yields no pixel;
// anything closer is drawn and left to the GL's own clipping.
static const float CULL_MARGIN = 0.1f;

void FindViewVolume(const float modelview[16], const float projection[16], ViewVolume* volume) {
  const float* mv = modelview;
  const float* p = projection;
  float c[16];
  // c = p x mv, column-major: row i of c maps a point to clip coordinate i.
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++) {
      float sum = 0;
      for (int k = 0; k < 4; k++) sum += p[k * 4 + row] * mv[col * 4 + k];
      c[col * 4 + row] = sum;
    }
  // Inside is -w <= x, y, z <= w: the planes w + x, w - x, w + y, ...
  for (int i = 0; i < 6; i++) {
    int axis = i / 2;
    float sign = (i % 2) ? -1.0f : 1.0f;
    float* plane = volume->planes[i];
    for (int k = 0; k < 4; k++) plane[k] = c[k * 4 + 3] + sign * c[k * 4 + axis];
    float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    volume->used[i] = length > 1e-6f && std::isfinite(length) && std::isfinite(plane[3]);
    if (volume->used[i])
      for (int k = 0; k < 4; k++) plane[k] /= length;
  }
}

void ReadViewVolume(ViewVolume* volume) {
  float mv[16], p[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  FindViewVolume(mv, p, volume);
}

bool IsBoxOutsideView(const ViewVolume& volume, const float lo[3], const float hi[3]) {
  for (int i = 0; i < 6; i++) {
    if (!volume.used[i]) continue;
    const float* p = volume.planes[i];
    // The corner farthest inside this plane.
    float best = p[3] + p[0] * (p[0] > 0 ? hi[0] : lo[0]) + p[1] * (p[1] > 0 ? hi[1] : lo[1]) +
                 p[2] * (p[2] > 0 ? hi[2] : lo[2]);
    if (best < -CULL_MARGIN) return true;
  }
  return false;
}

bool IsBallOutsideView(const ViewVolume& volume, const Vector3D& centre, float radius) {
  for (int i = 0; i < 6; i++) {
    if (!volume.used[i]) continue;
    const float* p = volume.planes[i];
    float distance = p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3];
    // NaN compares false: a ball that is not a number is kept.
    if (distance + radius < -CULL_MARGIN) return true;
  }
  return false;
}
