/*
 * Feeds the snapshot code from front-end and world state through three callbacks: a clip
 * rectangle, a glyph colour and the world values. QorSnapshotCapture_InstallSources packs them
 * into one table and hands it to QorSnapshot_SetSources. The world callback writes the restore
 * flag, lights and cursor straight into the snapshot it is given, and no state is kept here
 * between calls.
 */
#include "host/capture/snapshot_sources.h"

#include <string.h>

#include "flight/flight.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_text.h"
#include "host/snapshot/snapshot.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "platform/kelvo.h"

static void commit_lights(QorSnapshot *s)
{
    // A negative count becomes 0 and a large one is cut to the array size, so the loop cannot
    // write past s->lights.
    int32_t n = g_dirLightCount;
    if (n < 0) n = 0;
    if (n > QOR_SNAPSHOT_MAX_LIGHTS) n = QOR_SNAPSHOT_MAX_LIGHTS;
    // Directions are fixed point with 32768 as one: a component of 16384 comes out as 0.5.
    const float unit = 1.0f / 32768.0f;
    // Without a valid local player the region is -1, which fails the range test below and leaves
    // backdrop_type at 0 for these lights.
    int32_t region = g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_players[g_localPlayer].region : -1;
    for (int32_t i = 0; i < n; i++) {
        const FlightDirectionalLight *light = &g_directionalLights[i];
        QorSnapshotLight *out = &s->lights[i];
        out->direction[0] = (float)light->dirX * unit;
        out->direction[1] = (float)light->dirY * unit;
        out->direction[2] = (float)light->dirZ * unit;
        out->intensity = light->intensity;
        out->red = light->red;
        out->green = light->green;
        out->blue = light->blue;
        out->backdrop_type = 0;
        int32_t index = g_directionalLightBackdropIndices[i];
        // The region is range-checked before it indexes the per-region count and record tables.
        if (index >= 0 && index < MISSION_BACKDROPS_PER_REGION && region >= 0 && region < MISSION_MAX_REGIONS &&
            index < g_backdropCountByRegion[region])
            out->backdrop_type = (int16_t)g_backdropRecordsByRegion[region][index].backdropType;
    }
    s->light_count = (uint32_t)n;
}

static void commit_cursor(QorSnapshot *s)
{
    int32_t x = 0, y = 0;
    s->cursor_visible = FrontendCursor_IsVisible() ? 1 : 0;
    FrontendCursor_GetPos(&x, &y);
    s->cursor_x = x;
    s->cursor_y = y;
    Kelvo_CopyString(s->cursor_sprite, sizeof s->cursor_sprite, g_cursorSpriteName);
}

static void commit_world(QorSnapshot *s)
{
    s->restore_enabled = g_offscreenRestoreEnabled;
    commit_lights(s);
    commit_cursor(s);
}

static uint32_t glyph_colour(uint32_t colour)
{
    return g_glyphScratchTtl > 0 ? FrontImage_GetFadedGlyphColor16(colour) : colour;
}

static void clip_rect(int32_t out_rect[4])
{
    FrontendRect clip;
    FrontendDisplay_GetScreenClipRect(&clip);
    out_rect[0] = clip.x0;
    out_rect[1] = clip.y0;
    out_rect[2] = clip.x1;
    out_rect[3] = clip.y1;
}

void QorSnapshotCapture_InstallSources(void)
{
    QorSnapshotSources sources = {clip_rect, glyph_colour, commit_world};
    QorSnapshot_SetSources(&sources);
}
