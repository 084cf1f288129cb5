// Writers for the game's binary formats, the mirror of the readers: the same
// little-endian byte order, field by field. The bake tool writes the default
// data set with them and the tests build their fixtures with them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/Reader.h"

// Little-endian appends.
void WriteU8(std::vector<uint8_t>* out, uint8_t value);
void WriteU16(std::vector<uint8_t>* out, uint16_t value);
void WriteU32(std::vector<uint8_t>* out, uint32_t value);
void WriteFloat(std::vector<uint8_t>* out, float value);
void WriteBytes(std::vector<uint8_t>* out, const void* data, size_t count);
// Writes bytes to a file (created or truncated); false when it cannot.
bool WriteBytesFile(const std::vector<uint8_t>& bytes, const char* path);

// A .tmf model: vertex count, 32-byte vertices, index count, indices.
void WriteModel(std::vector<uint8_t>* out, const TMF* model);
bool WriteModelFile(const TMF* model, const char* path);
