#include "platform/WindowIcon.h"

#include <SDL2/SDL.h>
#include <stb_image.h>

#include "assets/Reader.h"
#include "core/KeltoEngine.h"

void SetWindowIcon() {
  if (!Window) return;
  // Read like every data file: through the mods and only from a regular file.
  FileInfo file;
  LoadFile(&file, "Data/Icon.png");
  if (!file.data) return;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(file.data, file.length, &width, &height, &channels, 4);
  delete[] file.data;
  if (!pixels) return;
  // Bytes R, G, B, A in memory, whatever the machine's byte order.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon) {
    SDL_SetWindowIcon(Window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}
