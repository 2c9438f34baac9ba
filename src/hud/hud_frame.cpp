// The HUD's frame driver and switchboard: the per-frame update and render in their orders per
// view, the toggles with the software path's cockpit masks and full redraws, the view state,
// the runtime reset and the frame-rate readout.
#include <stdio.h>

#include "audio/sound.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_hud.h"
#include "host/flight_task.h"
#include "host/runtime/debug.h"
#include "hud/hud.h"
#include "mission/object.h"
#include "mission/player.h"

// Runs the HUD each frame in two passes: Hud_UpdateHUD refreshes target data and text, and
// Hud_RenderHud draws the gauges, both choosing their work by the local player's view. The toggles
// change a player's PlayerHudState and, for the local player in software, set mask regions 0 to 5
// and rebuild the picture through Hud_RedrawSoftwareHudFrame. That redraw calls Hud_RenderHud
// itself, so state and masks must be set before it. g_hudElementEnabled is shared by all of this:
// entries 0 to 3 switch panel groups, while later ones act as draw requests.
uint8_t g_mfdLeftNeedsRedraw, g_mfdRightNeedsRedraw;
int32_t g_flightFpsOverlayMode;
int32_t g_hudLaserChargeDisplayDrawn, g_hudShieldPercentLabelsInitialized;
// The value -1 marks a cache that holds no percentage yet; draw_subsystem_labels sets it after a
// reset.
int32_t g_hudShieldFrontPercentCached, g_hudShieldRearPercentCached;
// Optional: HudTrace_Note does nothing while this is null.
void (*g_hudTraceHook)(const char *name);

void HudTrace_Note(const char *name)
{
    if (g_hudTraceHook) g_hudTraceHook(name);
}

// Returns null for an index outside the table; the setters below then leave everything unchanged.
static PlayerRecord *player_at(int32_t player)
{
    return player >= 0 && player < MISSION_MAX_PLAYERS ? &g_players[player] : nullptr;
}
static int software(void) { return !g_useHardware3D; }
static int film_playing(void) { return g_filmPlaybackMode != 0; }
// Depends on a different flag from film_mfd: the overlay can be active with its MFD panes hidden,
// and the panes can show without the overlay.
static int film_overlay_up(void) { return g_filmPlaybackMode && g_filmOverlayActive; }
static int film_mfd(void) { return film_playing() && g_filmOverlayMfdVisible; }
static int in_map(const PlayerRecord *p) { return p->mapViewMode != 0; }
static int multiplayer_status_due(void) { return g_flightPlayerCount > 1 && (g_pingIndicator || g_lagIndicator); }

// ---------------------------------------------------------------- masks and redraws

static void mask(int32_t region, int32_t on) { Hud_UpdateHUDMask(region, on ? 1 : 0); }

// Clears the panel regions but leaves the two MFD regions on while film playback shows its own
// panes there.
static void panels_off_mfds_film(void)
{
    for (int32_t r = 0; r < 4; ++r) mask(r, 0);
    mask(4, film_mfd());
    mask(5, film_mfd());
}

// Regions 0-3 follow element groups 1, 2, 3 and 0.
static void panels_by_group(void)
{
    mask(0, g_hudElementEnabled[1]);
    mask(1, g_hudElementEnabled[2]);
    mask(2, g_hudElementEnabled[3]);
    mask(3, g_hudElementEnabled[0]);
}

// The MFD regions as the panes are shown; during film playback the film overlay's panes too.
static void mfds_as_shown(const PlayerRecord *p)
{
    mask(4, p->hud.leftMfdShown || film_mfd());
    mask(5, p->hud.rightMfdShown || film_mfd());
}

// Masks and full redraws concern just the local player in software. The toggles test this after
// storing the state, so other players' records are still updated.
static int local_software(int32_t player) { return software() && player == g_localPlayer; }

// Rebuilds the software picture from nothing: clear, scene, HUD, then the copy to the display. It
// does nothing in hardware.
void Hud_RedrawSoftwareHudFrame(void)
{
    FlightTrace_Note("Hud_RedrawSoftwareHudFrame");
    if (!software()) return;
    Hud_ClearFlightSurface();
    const PlayerRecord *p = Player_Local();
    if ((p && p->hud.hudOn) || film_playing()) {
        RenderScene_Initialize(1);
        // Requests the elements before Hud_RenderHud, since the clear above wiped those that are
        // drawn once per request, such as the top panel.
        Hud_EnableHudDrawElements();
        Hud_RenderHud();
    } else {
        // With the HUD off the scene must also fill the area behind the cockpit panels. The flag
        // is lowered at once so that later scene set-ups use the mask again.
        g_sceneBypassCockpitMask = 1;
        RenderScene_Initialize(1);
        g_sceneBypassCockpitMask = 0;
    }
    FlightDisplay_BlitRenderSurface();
}

// Raises the draw requests 4 to 9. Entry 6, for one, is lowered again by draw_top_panel_2d once
// drawn, so a cleared surface needs this call before the next render.
void Hud_EnableHudDrawElements(void)
{
    for (int i = 4; i <= 9; ++i) g_hudElementEnabled[i] = 1;
    if (software() && film_playing()) g_hudElementEnabled[10] = g_hudElementEnabled[11] = 1;
}

void Hud_MarkFilmOverlayElementsVisible(void)
{
    if (software()) g_hudElementEnabled[10] = g_hudElementEnabled[11] = 1;
}

// Chooses the masks in order: HUD off, hangar, then flight. Whatever the choice, one full redraw
// follows, so the change shows at once.
void Hud_SyncSoftwareHudMasks(int32_t player, int32_t on)
{
    const PlayerRecord *p = player_at(player);
    if (!p || !local_software(player)) return;
    if (!on) {
        panels_off_mfds_film();
    } else if (g_inHangarReady) {
        mask(3, 1);
        // The MFD regions go dark in one case: film playback with the automatic camera while the
        // film's panes are hidden.
        const int32_t mfds = film_playing() ? (!g_hangarAutoCam || g_filmOverlayMfdVisible) : 1;
        mask(4, mfds);
        mask(5, mfds);
    } else {
        // These map masks last just while the film overlay is up. In the other cases the block
        // below sets the same regions again.
        if (in_map(p)) {
            mask(3, g_hudElementEnabled[0]);
            mask(4, film_playing() ? film_mfd() : p->hud.leftMfdShown);
            mask(5, film_playing() ? film_mfd() : p->hud.rightMfdShown);
        }
        if (p->hud.mfdOverlayOn || !p->hud.hudOn) {
            panels_off_mfds_film();
        } else if (!film_overlay_up()) {
            panels_by_group();
            mfds_as_shown(p);
        }
    }
    Hud_RedrawSoftwareHudFrame();
}

// Stores the switch for whichever player is given; the mask work then returns early for a player
// who is not local.
void Hud_SetHudEnabled(int32_t player, int32_t on)
{
    FlightTrace_Note("Hud_SetHudEnabled");
    PlayerRecord *p = player_at(player);
    if (!p) return;
    p->hud.hudOn = (uint8_t)on;
    if (software()) Hud_SyncSoftwareHudMasks(player, on);
}

void Hud_SyncLocalSoftwareHudMasks(int32_t on)
{
    if (!software()) return;
    Hud_SyncSoftwareHudMasks(g_localPlayer, on);
    // Raised after the redraw, so both requests stand for the next pass whatever the redraw did
    // with them.
    g_hudElementEnabled[10] = g_hudElementEnabled[11] = 1;
}

// With the automatic camera the panels go off; otherwise regions 0 to 2 are off and 3 to 5 are on.
void Hud_SetupCraftEntryHudMasks(void)
{
    if (!software()) return;
    HudTrace_Note("Hud_SetupCraftEntryHudMasks");
    if (g_hangarAutoCam) {
        panels_off_mfds_film();
    } else {
        for (int32_t r = 0; r < 3; ++r) mask(r, 0);
        for (int32_t r = 3; r < 6; ++r) mask(r, 1);
    }
    Hud_RedrawSoftwareHudFrame();
}

// Copies the saved cockpit layout back over the live one, for instance after the map view, whose
// pane changes are kept out of the saved fields.
void Hud_RestorePlayerHudState(int32_t player)
{
    PlayerRecord *p = player_at(player);
    if (!p) return;
    PlayerHudState *h = &p->hud;
    g_mfdLeftNeedsRedraw = g_mfdRightNeedsRedraw = 1;
    h->hudOn = h->savedHudOn;
    h->leftMfdShown = h->savedLeftMfdShown;
    h->rightMfdShown = h->savedRightMfdShown;
    h->activeMfdSide = h->savedActiveMfdSide;
    // Pages are indexed by side, 1 for left and 2 for right; entry 0 is not copied.
    for (int side = 1; side <= 2; ++side) h->mfdPageBySide[side] = h->savedMfdPageBySide[side];
    // The panel groups are one global set and not kept per player, so just the local player may
    // put group 0 back.
    if (player == g_localPlayer) g_hudElementEnabled[0] = g_savedHudCmdPanelEnabled;
    if (!local_software(player)) return;
    if (!h->hudOn || h->mfdOverlayOn) {
        panels_off_mfds_film();
    } else {
        panels_by_group();
        mask(4, h->leftMfdShown || g_filmOverlayMfdVisible);
        mask(5, h->rightMfdShown || g_filmOverlayMfdVisible);
    }
    Hud_RedrawSoftwareHudFrame();
}

// Has no effect while the HUD is off. When the overlay closes under an active film overlay, the
// masks are left alone.
void Hud_ToggleMfdOverlay(int32_t player)
{
    PlayerRecord *p = player_at(player);
    if (!p || !p->hud.hudOn) return;
    p->hud.mfdOverlayOn = !p->hud.mfdOverlayOn;
    if (!local_software(player)) return;
    if (p->hud.mfdOverlayOn) {
        panels_off_mfds_film();
    } else if (!film_overlay_up()) {
        panels_by_group();
        mfds_as_shown(p);
    }
    Hud_RedrawSoftwareHudFrame();
}

// Showing the film's panes turns both MFD regions on. Hiding them turns a region off unless the
// player's own pane is still shown there and the HUD is in normal use.
void Hud_SetFilmOverlayMfdVisible(int32_t visible)
{
    g_filmOverlayMfdVisible = (uint8_t)visible;
    if (software()) {
        const PlayerRecord *p = Player_Local();
        if (visible) {
            mask(4, 1);
            mask(5, 1);
        } else if (!p || film_overlay_up() || !p->hud.hudOn || p->hud.mfdOverlayOn) {
            mask(4, 0);
            mask(5, 0);
        } else {
            if (!p->hud.leftMfdShown) mask(4, 0);
            if (!p->hud.rightMfdShown) mask(5, 0);
        }
        Hud_RedrawSoftwareHudFrame();
        g_hudElementEnabled[10] = g_hudElementEnabled[11] = 1;
    }
    g_mfdLeftNeedsRedraw = g_mfdRightNeedsRedraw = 1;
}

void Hud_ForceHudRefresh(int32_t player, int32_t side)
{
    PlayerRecord *p = player_at(player);
    if (!p) return;
    p->hud.activeMfdSide = (uint8_t)side;
    // The side is saved just outside the map and hangar, so Hud_RestorePlayerHudState returns the
    // one last used in the cockpit.
    if (!in_map(p) && !g_inHangarReady) p->hud.savedActiveMfdSide = (uint8_t)side;
    if (!local_software(player)) return;
    g_hudElementEnabled[7] = g_hudElementEnabled[8] = 1;
    Hud_RedrawSoftwareHudFrame();
}

// Flips one pane, then works out the active side, the saved state and the mask from the result. A
// side other than 1 or 2 is ignored.
void Hud_ToggleMfdSide(int32_t player, int32_t side)
{
    PlayerRecord *p = player_at(player);
    if (!p || (side != 1 && side != 2)) return;
    PlayerHudState *h = &p->hud;
    uint8_t *shown = side == 1 ? &h->leftMfdShown : &h->rightMfdShown;
    uint8_t *saved = side == 1 ? &h->savedLeftMfdShown : &h->savedRightMfdShown;
    const uint8_t other_shown = side == 1 ? h->rightMfdShown : h->leftMfdShown;
    *shown = !*shown;
    // An opened pane becomes active. Closing the left one (1) while the right is shown gives 3 - 1
    // = 2, and with neither shown the result is 0.
    const uint8_t active = *shown ? (uint8_t)side : other_shown ? (uint8_t)(3 - side) : 0;
    h->activeMfdSide = active;
    if (*shown) (side == 1 ? g_mfdLeftNeedsRedraw : g_mfdRightNeedsRedraw) = 1;
    // Changes made in the map are not saved, so leaving it restores the earlier panes. In the
    // hangar the pane is saved but the active side is not.
    if (!in_map(p)) {
        *saved = *shown;
        if (!g_inHangarReady) h->savedActiveMfdSide = active;
    }
    if (!local_software(player)) return;
    g_hudElementEnabled[7] = g_hudElementEnabled[8] = 1;
    const int32_t region = side == 1 ? 4 : 5;
    // An active film overlay holds back turning a region on, and visible film panes hold back
    // turning it off, since the film owns those regions then.
    if (*shown && !film_overlay_up()) mask(region, 1);
    if (!*shown && !film_mfd()) mask(region, 0);
    Hud_RedrawSoftwareHudFrame();
}

// Hides the cockpit panels, opens both MFDs and picks their map pages. Saved fields stay
// untouched, so Hud_RestorePlayerHudState can undo it.
void Hud_EnterPlayerMapView(int32_t player)
{
    PlayerRecord *p = player_at(player);
    if (!p) return;
    const int sw = local_software(player);
    if (sw)
        for (int32_t g = 1; g <= 3; ++g)
            if (g_hudElementEnabled[g]) mask(g - 1, 0);
    // The map always shows the targeting computer.
    if (!g_hudElementEnabled[0]) {
        g_hudElementEnabled[0] = 1;
        if (sw) mask(3, 1);
    }
    if (sw) Hud_ClearFlightSurface();
    PlayerHudState *h = &p->hud;
    h->hudOn = 1;
    // Must be set before the toggles below: they test the map mode and would otherwise overwrite
    // the saved pane states.
    p->mapViewMode = 255;
    // Opens whichever panes are closed. Each toggle flips its pane, so it may be called just for
    // one that is not shown.
    if (h->leftMfdShown && !h->rightMfdShown) {
        Hud_ToggleMfdSide(player, 2);
    } else if (!h->leftMfdShown) {
        Hud_ToggleMfdSide(player, 1);
        if (!h->rightMfdShown) Hud_ToggleMfdSide(player, 2);
    }
    // Set after the toggles, because each of them changes the active side.
    h->activeMfdSide = 1;
    h->mfdPageBySide[1] = 8;  // map legend
    h->mfdPageBySide[2] = 2;  // message log
    g_mfdLeftNeedsRedraw = g_mfdRightNeedsRedraw = 1;
    if (!sw) return;
    g_hudElementEnabled[7] = g_hudElementEnabled[8] = 1;
    Hud_RedrawSoftwareHudFrame();
    Hud_RedrawSoftwareHudFrame();
}

// ---------------------------------------------------------------- state

void Hud_SetHudViewState(int32_t state, int32_t player)
{
    PlayerRecord *p = player_at(player);
    if (!p) return;
    p->camera.hudViewState = p->camera.hudByte2941 = (uint8_t)state;
    // The projection offset is global, so another player's view state must not move the local
    // picture.
    if (player != g_localPlayer) return;
    int32_t offset = 0;
    const CraftRecord *c = Object_LiveCraft(p->craftSlot);
    // The offset stays 0 in the map, in state 18, without a live craft or with a model index
    // outside the table.
    if (!in_map(p) && c && state != 18 && c->modelDefIndex < MODEL_DEF_COUNT)
        offset = g_modelDefs[c->modelDefIndex].cockpitViewOffset;
    // Integer and float copies of one value; change them together.
    g_projOffsetY = (int16_t)offset;
    g_projOffsetYf = (float)offset;
}

// Returns the HUD to its starting state: the four panel groups on, the drawn-once flags lowered
// and the message panes hidden. The panes' texts are not cleared.
void Hud_ResetHudRuntimeState(void)
{
    QorSnapshotHud_Reset();
    for (int i = 0; i < 4; ++i) g_hudElementEnabled[i] = 1;
    g_reticleLaserHardpointCount = 0;
    g_hudLaserChargeDisplayDrawn = 0;
    // Makes draw_subsystem_labels empty the shield percentage cache on its next pass.
    g_hudShieldPercentLabelsInitialized = 0;
    g_systemMessagePaneVisible = g_flightGroupMessagePaneVisible = g_readyMessagePaneVisible = 0;
    PlayerRecord *p = Player_Local();
    if (p) p->padlockView = 0;  // the target arrow's state
}

// ---------------------------------------------------------------- subsystem labels

struct SubsystemLabel {
    // Tested against the craft's systemFlags; the label is drawn when the bit is set.
    uint16_t bit;
    int32_t panel;
    // Pointers and not values, so the table can be constant while the positions are read afresh at
    // each draw.
    const int32_t *x, *y;
    int32_t buffer;  // index of its 10 x 10 buffer
};

// Hardware writes the text straight at its screen place; software draws it into a 10 x 10 buffer
// and copies that. A missing string or buffer skips the label.
static void draw_label(const SubsystemLabel *l)
{
    const char *text = g_strPanelStrings[l->panel];
    if (!text) return;
    if (!software()) {
        FlightText_SetRenderOffset(*l->x, *l->y);
        FlightText_SetCursor(0, 0);
        FlightText_DrawString(text);
        FlightText_SetRenderOffset(0, 0);
        return;
    }
    uint8_t *buffer = g_hudTexBuffers[l->buffer];
    if (!buffer) return;
    Hud_SetPaneRenderTarget(buffer, 10, 10);
    FlightText_SetClipRect(0, 0, 10, 10);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    // The fill takes no arguments and works from the text state, so target, clip rectangle and
    // background colour are set before it.
    if (g_flightFillClipRectFn) g_flightFillClipRectFn();
    FlightText_SetCursor(0, 0);
    FlightText_DrawString(text);
    Hud_ResetPaneRenderTarget();
    // The row length is in bytes: 10 pixels of two bytes make 20.
    Blit16ToFlightSurface(buffer, g_flightColorEscapeBypassChar, 0, 0, (uint16_t)*l->x, (uint16_t)*l->y, 10, 10, 20);
}

// Left (pane 8: laser, shield) or right (pane 9: engine, beam) labels of the craft's systems.
static void draw_subsystem_labels(int32_t right)
{
    static const SubsystemLabel k_labels[4] = {
        {0x10, 4, &g_hudSubsystemLabelLaserX, &g_hudSubsystemLabelLaserY, 15},
        {0x01, 3, &g_hudSubsystemLabelShieldX, &g_hudSubsystemLabelShieldY, 16},
        {0x40, 5, &g_hudSubsystemLabelEngineX, &g_hudSubsystemLabelEngineY, 17},
        {0x100, 6, &g_hudSubsystemLabelBeamX, &g_hudSubsystemLabelBeamY, 18},
    };
    const CraftRecord *c = Hud_GetCraftPointer();
    if (!c) {
        DebugPrintf("NULL craft data pointer in the subsystem labels!\n");
        return;
    }
    const int32_t w = (int32_t)(40 * g_flightHudScaleFactor), h = (int32_t)(200 * g_flightHudScaleFactor);
    QorSnapshotHud_PushPane(right ? 9 : 8, right ? g_screenWidth - w : 0, 0, w, h);
    FlightText_SetColor(66);
    FlightText_SetFontTier(0);
    // The table's first half belongs to the left pane and the second to the right, so entries must
    // keep this order.
    for (int i = right ? 2 : 0; i < (right ? 4 : 2); ++i)
        if (c->systemFlags & k_labels[i].bit) draw_label(&k_labels[i]);
    if (!right && (c->systemFlags & 0x01)) {
        if (!g_hudShieldPercentLabelsInitialized) {
            g_hudShieldPercentLabelsInitialized = 1;
            g_hudShieldFrontPercentCached = g_hudShieldRearPercentCached = -1;
        }
        // The labels need the shield system fitted, but the percentages also need its working bit
        // 0x20.
        if (c->componentFlagsWorking & 0x20) Hud_UpdateShieldPercentLabels();
    }
    QorSnapshotHud_PopPane();
}

// ---------------------------------------------------------------- update

static void update_external_view(const PlayerRecord *p)
{
    if (g_hudElementEnabled[3]) Hud_UpdateHUDText();
    if (!p->camera.camExternal) return;
    const PlayerHudState *h = &p->hud;
    // The command menu is drawn when its page 6 is on a shown pane and its first state entry is
    // 30. A left pane on page 6 ends the search, which loses nothing because the right pane needs
    // the same state.
    if (h->leftMfdShown == 1 && h->mfdPageBySide[1] == 6) {
        if (p->commandMenuState[0] == 30) Mfd_DrawCommandMenuPage(1);
    } else if (h->rightMfdShown == 1 && h->mfdPageBySide[2] == 6 && p->commandMenuState[0] == 30) {
        // When both sides are set to page 6 the menu is drawn as side 1, even though the right
        // pane is the one shown.
        Mfd_DrawCommandMenuPage(h->mfdPageBySide[1] == 6 ? 1 : 2);
    }
}

static void update_cockpit(const PlayerRecord *p)
{
    // With the overlay up, the warhead count and the HUD text are all that is updated.
    if (p->hud.mfdOverlayOn) {
        Hud_UpdateWarheadCnt();
        Hud_UpdateHUDText();
        return;
    }
    if (g_hudElementEnabled[3]) Hud_UpdateHUDText();
    if (g_hudElementEnabled[1]) draw_subsystem_labels(0);
    if (g_hudElementEnabled[2]) draw_subsystem_labels(1);
    Hud_UpdateWarheadCnt();
    // Hardware draws the target inset in this pass; software leaves it to render_cockpit_software.
    if (!software() && !g_flightConfPowerVr) Hud_DrawHudTargetInsetIfEnabled(g_localPlayer);
    if (g_hudElementEnabled[0] && !film_overlay_up()) Hud_UpdateCMDText();
    Hud_UpdateMfdPages();
}

// Each exit of Hud_UpdateHUD after the surface lock goes through here, because the software path
// unlocks the surface at the end.
static void update_tail(void)
{
    if (multiplayer_status_due()) Hud_DrawNetworkStatusIndicators();
    Hud_DrawFilmRecordingIndicator();
    if (film_playing() && g_filmOverlayMfdVisible) {
        Hud_DrawFilmOverlayMfdTitles();
        Mfd_DrawFilmLeftStatusPage();
        Mfd_DrawFilmRightOptionsPage();
    }
    if (software()) FlightSurface_Unlock();
}

void Hud_UpdateHUD(void)
{
    const PlayerRecord *p = Player_Local();
    if (!p) return;
    // Comes before the drawing, so that the panels below show this frame's target figures.
    Hud_UpdateTargetInfoCache();
    if (software()) {
        FlightSurface_Lock();
        Hud_SetDrawTargetSurface();
    }
    // With the HUD off, the one target aid left in this pass is the software off-screen indicator
    // in an external view without a film overlay.
    if (!p->hud.hudOn) {
        if (software() && !film_overlay_up() && p->camera.camExternal) Hud_DrawOffscreenTargetIndicator2D();
        update_tail();
        return;
    }
    // These text modes are global and may be left on by other drawing: Hud_DrawFpsOverlay, for
    // one, leaves the shadow enabled.
    FlightText_SetWordWrap(0);
    FlightText_SetClearLineBackground(0);
    FlightText_SetShadowEnabled(0);
    // Panel updates stop once the craft is lost or the mission is ending, except in the hangar.
    if (g_inHangarReady || (!p->craftLost && !g_flightMissionEndPending)) {
        if (in_map(p) || film_overlay_up()) {
            Hud_UpdateTargetInfoCache();
            Hud_DrawHudTargetInsetIfEnabled(g_localPlayer);
            if (!film_overlay_up() && g_hudElementEnabled[0]) Hud_UpdateCMDText();
            Hud_UpdateMfdPages();
        } else if (p->camera.camExternal) {
            update_external_view(p);
        } else {
            update_cockpit(p);
        }
    }
    // Hardware is done here, since its reticle, threat marks and target arrow belong to the render
    // pass. Software draws its own below while the surface is still locked.
    if (!software()) {
        update_tail();
        return;
    }
    if (!p->camera.camExternal && !g_inHangarReady) {
        if (in_map(p)) {
            update_tail();
            return;
        }
        Hud_DrawReticle2D();
        Hud_UpdateThreatIndicators();
        if (!p->hud.mfdOverlayOn && g_hudElementEnabled[0]) Hud_DrawLaserCharge2D();
    }
    if (!p->hyperspaceState && !in_map(p) && !film_overlay_up()) Hud_DrawOffscreenTargetIndicator2D();
    update_tail();
}

// ---------------------------------------------------------------- render

static void draw_panes(void)
{
    if (g_systemMessagePaneVisible) Hud_DrawSystemTextPane(g_systemMessagePane.text, g_systemMessagePane.paneCode);
    if (g_flightGroupMessagePaneVisible)
        Hud_DrawFlightGroupTextPane(g_flightGroupMessagePane.text, g_flightGroupMessagePane.paneCode);
    // Of the ready message queue just the entry at the head is shown.
    if (g_readyMessagePaneVisible)
        Hud_DrawReadyMessageTextPane(g_readyMessagePaneQueue[0].text, g_readyMessagePaneQueue[0].paneCode);
}

// The flag goes up before the lock and comes down after the unlock in unlock_for_hud, so it covers
// the whole locked period. The two calls must be paired.
static void lock_for_hud(void)
{
    g_flightLockBackBufferForHudDraw = 1;
    FlightSurface_Lock();
    Hud_SetDrawTargetSurface();
}

static void unlock_for_hud(void)
{
    FlightSurface_Unlock();
    g_flightLockBackBufferForHudDraw = 0;
}

// Draws once per request on entry 6. With group 3 on it draws two sprites, otherwise the cockpit
// mask sprite in their place.
static void draw_top_panel_2d(void)
{
    if (!g_hudElementEnabled[6]) return;
    if (g_hudElementEnabled[3]) {
        Hud_SetupResourceData(HUD_SPRITE_GROUP, 2700);
        // The setup call leaves the sprite in globals, which are tested before use. Each is
        // centred 114 pixels from the middle: centre 320 and width 40 give x = 186 on the left.
        if (g_curImage) Hud_DrawImageToDIB(g_hudCenterX - 114 - g_curImageWidth / 2, 0);
        Hud_SetupResourceData(HUD_SPRITE_GROUP, 2800);
        if (g_curImage) Hud_DrawImageToDIB(g_hudCenterX + 114 - g_curImageWidth / 2, 0);
    } else {
        Hud_SetupResourceData(HUD_SPRITE_GROUP, 20400);
        Hud_DrawImageToDIB(g_hudCockpitMaskSprites[2].x, g_hudCockpitMaskSprites[2].y);
    }
    // Lowers the request, so later frames skip the panel until Hud_EnableHudDrawElements raises it
    // again.
    g_hudElementEnabled[6] = 0;
}

// Draws the gauges under one surface lock. The reticle and threat marks are missing here because
// Hud_UpdateHUD draws them in software.
static void render_cockpit_software(const PlayerRecord *p)
{
    lock_for_hud();
    draw_top_panel_2d();
    Hud_DrawRadars2D();
    if (!p->hyperspaceState) Hud_DrawRadarBlips();
    Hud_DrawPowerSettings2D();
    Hud_DrawShieldStrength2D();
    const CraftRecord *c = Object_LiveCraft(p->craftSlot);
    // The beam gauge needs the panel group on, a live craft and the beam's component bit 0x10.
    if (g_hudElementEnabled[2] && c && (c->componentFlags & 0x10)) Hud_DrawBeamStrength2D();
    Hud_DrawCMD2D();
    if (!film_playing()) Hud_DrawMfdFrames2D();
    Hud_DrawHudTargetInsetIfEnabled(g_localPlayer);
    unlock_for_hud();
}

// Includes the reticle, threat marks, target arrow and message panes, which software handles in
// other methods.
static void render_cockpit_hardware(const PlayerRecord *p)
{
    Hud_DrawRadarFrames3D();
    Hud_DrawRadars3D();
    if (!p->hyperspaceState) Hud_DrawRadarBlips();
    Hud_DrawPowerSettings3D();
    Hud_DrawLaserCharge3D();
    Hud_DrawShieldStrength3D();
    Hud_DrawBeamStrength3D();
    Hud_DrawReticle3D();
    Hud_UpdateThreatIndicators();
    if (!p->hyperspaceState) Hud_DrawTargetArrow3D();
    Hud_DrawCMD3D();
    Hud_DrawMfdFrames3D();
    if (!p->hyperspaceState) draw_panes();
}

// Returns 1 when the frame is done.
static int render_film(void)
{
    if (!film_playing()) return 0;
    if (!software()) {
        Hud_DrawFilmMfdFrames3D();
        // Without the active overlay the normal HUD is still drawn after the film's frames, so the
        // caller must go on.
        if (!g_filmOverlayActive) return 0;
        draw_panes();
        return 1;
    }
    lock_for_hud();
    Hud_DrawFilmMfdFrames2D();
    unlock_for_hud();
    return g_filmOverlayActive != 0;
}

static void render_overlay(const PlayerRecord *p)
{
    if (p->craftLost || g_flightMissionEndPending) {
        // The targeting tone is updated with 0 here, since the reticle and threat calls below are
        // skipped.
        fsfx_UpdateTargetingTone(0);
        return;
    }
    if (p->hyperspaceState || software()) return;
    Hud_DrawReticle3D();
    Hud_UpdateThreatIndicators();
    if (p->hyperspaceState) return;
    if (!film_overlay_up()) Hud_DrawTargetArrow3D();
    draw_panes();
}

// Tests the views in order, and the first match ends the frame: film, HUD off, hangar or map, MFD
// overlay, mission end, external view. What remains is the full cockpit.
void Hud_RenderHud(void)
{
    FlightTrace_Note("Hud_RenderHud");
    const PlayerRecord *p = Player_Local();
    if (!p || render_film()) return;
    if (!p->hud.hudOn) {
        if (!software()) {
            if (p->camera.camExternal) Hud_DrawTargetArrow3D();
            draw_panes();
        }
        // The lock status is still worked out when no reticle is drawn.
        Hud_DetermineLockStatus();
        return;
    }
    // Hangar and map share a reduced set: the targeting computer and the MFD frames, plus message
    // panes in hardware.
    if (g_inHangarReady || in_map(p)) {
        if (!software()) {
            Hud_DrawCMD3D();
            Hud_DrawMfdFrames3D();
            draw_panes();
            return;
        }
        lock_for_hud();
        Hud_DrawCMD2D();
        if (!film_playing()) Hud_DrawMfdFrames2D();
        unlock_for_hud();
        return;
    }
    if (p->hud.mfdOverlayOn) {
        render_overlay(p);
        return;
    }
    if (g_flightMissionEndPending) {
        fsfx_UpdateTargetingTone(0);
        return;
    }
    if (film_overlay_up()) return;
    if (p->camera.camExternal && !p->craftLost) {
        if (p->hyperspaceState) return;
        if (!software()) Hud_DrawTargetArrow3D();
        Hud_DetermineLockStatus();
        return;
    }
    if (!software())
        render_cockpit_hardware(p);
    else
        render_cockpit_software(p);
}

// ---------------------------------------------------------------- panes and frame rate

void Hud_BlitSoftwareHudTextPanes(void)
{
    if (!software()) return;
    FlightSurface_Lock();
    struct Pane {
        const uint8_t *buffer;
        int32_t x, y, w, h;
    };
    const Pane panes[3] = {
        {g_hudSystemMessagePaneSurface, g_hudSystemMessagePaneX, g_hudSystemMessagePaneY,
         g_hudSystemMessagePaneSurfaceWidth, g_hudSystemMessagePaneSurfaceHeight},
        {g_hudFlightGroupMessagePaneSurface, g_hudFlightGroupMessagePaneX, g_hudFlightGroupMessagePaneY,
         g_hudFlightGroupMessagePaneSurfaceWidth, g_hudFlightGroupMessagePaneSurfaceHeight},
        {g_hudReadyMessagePaneSurface, g_hudReadyMessagePaneX, g_hudReadyMessagePaneY,
         g_hudReadyMessagePaneSurfaceWidth, g_hudReadyMessagePaneSurfaceHeight},
    };
    // A pane without a buffer or with a negative position is skipped. The casts to 16 bits would
    // turn an x of -1 into 65535.
    for (const Pane &pane : panes)
        if (pane.buffer && pane.x >= 0 && pane.y >= 0)
            Blit16ToFlightSurface(pane.buffer, g_flightColorEscapeBypassChar, 0, 0, (uint16_t)pane.x, (uint16_t)pane.y,
                                  (uint16_t)pane.w, (uint16_t)pane.h, (uint16_t)(pane.w * 2));
    FlightSurface_Unlock();
}

// Draws the readout straight to its screen place in hardware, and through a 50 x 15 buffer in
// software.
void Hud_DrawFpsOverlay(void)
{
    enum { W = 50, H = 15 };
    const int32_t L = g_flightFontLineHeight;
    if (software() && !g_hudFpsCountPixels) return;  // its buffer was not allocated
    FlightText_SetFontTier(0);
    QorSnapshotHud_PushPane(21, 0, 0, g_screenWidth, g_screenHeight);
    if (!software())
        FlightText_SetRenderOffset(g_hudCenterX - 23, g_screenHeight - L - L / 4 - 6);
    else
        Hud_SetPaneRenderTarget(g_hudFpsCountPixels, W, H);
    FlightText_SetClipRect(0, 0, W, H);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    int32_t colour = 67;
    // A failed texture creation (78) takes precedence over a cache overflow (74); software keeps
    // 67.
    if (!software()) colour = g_flightRenderStatTexCreateFailed ? 78 : g_flightRenderStatTexCacheOverflow ? 74 : 67;
    FlightText_SetColor(colour);
    FlightText_SetShadowEnabled(1);
    FlightText_SetShadowColor(64);
    // The mean of samples 1 to 4, with entry 0 left out: 58, 60, 60 and 62 give 60.0.
    const double fps =
        0.25 * ((double)g_fpsSampleHistory[1] + g_fpsSampleHistory[2] + g_fpsSampleHistory[3] + g_fpsSampleHistory[4]);
    char text[96];
    // Software shows the plain rate in every mode; hardware adds scene counts in mode 2 and
    // texture memory figures in the remaining modes.
    if (software() || g_flightFpsOverlayMode == 1)
        snprintf(text, sizeof text, "%3.1f  FPS", fps);
    else if (g_flightFpsOverlayMode == 2)
        snprintf(text, sizeof text, "%3.1f %ld %ld %ld %ld", fps, (long)g_flightRenderStatVertCount,
                 (long)g_flightRenderStatTriCount, (long)g_flightRenderStatTexSwitches,
                 (long)g_flightRenderStatStateChanges);
    else
        snprintf(text, sizeof text, "%3.1f %ld %ld", fps, (long)g_flightRenderStatBytesPurged,
                 (long)g_flightRenderStatTexMemUsedBytes);
    // The software buffer still holds the last readout, which has to be wiped before the new text
    // is drawn.
    if (software() && g_flightFillClipRectFn) g_flightFillClipRectFn();
    FlightText_SetCursor(0, 3);
    FlightText_DrawStringCentered(text);
    if (!software()) {
        FlightText_SetRenderOffset(0, 0);
    } else {
        // Text output is turned away from the buffer before the surface is locked and the finished
        // pixels are copied.
        Hud_ResetPaneRenderTarget();
        FlightSurface_Lock();
        // The readout sits 12 rows above the bottom: its lower rows would fall off the screen.
        const int32_t y = g_screenHeight - 12, rows = g_screenHeight - y < H ? g_screenHeight - y : H;
        // Guards the unsigned casts below. On a 480-row screen y is 468 and 12 of the 15 rows are
        // copied.
        if (y >= 0 && g_hudCenterX >= 23)
            Blit16ToFlightSurface(g_hudFpsCountPixels, g_flightColorEscapeBypassChar, 0, 0,
                                  (uint16_t)(g_hudCenterX - 23), (uint16_t)y, W, (uint16_t)rows, W * 2);
        FlightSurface_Unlock();
    }
    QorSnapshotHud_PopPane();
}
