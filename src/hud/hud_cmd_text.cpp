// The targeting computer's text panel: the current target's name, distance, shield, hull and
// system figures, its order line, status and the aimed component with its health.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/string_table.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Record fields under their names here: componentHp is the component health, emitterHealth the
// engine emitters' health, componentFlagsWorking the working features (bit 0 the targeting
// computer, Hud_TargetingComputerWorking), subTarget the aimed component.

static const char *text_or_empty(const char *t) { return t ? t : ""; }
// Gives an empty string for an index outside 0 to 31 or a missing entry, so callers can draw the
// result without a test.
static const char *panel_string(int32_t i) { return i >= 0 && i < 32 ? text_or_empty(g_strPanelStrings[i]) : ""; }
static int software(void) { return !g_useHardware3D; }

// An index outside the player table falls back to record 0, so the result is not null and callers
// skip the check.
static PlayerRecord *local_player(void)
{
    return &g_players[g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_localPlayer : 0];
}

static const ModelDef *model_def_of(const CraftRecord *c)
{
    return c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

// Finds the emitter whose glow mesh is the given mesh and rounds its health to the nearest
// percent. With health 20 and strength 30, (2000 + 15) / 30 gives 67, where plain truncation would
// give 66. No model or no matching emitter gives -1.
static int32_t engine_percent(const CraftRecord *c, int32_t mesh)
{
    const ModelDef *d = model_def_of(c);
    if (!d) return -1;
    const int32_t n = Craft_EngineEmitterCount(d);
    for (int32_t i = 0; i < n; ++i) {
        if (d->engineGlowMesh[i] != mesh) continue;
        const int32_t health = c->emitterHealth[i];
        // A strength of 0 has no percentage to show.
        if (health == 255 || d->engineEmitterStrength == 0) return -1;
        return (health * 100 + d->engineEmitterStrength / 2) / d->engineEmitterStrength;
    }
    return -1;
}

// Returns the health percentage, or -1 when the component has a name but no figure to show.
// name_index is written on each path, so callers may look up the label even after -1.
int32_t Hud_ComponentPercentOf(const CraftRecord *c, int32_t object_type, int32_t component, int32_t mesh_type,
                               int32_t damageable, int32_t *name_index)
{
    int32_t d = mesh_type < 0 ? 0 : mesh_type, percent = -1;
    // Both reads of componentHp below depend on this test, which covers a null craft as well as an
    // index outside the array.
    const int32_t hp_known = c && component >= 0 && component < CRAFT_COMPONENT_HP;
    // For these two object types mesh type 7 takes label 26 and a full health of 16, not the
    // table's figure: health 12 gives 1200 / 16 = 75.
    if ((object_type == 58 || object_type == 59) && d == 7) {
        d = 26;
        if (damageable && hp_known) percent = c->componentHp[component] * 100 / 16;
    } else if ((d >= 1 && d <= 3) || d == 18 || !damageable) {
        percent = -1;
    } else if (d == 6) {
        // Mesh type 6 takes its health from the emitters, matched by mesh, and not from
        // componentHp.
        percent = c ? engine_percent(c, component) : -1;
    } else if (d < 32 && hp_known) {
        // The division truncates and nothing caps the result, so it can pass 100; the drawing code
        // limits it to three digits.
        percent = c->componentHp[component] * 100 / g_meshTypeComponentMaxHp[d];
    }
    *name_index = d > 33 ? 32 : d;
    return percent;
}

// Looks up what Hud_ComponentPercentOf needs from a slot. The label index is set to 0 before the
// first return, so an empty slot still leaves the caller a usable index.
int32_t Hud_CmdComponentPercent(int32_t slot, int32_t component, int32_t *name_index)
{
    *name_index = 0;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return -1;
    // The craft record is read just for motion class 0. Otherwise c stays null, which makes the
    // mesh type 0 and damageable 0, and the result is label 0 with no percentage.
    const CraftRecord *c = o->mobileObject->motionClass == 0 ? o->mobileObject->craft : nullptr;
    const int32_t d = c ? ModelMesh_GetObjectTypeMeshType(o->objectType, component) : 0;
    const int32_t damageable = c && component >= 0 && ModelMesh_IsObjectTypeMeshDamageable(o->objectType, component);
    return Hud_ComponentPercentOf(c, o->objectType, component, d, damageable, name_index);
}

// The panel as the text target, clipped to it, font tier 0, the background escape colour.
static void begin_panel(void)
{
    // Software draws into the panel's own pixel buffer, while hardware shifts the text origin to
    // the panel's place on screen. Either way the callers use coordinates relative to the panel.
    if (software())
        Hud_SetPaneRenderTarget(g_hudCmdTexPixels, g_hudCmdPanelWidth, g_hudCmdPanelHeight);
    else
        FlightText_SetRenderOffset(g_hudCmdPanelOriginX, g_hudCmdPanelOriginY);
    FlightText_SetClipRect(0, 0, g_hudCmdPanelWidth, g_hudCmdPanelHeight);
    FlightText_SetFontTier(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
}

// Undoes begin_panel and must follow it on each path; otherwise later text would land in the
// panel's buffer or be shifted by the panel's origin.
static void end_panel(void)
{
    if (software())
        Hud_ResetPaneRenderTarget();
    else
        FlightText_SetRenderOffset(0, 0);
}

static int32_t active_craft_slot(int32_t slot)
{
    return slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd;
}

// Draws the aimed component right-aligned. In software the text goes into the panel buffer, so it
// reaches the screen through the blit at the end of Hud_UpdateCMDText.
void Hud_DrawCmdTargetComponentLine(void)
{
    const PlayerRecord *p = local_player();
    const ObjectSlot *o = Object_LiveSlot(p->target);
    if (!o || !active_craft_slot(p->target) || !o->genus || !o->mobileObject) return;
    begin_panel();
    FlightText_SetColor('R');
    int32_t name;
    const int32_t percent = Hud_CmdComponentPercent(p->target, p->subTarget, &name);
    const char *label = text_or_empty(g_strComponentStrings[name]);
    const int32_t right = g_hudCmdPanelWidth - (int32_t)(10 * g_flightHudScaleFactor);
    char text[96];
    if (percent >= 0) {
        // The room kept for the figure is that of "100% " whatever the value, so the label stays
        // in place while the percentage changes.
        const int32_t tail = FlightText_MeasureStringWidth("100% ");
        // The cap at 999 keeps the figure within the three columns of the format.
        snprintf(text, sizeof text, "%s %3d%% ", label, (int)(percent > 999 ? 999 : percent));
        FlightText_SetCursor(right - tail - FlightText_MeasureStringWidth(label) - FlightText_MeasureStringWidth(" "),
                             g_hudCmdComponentLineY);
    } else {
        snprintf(text, sizeof text, "%s", label);
        FlightText_SetCursor(right - FlightText_MeasureStringWidth(text), g_hudCmdComponentLineY);
    }
    FlightText_DrawString(text);
    end_panel();
}

void Hud_DrawCmdSystemPercent(void)
{
    begin_panel();
    FlightText_SetColor('F');
    FlightText_SetCursor(g_hudCmdSystemLabelX, g_hudCmdSystemLabelY);
    FlightText_DrawString(panel_string(13));
    FlightText_SetCursor(g_hudCmdSystemPercentX, g_hudCmdSystemPercentY);
    FlightText_DrawDecimalNumber((uint16_t)g_hudTargetSystemDisplayPct, 3, 1);
    end_panel();
}

void Hud_DrawCmdTargetStatusText(void)
{
    begin_panel();
    FlightText_SetColor('F');
    FlightText_SetCursor(g_hudCmdTargetStatusX, g_hudCmdTargetStatusY);
    FlightText_DrawString(g_hudTargetStatusText);
    end_panel();
}

static int32_t plan_is(int32_t plan, const char *name) { return plan == pai_findplanbyname(name); }

// Lists the plans that order_text's caller shows as "waitpln" when the craft has no speed.
static int32_t waits_when_parked(int32_t plan)
{
    static const char *const k_plans[] = {
        "flyhomepln",    "followhomepln",     "flyhomeevadepln",    "followhomeevadepln",   "enterhangarpln",
        "exithangarpln", "intohyperspacepln", "outofhyperspacepln", "starshipintohyperpln", "starshipfollowhomepln"};
    for (const char *name : k_plans)
        if (plan_is(plan, name)) return 1;
    return 0;
}

// The order text: the mission's own string for the group, region and slot, else the plan's
// report template.
static void order_text(const ObjectSlot *o, const CraftRecord *c, int32_t plan, char *out, size_t size)
{
    // The empty string marks that nothing was found yet. It also leaves the caller a terminated
    // buffer if neither source has a text.
    out[0] = 0;
    // Each region owns a block of MISSION_ORDERS_PER_REGION texts, so slot 1 of region 2 lies at
    // two whole blocks plus 1.
    const int32_t index = o->region * MISSION_ORDERS_PER_REGION + c->ai.orderSlot;
    if (o->flightGroup < MISSION_MAX_FLIGHT_GROUPS && index >= 0 && index < MISSION_ORDER_TEXTS) {
        const MemHandle h = g_missionOrderStringHandles[o->flightGroup][index];
        if (h) {
            const char *text = (const char *)Memory_LockHandle(h);
            // The text is copied out while the handle is locked, because the pointer must not be
            // used after the unlock.
            if (text) snprintf(out, size, "%.79s", text);
            Memory_UnlockHandle(h);
            // An empty mission string counts as none and falls through to the plan's template.
            if (out[0]) return;
        }
    }
    const uint32_t message = plan >= 0 && plan < PAI_MAX_PLANS ? g_planReportMessageIdByPlanId[plan] : 0;
    if (message < IN_FLIGHT_MESSAGE_COUNT && g_strInFlightMessages[message]) {
        const char *t = g_strInFlightMessages[message];
        while (*t == '{' || *t == '}') ++t;
        // One byte of value 1 to 8 after the leading braces is skipped too, so it does not become
        // part of the order text.
        if (*t >= 1 && *t <= 8) ++t;
        snprintf(out, size, "%.79s", t);
    }
}

void Hud_FormatCmdDistance(uint32_t polar, char *out, size_t size)
{
    // Formed in 64 bits and capped before the cut to 16 bits.
    uint64_t d = ((uint64_t)polar * 161) >> 16;
    // The value is in hundredths: a polar distance of 65536 gives 161 and prints "1.61". The cap
    // holds the output at "99.99".
    if (d > 9999) d = 9999;
    snprintf(out, size, "%d.%02d", (int)(d / 100), (int)(d % 100));
}

// The difference of two 32-bit coordinates can need 33 bits. The limits are symmetric, so the
// result can be negated without overflow.
static int32_t clamp_axis(int64_t v)
{
    return (int32_t)(v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : v);
}

// Builds the line from three parts, order text, object name and suffix, and measures them all
// before drawing so that the whole line can be centred.
void Hud_DrawCmdTargetOrderLine(void)
{
    const PlayerRecord *p = local_player();
    const int32_t slot = p->target;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !active_craft_slot(slot) || !o->mobileObject || !o->mobileObject->craft) return;
    CraftRecord *c = o->mobileObject->craft;
    const uint8_t kind = g_missionHeader.missionKind;
    // In mission kinds 2 and 4 with several players, the orders of a hostile craft stay hidden
    // until it is identified, unless locating players is enabled.
    if ((kind == 2 || kind == 4) && g_flightPlayerCount > 1 && !g_flightLocatePlayersEnabled &&
        Hud_CraftIdentification(c, p->team) < 1 && Object_IsHostileToTeam(slot, p->team))
        return;
    const AiController *ai = pai_GetEffectiveAIController(c);
    const int32_t moving = o->mobileObject->speed != 0;
    int32_t plan = ai ? ai->planId : 0;
    // The shown plan can differ from the controller's: no working systems gives the disabled plan,
    // and a parked craft on a listed plan gives the waiting one. The mission's own text still goes
    // first in order_text, but the object and suffix tests below use the replaced plan.
    if (!c->systemFlagsWorking)
        plan = pai_findplanbyname("disabledpln");
    else if (!moving && waits_when_parked(plan))
        plan = pai_findplanbyname("waitpln");
    char text[96];
    order_text(o, c, plan, text, sizeof text);
    // Here -1 means that no object is named.
    int32_t object = -1;
    // A disabled or waiting craft names no object. Otherwise an AI craft names its controller's
    // target and a player's craft names that player's target.
    if (c->systemFlagsWorking && !plan_is(plan, "waitpln")) {
        if (o->ownerPlayer == -1)
            object = ai && ai->target != OBJECT_SLOT_NONE ? ai->target : -1;
        else if (o->ownerPlayer >= 0 && o->ownerPlayer < MISSION_MAX_PLAYERS)
            object = g_players[o->ownerPlayer].target;
    }
    const CraftRecord *carrier = c->carrierSlot != OBJECT_SLOT_NONE ? Object_LiveCraft(c->carrierSlot) : nullptr;
    // Both records must agree on the link. A carried craft then shows panel string 30 and its
    // carrier in place of its own order and target.
    if (carrier && carrier->carriedObject == slot) {
        snprintf(text, sizeof text, "%s", panel_string(30));
        object = c->carrierSlot;
    }
    char suffix[24] = "";
    int32_t has_suffix = 1;
    if (moving) {
        // An AI craft measures to its aim point even when a target is named. The result comes back
        // in the global trig2_polardistance, so it is formatted before another call can overwrite
        // it.
        if (o->ownerPlayer == -1 && ai) {
            trig2_ctop(clamp_axis((int64_t)ai->aimX - o->worldX), clamp_axis((int64_t)ai->aimY - o->worldY),
                       clamp_axis((int64_t)ai->aimZ - o->worldZ));
            Hud_FormatCmdDistance(trig2_polardistance, suffix, sizeof suffix);
        } else if (object >= 0) {
            pai_ObjectRefDirectionToObjectRef(slot, object);
            Hud_FormatCmdDistance(trig2_polardistance, suffix, sizeof suffix);
        } else {
            has_suffix = 0;
        }
    } else if (ai && (plan_is(plan, "board2pln") || plan_is(plan, "waitpln"))) {
        // The timer runs at 236 counts a second: 17700 gives 75 seconds and prints "1:15".
        const int32_t seconds = ai->maneuverTimer / 236;
        snprintf(suffix, sizeof suffix, "%d:%02d", (int)(seconds / 60), (int)(seconds % 60));
    } else if (plan_is(plan, "stationaryldrpln") || plan_is(plan, "stationaryflwpln")) {
        has_suffix = 0;
    } else {
        snprintf(suffix, sizeof suffix, "0:00");
    }
    char name[FLIGHT_TEXT_SCRATCH_BYTES] = "";
    // The test excludes just -1, so references below -1 are named as well.
    if (object >= 0 || object < -1) {
        Hud_AppendObjectDisplayName(object, 3);
        // The name arrives in a shared scratch buffer and is copied out before later text calls
        // can reuse it.
        snprintf(name, sizeof name, "%s", g_flightTextScratchBuffer);
    }
    begin_panel();
    FlightText_SetColor('N');
    // Sums half widths, so subtracting the total from the panel's middle centres the line.
    int32_t width = FlightText_MeasureStringWidth(text) / 2;
    if (name[0]) width += (FlightText_MeasureStringWidth(" ") + FlightText_MeasureStringWidth(name)) / 2;
    // The suffix is measured as a fixed " - 0:00", which keeps the line from shifting as the
    // digits change.
    if (has_suffix) width += FlightText_MeasureStringWidth(" - 0:00") / 2;
    FlightText_SetCursor(g_hudCmdPanelWidth / 2 - width, g_hudCmdOrderLineY);
    FlightText_DrawString(text);
    if (name[0]) {
        FlightText_DrawString(" ");
        FlightText_DrawString(name);
    }
    if (has_suffix) {
        FlightText_DrawString(" -");
        FlightText_DrawString(suffix);
    }
    end_panel();
}

static void draw_at(int32_t x, int32_t y, const char *text)
{
    FlightText_SetCursor(x, y);
    FlightText_DrawString(text);
}

// Draws the whole panel: checks, clear, text, then the software blit. The helpers called for the
// details open and close the panel themselves.
void Hud_UpdateCMDText(void)
{
    HudTrace_Note("Hud_UpdateCMDText");
    PlayerRecord *p = local_player();
    if (p->hyperspaceState) return;
    // The map view skips the craft checks, so the panel shows there even without a craft or a
    // working targeting computer.
    if (!p->mapViewMode) {
        const CraftRecord *own = Object_LiveCraft(p->craftSlot);
        if (!own) {
            DebugPrintf("GetCraftPointer() returned NULL in HUD.c\n");
            DebugPrintf("NULL craft data pointer in UpdateCMDText()!\n");
            return;
        }
        if (!Hud_TargetingComputerWorking(own)) return;
    }
    // The pane pushed here is popped at the end; a return added in between would leave the two
    // unbalanced.
    QorSnapshotHud_PushPane(10, g_hudCmdPanelOriginX, g_hudCmdPanelOriginY, g_hudCmdPanelWidth, g_hudCmdPanelHeight);
    // The buffer keeps its pixels between frames, so the last target's text has to be cleared
    // before the new one is drawn and copied.
    if (software()) {
        if (g_hudCmdTexPixels)
            Hud_ClearPaneBuffer(g_hudCmdTexPixels, g_hudCmdPanelWidth, g_hudCmdPanelHeight);
        else
            DebugPrintf("Textbuffer not initialized in hudClearTextBox()!\n");
    }
    const ObjectSlot *o = p->target >= 0 ? Object_LiveSlot(p->target) : nullptr;
    if (o) {
        const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
        // A craft with a negative identification shows its name and distance alone; a target
        // without a craft record counts as known.
        const int32_t details = !(c && Hud_CraftIdentification(c, p->team) < 0);
        begin_panel();
        // begin_panel selects tier 0, so the larger tier has to be set after it and put back
        // before the figures.
        FlightText_SetFontTier(1);
        FlightText_SetColor('C');
        FlightText_SetCursor(g_hudCmdPanelWidth / 2 - FlightText_MeasureStringWidth(g_hudTargetNameText) / 2,
                             g_hudCmdTargetNameTextY);
        FlightText_DrawString(g_hudTargetNameText);
        FlightText_SetFontTier(0);
        FlightText_SetColor('F');
        draw_at(g_hudCmdDistanceLabelX, g_hudCmdDistanceLabelY, panel_string(0));
        char number[8];
        snprintf(number, sizeof number, "%2d", (int)g_hudTargetDistanceWhole);
        draw_at(g_hudCmdDistanceValueX, g_hudCmdDistanceValueY, number);
        int32_t whole_width = FlightText_MeasureStringWidth(number);
        // Below 10 the "%2d" format puts a space before the digit, and 10 more pixels are added
        // before the fraction is placed.
        if (g_hudTargetDistanceWhole < 10) whole_width += 10;
        // Two digits with a leading zero: a fraction of 7 prints ".07".
        snprintf(number, sizeof number, ".%02d", (int)(g_hudTargetDistanceFrac % 100));
        draw_at(g_hudCmdDistanceValueX + whole_width, g_hudCmdDistanceValueY, number);
        if (details) {
            draw_at(g_hudCmdShieldLabelX, g_hudCmdShieldLabelY, panel_string(1));
            FlightText_SetCursor(g_hudCmdShieldPercentX, g_hudCmdShieldPercentY);
            FlightText_DrawDecimalNumber((uint16_t)g_hudTargetShieldDisplayPct, 3, 1);
            draw_at(g_hudCmdHullLabelX, g_hudCmdHullLabelY, panel_string(2));
            FlightText_SetCursor(g_hudCmdHullPercentX, g_hudCmdHullPercentY);
            FlightText_DrawDecimalNumber((uint16_t)g_hudTargetHullDisplayPct, 3, 1);
        }
        // The panel is closed first because each of the calls below runs its own begin_panel and
        // end_panel.
        end_panel();
        if (details) {
            Hud_DrawCmdSystemPercent();
            Hud_DrawCmdTargetOrderLine();
            Hud_DrawCmdTargetStatusText();
            Hud_DrawCmdTargetComponentLine();
        }
        if (software() && g_hudCmdTexPixels) {
            FlightSurface_Lock();
            // The key colour is the one begin_panel sets as text background. The last argument is
            // the row length in bytes, two per pixel.
            Blit16ToFlightSurface(g_hudCmdTexPixels, g_flightColorEscapeBypassChar, 0, 0,
                                  (uint16_t)g_hudCmdPanelOriginX, (uint16_t)g_hudCmdPanelOriginY,
                                  (uint16_t)g_hudCmdPanelWidth, (uint16_t)g_hudCmdPanelHeight,
                                  (uint16_t)(g_hudCmdPanelWidth * 2));
            FlightSurface_Unlock();
        }
    }
    QorSnapshotHud_PopPane();
}
