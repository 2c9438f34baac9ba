// Writes a glTF document held as cgltf records: JSON text, a .gltf file or a binary glTF. Each
// node's KELVO_flight_model entry is written verbatim inside its "extensions", and when the
// document lists that extension as used, "extensionsUsed" holds the standard extensions found
// and then "KELVO_flight_model" last; it is never required. Covers what the program's documents
// hold: scenes, nodes, meshes with material variants, materials with texture transforms and
// emissive strength, textures (with a KHR_texture_basisu image), samplers, images, accessors, buffer views and buffers.
#pragma once

#include <cgltf.h>
#include <stddef.h>
#include <stdint.h>

// Like cgltf_write: the bytes the text needs including its NUL; writes at most `size`.
cgltf_size Kelvo_GltfWrite(const cgltf_data *data, char *buffer, cgltf_size size);
// A binary glTF with data->bin as its binary chunk, as a heap block (free).
bool Kelvo_GltfWriteGlb(const cgltf_data *data, uint8_t **out_bytes, size_t *out_size);
// `glb` chooses the binary form; the file appears whole or not at all.
bool Kelvo_GltfWriteFile(const cgltf_data *data, const char *path, int glb);
