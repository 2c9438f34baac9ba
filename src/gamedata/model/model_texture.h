// OPT texture palettes for the classic renderer, the shared white texture and the hyperspace
// tunnel frames; and the pooled, reference-counted hardware texture records (D3DINFO) that
// models share by texture id.
#pragma once

#include <stdint.h>

#include "classic_render/std3d.h"
#include "gamedata/opt_model.h"

#define D3DINFO_POOL_SIZE 1624
#define D3DINFO_MAX_LEVELS 6
#define D3D_LIGHTMAP_SCRATCH_SIZE 87360
// Entries of a palette: 16 shade tables of 256 colours.
#define MODEL_PALETTE_ENTRIES 4096
#define MODEL_PALETTE_SUBSTITUTE_ENTRY 256
#define MODEL_PALETTE_LIT_COUNT_ENTRY 2304
#define MODEL_WHITE_TEXTURE_SIZE (110 + OPT_PALETTE_SIZE)

struct D3DINFO {
    uint32_t texture_id;
    uint16_t reference_count;
    OptTextureHeader header;
    uint8_t alpha;
    int32_t level_count;
    Std3DTextureSurface *levels[D3DINFO_MAX_LEVELS];
    Std3DTextureSurface *light_maps[D3DINFO_MAX_LEVELS];
    D3DINFO *next;
    D3DINFO *previous;
    uint32_t bridge_id;
};
static_assert(sizeof(void *) != 8 || sizeof(D3DINFO) == 160, "hardware texture record");

extern D3DINFO g_d3dInfoPool[D3DINFO_POOL_SIZE];
extern D3DINFO *g_d3dInfoFreeListHead;
extern D3DINFO *g_d3dInfoListHead;
extern int32_t g_d3dInfoActiveCount;
extern uint32_t g_nextD3DInfoBridgeRefId;
extern uint8_t g_d3dLightmapScratchPixels[D3D_LIGHTMAP_SCRATCH_SIZE];

void D3DInfo_InitPool(void);
D3DINFO *D3DInfo_CreateFromOptTexture(const char *name, uint32_t texture_id, const OptTextureHeader *header,
                                      uint8_t *pixels, uint8_t *alpha, uint16_t *colour_table,
                                      uint16_t *illumination_table);
void D3DInfo_Release(D3DINFO *record);
void D3DInfo_ReleaseAll(void);
D3DINFO *D3DInfo_FindByBridgeId(uint32_t bridge_id);

extern uint8_t g_defaultWhiteTexture[MODEL_WHITE_TEXTURE_SIZE];
extern uint8_t *g_defaultWhiteTextureDescPtr;
extern const uint8_t g_defaultWhiteTextureRgb24[64 * 3];
extern uint8_t g_defaultWhiteTextureBuildScratch[64 + OPT_PALETTE_SIZE];

void OptModel_PrepareTexturePalette(uint16_t *palette);
void ModelTexture_FilterHardwarePalette(uint16_t *palette);
void OptModel_ScaleTexturePaletteBrightness16Bpp(float factor, const uint16_t *source, uint16_t *destination,
                                                 int32_t count, int is555);
// The loader's form: one shade table.
void OptModel_ScaleTexturePaletteBrightness16Bpp256(float factor, const uint16_t *source, uint16_t *destination,
                                                    int is555);
int ModelTexture_IsHardwareFormat555(void);
// One colour of the shade rule: 5-bit components, table 0 to 15.
uint16_t ModelTexture_ShadeColour(int32_t red, int32_t green, int32_t blue, int32_t table);
void ModelTexture_BuildPalettedShadeTable(uint8_t *out, const uint8_t *pixels, int32_t width, int32_t height);
uint8_t *ModelTexture_GetDefaultWhiteTexture(void);
void ModelTexture_CacheHyperspaceTunnelFrames(void);

// Mip levels a texture's records carry, limited to the levels its pixel bytes hold; the bytes
// of those levels go to out_chain_bytes.
int32_t D3DInfo_LevelCount(const OptTextureHeader *header, int64_t *out_chain_bytes);
