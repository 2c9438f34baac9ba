// The small read-only questions the remastered renderers ask of the game's tables.
#pragma once

#include <stdint.h>

#include "host/snapshot/snapshot_registry.h"

// Object types 1 to 556; any other makes these return 0 or null.
const char *QorSnapshotExport_ModelName(int32_t object_type);
// A texture type's sprite group and how its frames are addressed. The index flag is the type's
// animated flag, not the OPT-model kind bit (which a texture type never has): 1 for an animated
// type, whose frame n is the group's sprite at position n - 1; 0 for a still type, whose one
// picture is the sprite whose id is `id` (its line column) whatever frame is asked.
int QorSnapshotExport_ModelTextureBinding(int32_t object_type, int32_t *texture_id, int32_t *flag, int32_t *id);
int QorSnapshotExport_ModelTexFrame(int32_t object_type, int32_t frame, int32_t *a, int32_t *b, int32_t *size);
int32_t QorSnapshotExport_ModelFrameCount(int32_t object_type);
int32_t QorSnapshotExport_ModelMeshTypes(int32_t object_type, uint8_t out[50]);
int QorSnapshotExport_ComponentTargetGeometry(int32_t object_type, int32_t mesh, float centre[3], int32_t *extent);

void QorSnapshotExport_ColorToRgba(uint16_t pixel, uint8_t out[4]);
uint32_t QorSnapshotExport_FlightPaletteColor(uint8_t index);
int32_t QorSnapshotExport_FlightColorCodePaletteIndex(int32_t character);
int QorSnapshotExport_PointLightForObject(int32_t object_type, int32_t genus, int32_t subtype, int32_t value,
                                          int32_t counter, int32_t brightness, float colour[3], float *intensity,
                                          int32_t *radius);
