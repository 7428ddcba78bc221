// Finding the resources embedded in a device image file without loading it, and numbering its
// icon groups as the platform does. Pure functions on bytes; not an SDK header.
//
// A device image carries its compiled .res between the hidden symbols ppc_res_<name>_begin and
// ppc_res_<name>_end (see cmake/Resources.cmake); they are found through the ELF symbol table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "res/types.h"

namespace coredll {

// Largest .res accepted from a file, and largest symbol or string table read to find it.
constexpr uint64_t kMaxImageResources = 16u << 20;
constexpr uint64_t kMaxImageTable = 32u << 20;

// Reads exactly size bytes at offset into out; false when it cannot.
using ReadAt = bool (*)(void* context, uint64_t offset, size_t size, uint8_t* out);

// The embedded .res of an ELF image. Nothing when the file is not a 64-bit little-endian ELF
// image, has no symbol table or no resources, or when any table or symbol lies outside it.
std::optional<std::vector<uint8_t>> FindEmbeddedResources(ReadAt read, void* context,
                                                          uint64_t fileSize);
std::optional<std::vector<uint8_t>> FindEmbeddedResources(std::span<const uint8_t> file);

// The icon groups of a .res in the order the platform numbers them: named groups first (by
// name, case-insensitively), then ordinals ascending. Empty for a .res that does not parse.
std::vector<res::ResId> IconGroups(std::span<const uint8_t> resources);

}  // namespace coredll
