// The level objects: the ring (a reflection-mapped gold torus), the spring,
// the sparkle of a collected ring and the drop shadow.
#include "Bake.h"
#include "Geometry.h"
#include "Textures.h"

// The ring stands upright in the x-y plane round its centre, so spinning it
// about y shows it edge-on and face-on in turn. Its outer edge (3.9) keeps
// the lowest ring, whose centre is 5 above the floor, clear of it.
static const float RING_RADIUS = 3.2f;
static const float RING_TUBE = 0.7f;

// The spring's origin is its centre 1.5 above the floor: the base stands on
// the floor, the coil rises from it, the red plate sits on top.
static const float SPRING_FLOOR = -1.5f;

static Mesh MakeRingMesh() {
  Mesh mesh;
  AppendTorus(&mesh, RING_RADIUS, RING_TUBE, 40, 14);
  return mesh;
}

static Mesh MakeSpringMesh() {
  Mesh mesh;
  // Atlas quarters of Spring.png: plate, coil, base, stripes.
  AppendCylinder(&mesh, 3.4f, SPRING_FLOOR, SPRING_FLOOR + 0.9f, 24, 0.52f, 0.52f, 0.98f, 0.98f);
  AppendHelix(&mesh, 2.2f, 0.38f, SPRING_FLOOR + 0.9f, SPRING_FLOOR + 3.9f, 4.0f, 20, 8, 0.52f, 0.02f, 0.98f, 0.48f);
  Mesh plate;
  AppendCylinder(&plate, 3.0f, SPRING_FLOOR + 3.9f, SPRING_FLOOR + 4.7f, 24, 0.02f, 0.02f, 0.48f, 0.48f);
  AppendMesh(&mesh, plate);
  return mesh;
}

static bool WritePicture(const std::string& path, const Picture& picture) {
  return WritePng(path, picture.width, picture.height, picture.rgba.data());
}

bool BakeObjects(const std::string& out) {
  std::string general = out + "/Data/Objects/General/";
  return WriteMeshModel(general + "Ring.tmf", MakeRingMesh()) &&
         WritePicture(general + "Ring.png", MakeGoldTexture()) &&
         WriteMeshModel(general + "Spring.tmf", MakeSpringMesh()) &&
         WritePicture(general + "Spring.png", MakeSpringTexture()) &&
         WritePicture(general + "Sparkle.png", MakeSparkleTexture()) &&
         WritePicture(out + "/Data/Objects/Shadow.png", MakeShadowTexture());
}
