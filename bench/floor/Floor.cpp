// The floor program of the benchmark harness (bench/frames): the least a
// picture like the game's can cost under the same GL. It starts as the game
// does (SDL, a 640 x 480 window with a 24-bit depth buffer, no swap interval),
// decodes the two kinds of texture the game's picture is made of (the sky,
// and a mipmapped level texture), then draws frame after frame, as fast as it
// can, until it is asked to quit:
//
// - a blended sky layer over the whole window (depth test off),
// - a depth-tested, blended, trilinear-filtered layer with vertex colours
//   over the whole window, in perspective so its texture is minified more
//   towards the top, as the ground is in the game.
//
// Usage: kelto-floor DATA_FOLDER (the folder holding the baked Data/).
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <stdio.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// Decodes a PNG to RGBA and uploads it; with mipmaps the GL builds the chain.
GLuint LoadFloorTexture(const char* path, bool mipmaps) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 4);
  if (!pixels) return 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  if (mipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  stbi_image_free(pixels);
  return id;
}

// A window-filling quad in clip coordinates: x, y, z, w, then colour, then u, v.
struct FloorVertex {
  float x, y, z, w;
  GLubyte colour[4];
  float u, v;
};

void DrawQuad(const FloorVertex* quad) {
  static const GLushort indices[6] = {0, 1, 2, 0, 2, 3};
  glVertexPointer(4, GL_FLOAT, sizeof(FloorVertex), &quad[0].x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FloorVertex), quad[0].colour);
  glTexCoordPointer(2, GL_FLOAT, sizeof(FloorVertex), &quad[0].u);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
}

void DrawFloorFrame(GLuint sky, GLuint ground) {
  glClearColor(0, 0, 0.745f, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The sky: one picture stretched over the window, blended, no depth.
  static const FloorVertex skyQuad[4] = {{-1, -1, 0.5f, 1, {255, 255, 255, 255}, 0, 1},
                                         {-1, 1, 0.5f, 1, {255, 255, 255, 255}, 0, 0},
                                         {1, 1, 0.5f, 1, {255, 255, 255, 255}, 1, 0},
                                         {1, -1, 0.5f, 1, {255, 255, 255, 255}, 1, 1}};
  glDisable(GL_DEPTH_TEST);
  glBindTexture(GL_TEXTURE_2D, sky);
  DrawQuad(skyQuad);

  // The ground, a plane in perspective: near at the bottom (w 1), where a
  // texel is about a pixel, far at the top (w 16), where the rows read from
  // small mip levels.
  const float nearW = 1, farW = 16;
  static const GLubyte grey = 230;
  const FloorVertex groundQuad[4] = {{-nearW, -nearW, 0.2f * nearW, nearW, {grey, grey, grey, 255}, -1.25f, 0},
                                     {-farW, farW, 0.9f * farW, farW, {grey, grey, grey, 255}, -20, 19},
                                     {farW, farW, 0.9f * farW, farW, {grey, grey, grey, 255}, 20, 19},
                                     {nearW, -nearW, 0.2f * nearW, nearW, {grey, grey, grey, 255}, 1.25f, 0}};
  glEnable(GL_DEPTH_TEST);
  glBindTexture(GL_TEXTURE_2D, ground);
  DrawQuad(groundQuad);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    fprintf(stderr, "usage: kelto-floor DATA_FOLDER (the folder that holds Data/)\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS) < 0) {
    fprintf(stderr, "kelto-floor: SDL could not start: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("Kelto-Dravo 3D floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                        480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    fprintf(stderr, "kelto-floor: no window or GL context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  GLuint sky = LoadFloorTexture("Data/Levels/TestZone/BG.png", false);
  GLuint ground = LoadFloorTexture("Data/Levels/TestZone/Lev01.png", true);
  if (!sky || !ground) {
    fprintf(stderr, "kelto-floor: cannot read the level textures under %s/Data\n", argv[1]);
    SDL_Quit();
    return 1;
  }
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  bool running = true;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) running = false;
    DrawFloorFrame(sky, ground);
    SDL_GL_SwapWindow(window);
  }
  SDL_GL_DeleteContext(context);
  SDL_Quit();
  return 0;
}
