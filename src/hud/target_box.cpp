// Target boxes: the bracket corners around objects and their components, sized from extent and
// distance, drawn as untextured quads on the hardware path or as occluded pixel runs in the
// software frame.
#include <stdio.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_map.h"
#include "flight/flight_palette.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_hud.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"

// Measured from the header's declaration, since the definition only follows below; the array size
// has to agree in both places. It bounds the fill loop in Hud_DrawBoxInXTrans.
enum { PANEL_BOX_SPAN_MAX = sizeof g_panelBoxSpanScratch / sizeof g_panelBoxSpanScratch[0] };
uint16_t g_panelBoxSpanScratch[2048];

// A team's score: its goal points and kill points together; teams outside 0-9 score 0.
static int32_t team_score(int32_t team)
{
    if (team < 0 || team >= MISSION_TEAMS) return 0;
    return g_missionFlightRuntimeState.teamGoalPoints[team] + g_missionFlightRuntimeState.teamKillPoints[team];
}

// Gives -1 unless the mission kind is 2 or 4 with its option set, and also when no team among 0 to
// 7 scores above zero. The strict comparison leaves a tie with the lowest team: scores 5, 9, 9
// give team 1.
int32_t Targeting_LeadingTeam(void)
{
    const uint8_t kind = g_missionHeader.missionKind;
    if ((kind != 2 && kind != 4) || !g_missionHeader.missionKindOption) return -1;
    int32_t leading = -1, best = 0;
    for (int32_t t = 0; t < 8; ++t)
        if (team_score(t) > best) best = team_score(t), leading = t;
    return leading;
}

// Team t's relation byte toward team u; teams outside 0-9 have none.
static uint8_t relation(int32_t t, int32_t u)
{
    if (t < 0 || t >= MISSION_TEAMS || u < 0 || u >= MISSION_TEAMS) return 0;
    return g_missionTeams[t].relation[u];
}

// Codes 1 and 4 share a colour, and anything not listed gets 59, including the 255 passed when
// neither the object nor its flight group supplies a code.
static int32_t iff_colour(int32_t iff)
{
    switch (iff) {
        case 0:
            return 63;
        case 1:
        case 4:
            return 55;
        case 2:
            return 51;
        default:
            return 59;
    }
}

// Returns the palette index for a slot's box, or -1 for no box. The colour cases are in order of
// precedence, and the inspection and decoy tests after them can still hide the box. The player's
// own craft and current target are left out at the start.
int32_t Targeting_SceneObjectBoxColour(int32_t slot, int32_t leading)
{
    const PlayerRecord *p = Player_Local();
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!p || !o || slot == (p->craftSlot & 0xFFFF) || slot == p->target) return -1;
    if (o->objectType >= 406 && o->objectType <= 417) return -1;
    const uint8_t kind = g_missionHeader.missionKind;
    const int32_t own = p->team, team = Object_GetTeam(slot);
    int32_t colour;
    if ((kind == 2 || kind == 4) && team == own && o->genus == OBJECT_GENUS_STARFIGHTER) {
        colour = 47;
    } else if (leading >= 0 && team_score(team) == team_score(leading)) {
        // Scores are compared, not team numbers, so each team level with the leader gets this
        // colour: with scores 5, 9, 9 both team 1 and team 2 do.
        colour = 212;
    } else if (o->ownerPlayer != -1 && o->ownerPlayer != g_localPlayer) {
        if (kind == 2) {
            colour = team == own || relation(own, team) ? 211 : 51;
        } else {
            // The group index is checked before use. The object's own code goes first, the group's
            // is the fallback, and 255 stands in when both are absent.
            const FlightGroup *g =
                o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[o->flightGroup] : nullptr;
            colour = iff_colour(o->mobileObject ? o->mobileObject->iff : g ? g->iff : 255);
        }
    } else {
        // Objects owned by the local player, or with owner -1, get a box only through the two
        // cases above.
        return -1;
    }
    if (!g_flightLocatePlayersEnabled && team != own && !relation(own, team)) {
        // Not yet inspected by the own team: hidden. A record without a craft was never inspected.
        const CraftRecord *c = Object_LiveCraft(slot);
        const int32_t seen = c && own >= 0 && own < CRAFT_TEAMS ? c->teamInspection[own] : -1;
        if (seen < 1) return -1;
    }
    if (Object_HasActiveDecoyBeam(slot)) return -1;
    return colour;
}

void Targeting_DrawSceneObjectBoxes(void)
{
    FlightTrace_Note("Targeting_DrawSceneObjectBoxes");
    if (!Player_Local() || !g_objectTable) return;
    // Worked out once for the whole pass, as it doesn't depend on the slot.
    const int32_t leading = Targeting_LeadingTeam();
    // The region's slot range is clamped to the table at both ends; the end slot itself is not
    // visited.
    const int32_t end = g_activeRegionCraftObjectSlotEnd < g_objectTableSlotCount ? g_activeRegionCraftObjectSlotEnd
                                                                                  : g_objectTableSlotCount;
    for (int32_t slot = g_activeRegionObjectSlotStart > 0 ? g_activeRegionObjectSlotStart : 0; slot < end; ++slot) {
        const int32_t colour = Targeting_SceneObjectBoxColour(slot, leading);
        if (colour >= 0) Targeting_DrawObjectBox((uint16_t)slot, 0xFFFF, colour);
    }
}

// Projects an extent at depth z to a box side in pixels, held between a minimum and three quarters
// of the screen width. With extent 300, scale 512 and z 1000 the side is 153; a whole object adds
// 8 and gets 161, an aimed component uses a third of the extent and gets 51.
int32_t Targeting_BoxSide(int32_t extent, int32_t z, int32_t kind)
{
    int32_t w = extent, m = 8;
    if (kind == TARGET_BOX_AIMED_COMPONENT) {
        w = extent / 3, m = 2;
    } else if (kind == TARGET_BOX_OTHER_COMPONENT) {
        // Beyond depth 32768 a component that isn't aimed at counts as size zero and shrinks to
        // the minimum of one pixel.
        w = z < 32769 ? extent / 3 : 0, m = 1;
    }
    // Keeps the division below from dividing by zero.
    if (z < 1) z = 1;
    const uint32_t W = (uint32_t)(uint16_t)g_screenWidth;
    // The product is formed in 64 bits, as a large extent times the scale can pass the 32-bit
    // range.
    int64_t side = (int64_t)(w < 0 ? 0 : w) * g_projScaleInt / z;
    if (side < m) side = m;
    const int64_t cap = (int64_t)((W >> 1) + (W >> 2));
    if (side > cap) side = cap;
    // The 8 pixels come after the cap, so on a 640 pixel screen a whole box can reach 488 while
    // components stop at 480.
    return (int32_t)side + (kind == TARGET_BOX_WHOLE ? 8 : 0);
}

// An eighth of the side, at least 3 but never more than the side itself: 80 gives 10, 20 gives 3
// and 2 gives 2.
int32_t Hud_BoxCornerLength(int32_t side)
{
    const int32_t n = side < 24 ? 3 : side >> 3;
    return n < side ? n : side;
}

// Boxes a whole object when mesh is 0xFFFF, otherwise one component. It finds the centre in the
// world, projects it through the player's camera and hands a square around that point to the map
// or flight drawing.
void Targeting_DrawObjectBox(uint16_t slot, uint16_t mesh, int32_t colour)
{
    char note[64];
    snprintf(note, sizeof note, "Targeting_DrawObjectBox(%u,%u,%d)", (unsigned)slot, (unsigned)mesh, (int)colour);
    FlightTrace_Note(note);
    const PlayerRecord *p = Player_Local();
    if (slot == 0xFFFF || g_replayViewMode || !p || !p->targetingEnabled) return;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    int32_t wx = o->worldX, wy = o->worldY, wz = o->worldZ, extent, kind;
    if (mesh == 0xFFFF) {
        extent = (int32_t)Targeting_GetObjectBoxExtent(slot);
        QorSnapshotHud_NoteTargetBox(slot, o->signature, -1, colour, slot == (uint16_t)p->target, extent);
        kind = TARGET_BOX_WHOLE;
    } else {
        extent = ModelMesh_GetComponentMaxExtent(o->objectType, mesh);
        const int aimed = (int16_t)mesh == p->subTarget;
        // Targeting_BoxSide divides by three on its own, so the full extent is kept for it and
        // only the snapshot gets the reduced one.
        QorSnapshotHud_NoteTargetBox(slot, o->signature, mesh, colour, aimed, extent / 3);
        kind = aimed ? TARGET_BOX_AIMED_COMPONENT : TARGET_BOX_OTHER_COMPONENT;
        // The centre is passed in the order X, Z, minus Y. The rotated offset comes back in
        // globals, so it is added to the object's position at once.
        pai_calcrotatedpoint(slot, (int16_t)ModelMesh_GetCenterX(o->objectType, mesh),
                             (int16_t)ModelMesh_GetCenterZ(o->objectType, mesh),
                             (int16_t)-ModelMesh_GetCenterY(o->objectType, mesh));
        wx += g_rotatedX, wy += g_rotatedY, wz += g_rotatedZ;
    }
    const int32_t dx = wx - p->camera.camX, dy = wy - p->camera.camY, dz = wz - p->camera.camZ;
    const int32_t z = TRANSFM2_CamMatDotRow2(dx, dy, dz);
    // A point at or behind the camera has no usable projection, so its box is dropped before the
    // screen coordinates are computed.
    if (z < 1) return;
    const int32_t sx = TRANSFM2_ProjectScreenX(TRANSFM2_CamMatDotRow0(dx, dy, dz), z);
    const int32_t sy = TRANSFM2_ProjectScreenY(TRANSFM2_CamMatDotRow1(dx, dy, dz), z);
    const int32_t side = Targeting_BoxSide(extent, z, kind);
    // Flight boxes beyond 1024 are given a depth 1024 nearer, so the software path tests them in
    // front of the object's centre: 5000 becomes 3976, while 1024 stays as it is.
    if (p->mapViewMode)
        FlightMap_DrawObjectBoxCorners(sx - side / 2, sy - side / 2, side, side, colour);
    else
        Hud_DrawBoxInXTrans(sx - side / 2, sy - side / 2, side, side, colour, z > 1024 ? z - 1024 : z);
}

// The current target's box carries the readout while the targeting computer's panel is hidden.
static int readout_due(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)
{
    const PlayerRecord *p = Player_Local();
    if (colour != 59 || !p || p->target < 0 || g_inHangarReady) return 0;
    // Only the centre has to lie inside the viewport; the box edges may reach past it.
    const int32_t cx = x + w / 2, cy = y + h / 2;
    if (cx < 0 || cy < 0 || cx >= (int32_t)g_flightVpWidth || cy >= (int32_t)g_flightVpHeight) return 0;
    return p->hud.mfdOverlayOn || p->camera.camExternal || (g_filmPlaybackMode && g_filmOverlayActive == 1);
}

// Clips the half-open run [x0, x1) to the viewport before the blit; a run wholly outside ends up
// empty and is skipped.
static void blit_run(int32_t x0, int32_t x1, int32_t row, float key)
{
    if (row < 0 || row >= (int32_t)g_flightVpHeight) return;
    if (x0 < 0) x0 = 0;
    if (x1 > (int32_t)g_flightVpWidth) x1 = g_flightVpWidth;
    if (x0 < x1) sw3d_BlitOccludedSpan(g_panelBoxSpanScratch, x0, x1, row, key);
}

void Hud_DrawBoxInXTrans(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t depth)
{
    // Drops empty boxes and those wholly outside the viewport, for both render paths. Partly
    // visible ones go on and are clipped piece by piece.
    if (w <= 0 || h <= 0 || x >= (int32_t)g_flightVpWidth || y >= (int32_t)g_flightVpHeight || x + w <= 0 || y + h <= 0)
        return;
    if (g_useHardware3D) {
        Hud_DrawBoxOverlayHW(x, y, w, h, colour, depth);
        return;
    }
    const int32_t lx = Hud_BoxCornerLength(w), ly = Hud_BoxCornerLength(h);
    const uint16_t pixel = g_flightTextPalette[colour & 0xFF];
    // No run is longer than one horizontal corner, so the scratch row needs only lx pixels of the
    // colour.
    for (int32_t i = 0; i < lx && i < PANEL_BOX_SPAN_MAX; ++i) g_panelBoxSpanScratch[i] = pixel;
    // A nearer box gets a larger key: at scale 512, depth 1024 gives 0.5 and depth 512 gives 1.
    // Depths below 1 count as 1, which avoids dividing by zero.
    const float key = (float)g_projScaleInt / (float)(depth > 1 ? depth : 1);
    // Takes the surface lock only if nobody holds it and later releases only its own, so a
    // caller's lock survives.
    const int locked_here = g_surfaceLockCount == 0;
    if (locked_here) FlightSurface_Lock();
    const int32_t rows[2] = {y, y + h - 1};
    for (int32_t k = 0; k < 2; ++k) {
        blit_run(x, x + lx, rows[k], key);
        blit_run(x + w - lx, x + w, rows[k], key);
    }
    for (int32_t r = y + 1; r < y + h - 1; ++r) {
        // Leaves the gap between the corners: with y 100, h 80 and ly 10, rows 101 to 109 and 170
        // to 178 are drawn. The top and bottom rows are already covered by the horizontal runs.
        if (r >= y + ly && r < y + h - ly) continue;
        blit_run(x, x + 1, r, key);
        blit_run(x + w - 1, x + w, r, key);
    }
    if (readout_due(x, y, w, h, colour)) Hud_DrawTargetBoxReadout(x, y, w, h);
    if (locked_here) FlightSurface_Unlock();
}

// One untextured screen rectangle [x0, x1) x [y0, y1), clipped to the viewport.
static void overlay_quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb, float z)
{
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > (int32_t)g_flightVpWidth) x1 = g_flightVpWidth;
    if (y1 > (int32_t)g_flightVpHeight) y1 = g_flightVpHeight;
    if (x0 >= x1 || y0 >= y1 || !g_flightVertexBuffer || !g_triBuffer) return;
    // A quad needs four vertices and two triangles; when either buffer lacks room it is dropped
    // whole, not written past the end.
    if (g_d3dVertexCount + 4 > g_maxBatchVerts || g_d3dIndexCount + 2 > g_maxBatchTris) return;
    const int32_t v = g_d3dVertexCount;
    const float xs[4] = {(float)x0, (float)x1, (float)x1, (float)x0};
    const float ys[4] = {(float)y0, (float)y0, (float)y1, (float)y1};
    for (int32_t k = 0; k < 4; ++k) {
        FlightVertex *fv = &g_flightVertexBuffer[v + k];
        // Clipping was done in viewport coordinates, so the origin is added only now.
        fv->sx = xs[k] + g_flightVpOriginX, fv->sy = ys[k] + g_flightVpOriginY;
        fv->sz = z, fv->rhw = z;
        fv->diffuse = argb, fv->specular = 0;
        fv->tu = fv->tv = 0.0f;
    }
    g_d3dVertexCount += 4;
    const int32_t fan[4] = {v, v + 1, v + 2, v + 3};
    RenderScene_AppendFrameFan(fan, 4, 0x8000, nullptr);
}

void Hud_DrawBoxOverlayHW(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t depth)
{
    const uint8_t *pal = &g_swPalette[(colour & 0xFF) * 3];
    // Palette parts are scaled by 4, so 63 becomes 252. A part above 63 would spill into the
    // neighbouring channel.
    const uint32_t argb = 0xFF000000u | (uint32_t)(pal[0] * 4) << 16 | (uint32_t)(pal[1] * 4) << 8 | pal[2] * 4u;
    // This exact size and depth gets a closed outline one pixel thick. Its four quads match the 16
    // vertices and 8 triangles reserved.
    if (w == 4 && h == 4 && depth == 1) {
        RenderScene_ReserveFrameBuffers(16, 8);
        overlay_quad(x, y, x + 4, y + 1, argb, 1.0f);
        overlay_quad(x, y + 3, x + 4, y + 4, argb, 1.0f);
        overlay_quad(x, y + 1, x + 1, y + 3, argb, 1.0f);
        overlay_quad(x + 3, y + 1, x + 4, y + 3, argb, 1.0f);
        return;
    }
    if (readout_due(x, y, w, h, colour)) Hud_DrawTargetBoxReadout(x, y, w, h);
    // Two passes of four quads make eight, hence 32 vertices and 16 triangles.
    RenderScene_ReserveFrameBuffers(32, 16);
    const int32_t lx = Hud_BoxCornerLength(w), ly = Hud_BoxCornerLength(h);
    const float s = g_depthProjScale;
    float z = s / (s + 1.0f);
    // Written as a negated comparison so that a NaN is replaced by the minimum as well.
    if (!(z >= g_renderMinD3DDepth)) z = g_renderMinD3DDepth;
    // Flipped after the clamp, so the minimum applies to the unflipped depth.
    if (g_std3DZCmpMode == 2) z = 1.0f - z;
    // The hardware brackets reach row y + h and column x + w: one pixel past the software box.
    const int32_t rows[2] = {y, y + h}, cols[2] = {x, x + w};
    for (int32_t k = 0; k < 2; ++k) {
        overlay_quad(x, rows[k], x + lx, rows[k] + 1, argb, z);
        // The extra 1 makes column x + w the last one: x 100, w 80 and lx 10 cover 100 to 109 and
        // 171 to 180.
        overlay_quad(x + w + 1 - lx, rows[k], x + w + 1, rows[k] + 1, argb, z);
        overlay_quad(cols[k], y, cols[k] + 1, y + ly, argb, z);
        overlay_quad(cols[k], y + h + 1 - ly, cols[k] + 1, y + h + 1, argb, z);
    }
}
