// The frames around the MFD panes and the targeting computer in both paths, their film-playback
// forms, the blinking recording label and the network labels.
#include "classic_render/render_quad.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_hud.h"
#include "host/flight_task.h"
#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "hud/hud.h"
#include "mission/object.h"
#include "mission/player.h"

// Draws the frames of the two MFD panes and the targeting computer, as tinted textured quads on
// the hardware path and as sprites on the software path, and two sets of text labels. The live MFD
// routines leave during film playback and their film twins leave outside it, so one of each pair
// draws at a time. On the software path entries 7 and 8 of g_hudElementEnabled are redraw
// requests: a completed pass clears them, and nothing is redrawn until they are set again. Frames
// that are not shown are replaced there by cockpit art from the mask table.
uint8_t g_systemMessagePaneVisible, g_flightGroupMessagePaneVisible, g_readyMessagePaneVisible;

// The mirror image of the default quad corners: the right MFD frame is the left one flipped.
static const float k_mfd_frame_tex_coords[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

enum { MFD_FRAME_OUTER = 1, MFD_FRAME_INNER = 2, CMD_FRAME = 11, CMD_FRAME_PRESET = 0x9612 };

// Null means either no local player or no live craft in that player's slot; both print the same
// debug line, so callers have to test the result before using it.
CraftRecord *Hud_GetCraftPointer(void)
{
    const PlayerRecord *p = Player_Local();
    CraftRecord *c = p ? Object_LiveCraft(p->craftSlot) : nullptr;
    if (!c) DebugPrintf("GetCraftPointer() returned NULL in HUD\n");
    return c;
}

static int film_playing(void) { return g_filmPlaybackMode != 0; }

// ---------------------------------------------------------------- hardware frames

static int32_t element_scale(void) { return (int32_t)(256.0f * g_flightHudScaleFactor); }

// A scale of 256 is the plain size. Position and scale are cut to 16 bits, so a negative
// coordinate would wrap: -1 becomes 65535.
static void hud_quad(int32_t frame, int32_t x, int32_t y, int32_t scale, uint32_t colour)
{
    // The draw call below names only the sheet, not the frame, so the frame has to be selected
    // first.
    FeDiskIo_SelectTextureFrame(HUD_TEXTURE_SHEET_TYPE, frame, 256);
    const RenderQuadPlacement q = {(uint16_t)x, (uint16_t)y, 1, 0, (uint16_t)scale};
    RenderQuad_DrawModelTexture(HUD_TEXTURE_SHEET_TYPE, &q, colour);
}

// A pane's frame: the outer frame at twice the scale, the inner one in the companion colour
// when `active`.
static void mfd_frame_pair(int32_t x, int32_t y, int active)
{
    // At a HUD scale factor of 1.5 this is 384, so the outer frame is drawn at 768 and the inner
    // one at 384.
    const int32_t s = element_scale();
    hud_quad(MFD_FRAME_OUTER, x, y, 2 * s, g_hudColors[0]);
    hud_quad(MFD_FRAME_INNER, x, y, s, active ? g_hudColors[1] : g_hudColors[0]);
}

// Only the low 16 bits of the offset count, which keeps the result within 0-65535.
static int32_t frame_x(void) { return (uint16_t)g_hudMfdFrameSideOffsetX; }
static int32_t frame_y(void) { return (uint16_t)g_hudMfdFrameY; }

static void right_frame_pair(int active)
{
    // The corner table is a global that the quad drawing reads, so it is swapped just for this
    // pair. Without the reset below, later quads would come out mirrored too.
    g_currentQuadTexCoords = k_mfd_frame_tex_coords;
    // Measured from the right edge: on a 640 wide screen an offset of 100 puts the right pair at x
    // 540, opposite the left pair at 100.
    mfd_frame_pair(g_screenWidth - frame_x(), frame_y(), active);
    g_currentQuadTexCoords = g_defaultQuadTexCoords;
}

void Hud_DrawMfdFrames3D(void)
{
    HudTrace_Note("Hud_DrawMfdFrames3D");
    const PlayerRecord *p = Player_Local();
    if (!p || film_playing()) return;
    // The hangar shows both frames whatever the pane flags say. An active side other than 1 or 2
    // leaves both inner frames in the plain colour.
    if (p->hud.leftMfdShown || g_inHangarReady) mfd_frame_pair(frame_x(), frame_y(), p->hud.activeMfdSide == 1);
    if (p->hud.rightMfdShown || g_inHangarReady) right_frame_pair(p->hud.activeMfdSide == 2);
}

void Hud_DrawFilmMfdFrames3D(void)
{
    HudTrace_Note("Hud_DrawFilmMfdFrames3D");
    const PlayerRecord *p = Player_Local();
    if (!p || !film_playing()) {
        g_currentQuadTexCoords = g_defaultQuadTexCoords;
        return;
    }
    const PlayerHudState *h = &p->hud;
    // Map view or the film overlay MFD opens the gate outright. Otherwise the HUD must be on with
    // the MFD overlay off, and a shown left pane closes the gate while the film overlay is active.
    // That also holds back the right frame, since both frames are drawn behind this one test.
    const int gate = p->mapViewMode || g_filmOverlayMfdVisible ||
                     (h->hudOn && !h->mfdOverlayOn && !(h->leftMfdShown && g_filmOverlayActive));
    if (!gate) return;
    // Passes 0 for active, so neither frame is highlighted in a film.
    if (g_filmOverlayMfdVisible || h->leftMfdShown) mfd_frame_pair(frame_x(), frame_y(), 0);
    if (g_filmOverlayMfdVisible || h->rightMfdShown) right_frame_pair(0);
}

// Outside the map view the HUD needs the craft; `who` names the caller in the debug line.
static int craft_present(const PlayerRecord *p, const char *who)
{
    if (p->mapViewMode) return 1;
    // A failure leaves two debug lines: the general one from the lookup and then the one below
    // with the caller's name.
    if (Hud_GetCraftPointer()) return 1;
    DebugPrintf("NULL craft data pointer in %s()!\n", who);
    return 0;
}

void Hud_DrawCMD3D(void)
{
    HudTrace_Note("Hud_DrawCMD3D");
    const PlayerRecord *p = Player_Local();
    if (!p || (!g_hudElementEnabled[0] && !g_inHangarReady)) return;
    if (!craft_present(p, "DrawCMD3D")) return;
    // The frame is selected before the table entry's resource is read, so the image used below is
    // the one in place after the selection.
    FeDiskIo_SelectTextureFrame(HUD_TEXTURE_SHEET_TYPE, CMD_FRAME, 256);
    const ModelTypeEntry *e = &g_modelTypeTable[HUD_TEXTURE_SHEET_TYPE];
    SpriteTexLevelImage *frame = (SpriteTexLevelImage *)e->resource;
    // Either of the two kind bits is enough, but the entry must also have a resource loaded.
    if (!(e->kind_flags & 6) || !frame) return;
    // The sprite call below has no colour argument; the HUD colour is written into this field of
    // the image instead, despite the field's name.
    frame->unused = (int32_t)g_hudColors[0];
    const RenderQuadPlacement q = {(uint16_t)g_hudCenterX, (uint16_t)g_hudCmdFrameY,
                                   g_flightConfPowerVr ? 1 : 0x10000000, 0,
                                   (uint16_t)(int32_t)(g_flightHudScaleFactor * 256.0)};
    RenderQuad_DrawRotatedSprite(&q, frame, CMD_FRAME_PRESET);
}

// ---------------------------------------------------------------- software frames

// Sprite `id` of the HUD group with its top-left corner at (x, y); a right-aligned or
// bottom-aligned place subtracts the sprite's own size.
static void sprite_at(int32_t id, int32_t x, int32_t y, int from_right, int from_bottom)
{
    // This sets the current image and its size, so the alignment below can only be worked out
    // afterwards. With no image nothing is drawn.
    Hud_SetupResourceData(HUD_SPRITE_GROUP, id);
    if (!g_curImage) return;
    if (from_right) x -= g_curImageWidth;
    if (from_bottom) y -= g_curImageHeight;
    Hud_DrawImageToDIB(x, y);
}

// The table holds both the sprite and its place. The regions used here are 3 for the targeting
// computer, 4 for the left pane and 5 for the right one.
static void cover(int32_t region)
{
    const HudMaskSprite *m = &g_hudCockpitMaskSprites[region];
    sprite_at(m->sprite, m->x, m->y, 0, 0);
}

// Anchored to the bottom edge: on a 480 high screen a sprite 120 high is drawn at y 360.
static void left_frame(int32_t id) { sprite_at(id, 0, g_screenHeight, 0, 1); }
static void right_frame(int32_t id) { sprite_at(id, g_screenWidth, g_screenHeight, 1, 1); }

void Hud_DrawMfdFrames2D(void)
{
    HudTrace_Note("Hud_DrawMfdFrames2D");
    const PlayerRecord *p = Player_Local();
    if (!p || film_playing()) return;
    FlightSw_SetRenderTarget(nullptr, 320, 200, 0);
    // The request only says that the area needs painting; the pane flag then chooses between the
    // frame and the cockpit art.
    if (g_hudElementEnabled[7]) {
        if (p->hud.leftMfdShown || g_inHangarReady)
            left_frame(p->hud.activeMfdSide == 1 ? 10000 : 10100);
        else
            cover(4);
    }
    if (g_hudElementEnabled[8]) {
        if (p->hud.rightMfdShown || g_inHangarReady)
            right_frame(p->hud.activeMfdSide == 2 ? 10200 : 10300);
        else
            cover(5);
    }
    // Both requests are used up together. The early returns above come before this, so requests
    // made during a film stay set.
    g_hudElementEnabled[7] = g_hudElementEnabled[8] = 0;
}

void Hud_DrawFilmMfdFrames2D(void)
{
    HudTrace_Note("Hud_DrawFilmMfdFrames2D");
    const PlayerRecord *p = Player_Local();
    if (!p || !film_playing()) return;
    const PlayerHudState *h = &p->hud;
    FlightSw_SetRenderTarget(nullptr, 320, 200, 0);
    // Read once, so the same answer decides both the drawing of the right side and the clearing of
    // its request at the end.
    const int right_pending = g_hudElementEnabled[8] != 0;
    if (g_hudElementEnabled[7]) {
        if (g_filmOverlayMfdVisible) {
            left_frame(10100);
        } else if (h->leftMfdShown) {
            // In the hangar only the automatic camera holds the frame back; in flight the HUD must
            // be on with neither overlay active. Returning here skips the right side as well and
            // leaves both requests set for the next call.
            if (g_inHangarReady ? g_hangarAutoCam : (!h->hudOn || h->mfdOverlayOn || g_filmOverlayActive)) return;
            left_frame(10100);
        } else {
            cover(4);
        }
    }
    if (right_pending) {
        if (g_filmOverlayMfdVisible) {
            right_frame(10300);
        } else if (h->rightMfdShown) {
            // The hangar always gets the right frame. When this returns, a left frame already
            // drawn keeps its request and is painted again on the next call.
            if (!g_inHangarReady && (g_filmOverlayActive || h->mfdOverlayOn || !h->hudOn)) return;
            right_frame(10300);
        } else {
            cover(5);
        }
    }
    g_hudElementEnabled[7] = 0;
    if (right_pending) g_hudElementEnabled[8] = 0;
}

void Hud_DrawCMD2D(void)
{
    HudTrace_Note("Hud_DrawCMD2D");
    const PlayerRecord *p = Player_Local();
    if (!p) return;
    // A disabled targeting computer still needs its area painted, so the cockpit art goes there;
    // the hangar ignores the switch.
    if (!g_hudElementEnabled[0] && !g_inHangarReady) {
        cover(3);
        return;
    }
    if (!craft_present(p, "DrawCMD2D")) return;
    // Set up directly and not through sprite_at, because centring needs the width before the
    // position can be given.
    Hud_SetupResourceData(HUD_SPRITE_GROUP, 1100);
    if (!g_curImage) {
        DebugPrintf("No targeting computer sprite\n");
        return;
    }
    // Centred on the HUD centre and flush with the bottom edge. The halving drops the remainder:
    // centre 320 and width 101 give x 270.
    Hud_DrawImageToDIB(g_hudCenterX - g_curImageWidth / 2, g_screenHeight - g_curImageHeight);
}

// ---------------------------------------------------------------- labels

enum { FILM_LABEL_W = 50, FILM_LABEL_H = 11 };

void Hud_DrawFilmRecordingIndicator(void)
{
    // Shown in the second half of every second of the host clock.
    if (!g_filmRecording || QorTime_GetElapsedTicks() % 1000 <= 500) return;
    const int software = !g_useHardware3D;
    // The tests that can leave the function all come before the pane is pushed, so each push is
    // matched by the pop at the end.
    if (software && !g_hudFilmRecordingIndicatorSurface) return;  // its buffer was not allocated
    HudTrace_Note("Hud_DrawFilmRecordingIndicator");
    QorSnapshotHud_PushPane(20, g_hudFilmRecTextX, g_hudFilmRecTextY, FILM_LABEL_W, FILM_LABEL_H);
    if (!software)
        FlightText_SetRenderOffset(g_hudFilmRecTextX, g_hudFilmRecTextY);
    else
        Hud_SetPaneRenderTarget(g_hudFilmRecordingIndicatorSurface, FILM_LABEL_W, FILM_LABEL_H);
    // Pane coordinates serve both paths: the hardware path has moved the text origin to the
    // label's place, and the software path draws into a buffer of the label's own size.
    FlightText_SetClipRect(0, 0, FILM_LABEL_W, FILM_LABEL_H);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    // Only the software buffer has to be filled. It is filled with the background colour set just
    // above, the same value that is handed to the blit below.
    if (software && g_flightFillClipRectFn) g_flightFillClipRectFn();
    FlightText_SetColor(74);
    FlightText_SetFontTier(0);
    FlightText_SetCursor(0, 0);
    if (g_strPanelStrings[8]) FlightText_DrawString(g_strPanelStrings[8]);
    if (!software) {
        // Puts the text origin back, or later text would be shifted by the label's position.
        FlightText_SetRenderOffset(0, 0);
    } else {
        // The pane target is released before its buffer is copied to the flight surface. The last
        // blit argument is the row length in bytes: 50 pixels at 2 bytes each make 100.
        Hud_ResetPaneRenderTarget();
        Blit16ToFlightSurface(g_hudFilmRecordingIndicatorSurface, g_flightColorEscapeBypassChar, 0, 0,
                              (uint16_t)g_hudFilmRecTextX, (uint16_t)g_hudFilmRecTextY, FILM_LABEL_W, FILM_LABEL_H,
                              (uint16_t)(FILM_LABEL_W * g_flight16bppBytesPerPixel));
    }
    QorSnapshotHud_PopPane();
}

// Levels 1 to 3; another level keeps the current colour.
static void level_colour(int32_t level)
{
    // Indexed by level, so entry 0 only fills the place and the range test below keeps it from
    // being used.
    static const int32_t k_colours[4] = {-1, 78, 75, 74};
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetShadowColor(g_flightColorEscapeBypassChar);
    if (level >= 1 && level <= 3) FlightText_SetColor(k_colours[level]);
}

void Hud_DrawNetworkStatusLabels(void)
{
    HudTrace_Note("Hud_DrawNetworkStatusLabels");
    const float s = g_flightHudScaleFactor;
    QorSnapshotHud_PushPane(19, 0, 0, g_screenWidth, g_screenHeight);
    FlightText_SetRenderOffset(0, 0);
    FlightText_SetShadowEnabled(1);
    FlightText_SetFontTier(0);
    if (!g_useHardware3D) FlightSw_SetRenderTarget(nullptr, 320, 200, 0);
    FlightText_SetClipRect(0, 0, g_screenWidth, g_screenHeight);
    if (g_pingIndicator) {
        // Positions are laid out at scale 1 and then multiplied: a factor of 2 puts this label at
        // (10, 450).
        FlightText_SetCursor((int32_t)(5 * s), (int32_t)(225 * s));
        level_colour(g_pingIndicator);
        if (g_strPanelStrings[26]) FlightText_DrawString(g_strPanelStrings[26]);
    }
    if (g_lagIndicator) {
        // The font's line height is added unscaled, on top of the scaled 230. With a height of 8
        // and a factor of 1 this line starts at y 238, below the other label at 225.
        FlightText_SetCursor((int32_t)(5 * s), (int32_t)(g_flightFontLineHeight + 230 * s));
        level_colour(g_lagIndicator);
        if (g_strPanelStrings[27]) FlightText_DrawString(g_strPanelStrings[27]);
    }
    QorSnapshotHud_PopPane();
}

// A level of 0 means no label, so with both at 0, or fewer than two players, the text state is not
// touched at all.
void Hud_DrawNetworkStatusIndicators(void)
{
    if (g_flightPlayerCount >= 2 && (g_pingIndicator || g_lagIndicator)) Hud_DrawNetworkStatusLabels();
}

// ---------------------------------------------------------------- later elements
