// Decoding the start's pictures ahead, on a second thread. While the main
// thread creates the window and the GL context (a tenth of a second and more
// under a software GL, one core busy), the pictures the start then loads are
// decoded on another core, and LoadTexture takes each one ready instead of
// decoding it itself. What it takes is exactly what it would have decoded:
// the same file, by the same decoder; a file the thread could not decode is
// left to LoadTexture, which then gives the same refusal as ever.
#pragma once
#include <cstddef>
#include <cstdint>

// What the pictures decoded ahead may hold before the thread waits for the
// loaders: far more than the game's own pictures (4 MB), little beside the
// memory a level takes.
enum : size_t { PREFETCH_HELD_BYTES = 64u << 20 };

// Starts decoding the files at paths (data paths, passed through the mod
// redirection here, on the calling thread), in that order. Decoding pauses
// while the pictures not yet taken hold more than heldBytesLimit bytes, so
// large pictures are not all held at once. Does nothing while an earlier
// prefetch has not been ended.
void StartTexturePrefetch(const char* const* paths, int count, size_t heldBytesLimit = PREFETCH_HELD_BYTES);

// The pixels decoded ahead for the (already redirected) file at path, as RGBA,
// waiting for them if they are not ready; the caller frees them with
// stbi_image_free. Null when the file was not asked for, was taken already,
// or could not be decoded: the caller then reads the file itself.
uint8_t* TakePrefetchedPicture(const char* path, int* width, int* height);

// Stops the thread (pictures not yet decoded are left) and frees every picture
// nobody took; returns how many it freed. Safe to call when none is running.
int EndTexturePrefetch();
