// The 2D draw list: the one path by which the remastered 2D layers put sprites, fills, frames,
// lines, projected lines, free quads and rounded rectangles on the GPU. Records draw in the order
// added; consecutive sprites sharing texture, blend, sampler and scissor become one instanced
// draw. A list renders into a pass of its own or, prepared first, into a pass its caller opened.
// The shaders, samplers and pipeline caches are shared by all lists and go with the last one.
// Logs on "kelvo.scene". Render thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/render_backend.h"

#define KELVO_DRAW_LIST_DEFAULT_CAPACITY 4096
#define KELVO_DRAW_LIST_PIPELINE_CACHE 24
#define KELVO_DRAW_LIST_SPRITE_INSTANCE_BYTES 80
#define KELVO_DRAW_LIST_RRECT_INSTANCE_BYTES 112
#define KELVO_DRAW_LIST_QUAD_UNIFORM_BYTES 128
#define KELVO_DRAW_LIST_PAYLOAD_BYTES 132
#define KELVO_DRAW_LIST_FIRST_STORAGE_BYTES 4096

enum {
    KELVO_DRAW_LIST_SPRITE = 0,  // also fills and frame edges
    KELVO_DRAW_LIST_QUAD = 1,    // also lines and projected lines
    KELVO_DRAW_LIST_RRECT = 2,
};

// Blend 1 is premultiplied-alpha blending, any other value replaces the target. Sampler 1 is
// linear, any other value nearest. A scissor (x, y, width, height in target pixels) with a width
// or height below 1 means the whole target.
struct KelvoDrawListSprite {
    KelvoTexture *texture;
    float uv[4];        // u_min, v_min, u_max, v_max
    float dest[4];      // x, y, width, height; origin top left
    float color[4];     // premultiplied linear RGBA
    float reserved[4];  // passed through to the instance
    int32_t blend;
    int32_t sampler;
    float reserved2[2];
    float reserved1;
    int32_t scissor[4];
};
static_assert(sizeof(KelvoDrawListSprite) == 112, "sprite record");

struct KelvoDrawListQuad {
    KelvoTexture *texture;
    float corners[4][4];  // x, y, u, v per corner, triangle-strip order, target pixels
    float w[4];           // 0 becomes 1 when added
    float depth[4];       // used only with the depth test
    float color[4];
    float secondary[4];  // passed through
    int32_t blend;
    int32_t sampler;
    int32_t depth_test;
    int32_t scissor[4];
};
static_assert(sizeof(KelvoDrawListQuad) == 168, "quad record");

struct KelvoDrawListRRect {
    float rect[4];   // x, y, width, height
    float shape[4];  // the first three not below 0, the fourth not below 1
    float params[5][4];
    int32_t scissor[4];
};
static_assert(sizeof(KelvoDrawListRRect) == 128, "rrect record");

// The payload holds the 80-byte sprite instance, the 128-byte quad uniform in target pixels
// (converted at encode) or the 112-byte rrect instance.
struct KelvoDrawListRecord {
    uint8_t kind;
    uint8_t depth_test;
    uint8_t pad[2];
    int32_t blend;
    int32_t sampler;
    int32_t instance_index;
    KelvoTexture *texture;  // none for rrects
    int32_t scissor[4];
    uint8_t payload[KELVO_DRAW_LIST_PAYLOAD_BYTES];
    uint8_t tail_pad[4];
};
static_assert(sizeof(KelvoDrawListRecord) == 176, "draw-list record");
static_assert(offsetof(KelvoDrawListRecord, payload) == 40, "payload after the scissor");

struct KelvoDrawList {
    KelvoDrawListRecord *records;
    uint8_t *sprite_instances;  // capacity x 80 bytes
    KelvoBuffer *sprite_buffer;
    uint32_t sprite_buffer_capacity;
    int32_t sprite_instance_count;
    uint8_t *rrect_instances;  // capacity x 112 bytes, made on the first rrect
    KelvoBuffer *rrect_buffer;
    uint32_t rrect_buffer_capacity;
    int32_t rrect_instance_count;
    int32_t capacity, count, dropped;
    int32_t begun, prepared, storage_error_reported;
    KelvoTexture *target;
    int32_t width, height;
    int32_t load;  // nonzero keeps the target's contents in a self-contained render
    float clear_color[4];
};

// Null when an allocation fails; a capacity below 1 becomes 4,096.
KelvoDrawList *KelvoDrawList_Create(int32_t capacity);
void KelvoDrawList_Destroy(KelvoDrawList *list);
// Sizes below 1 become 1; a null clear colour is transparent black. Null for a null list.
KelvoDrawList *KelvoDrawList_Begin(KelvoDrawList *list, KelvoTexture *target, int32_t width, int32_t height,
                                   int32_t load, const float *clear_color);
// The target pixels record `index` can write (its shape one pixel wider on every side, cut by
// its scissor and the target); 0 when none.
int KelvoDrawList_RecordBounds(const KelvoDrawList *list, int32_t index, KelvoRect *out);
void KelvoDrawList_AddSprite(KelvoDrawList *list, const KelvoDrawListSprite *sprite);
void KelvoDrawList_AddQuad4(KelvoDrawList *list, const KelvoDrawListQuad *quad);
void KelvoDrawList_AddRRect(KelvoDrawList *list, const KelvoDrawListRRect *rrect);
void KelvoDrawList_AddFill(KelvoDrawList *list, float x, float y, float width, float height, const float *color,
                           int32_t blend, const int32_t *scissor);
void KelvoDrawList_AddFrame(KelvoDrawList *list, float x, float y, float width, float height, float thickness,
                            const float *color, int32_t blend, const int32_t *scissor);
void KelvoDrawList_AddLine(KelvoDrawList *list, float x0, float y0, float x1, float y1, float thickness,
                           const float *color, int32_t blend, const int32_t *scissor);
// z0 and z1 are the ends' view depths (above 0); near is the camera's near-plane distance.
void KelvoDrawList_AddProjectedLine(KelvoDrawList *list, float x0, float y0, float z0, float x1, float y1, float z1,
                                    float near_plane, float thickness, const float *color, int32_t blend,
                                    const int32_t *scissor);
// Outside any render pass; 1 on success.
int KelvoDrawList_Prepare(KelvoDrawList *list, KelvoCommandBuffer *command_buffer);
// Into a pass the caller opened on `target`, after KelvoDrawList_Prepare.
void KelvoDrawList_RenderIntoPass(KelvoDrawList *list, KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass,
                                  KelvoTexture *target);
// Prepares, opens its own pass on the list's target, encodes and ends the pass.
void KelvoDrawList_Render(KelvoDrawList *list, KelvoCommandBuffer *command_buffer);

// For checks: the number of draws the last encode issued and the live pipelines of a kind
// (0 blit, 1 blit4, 2 rrect).
int32_t KelvoDrawList_LastDrawCount(void);
int32_t KelvoDrawList_PipelineCount(int32_t kind);
