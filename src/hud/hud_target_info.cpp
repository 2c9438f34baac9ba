// Display names of objects with their side colours, and the current target's information cache
// (name, status, shield, system and hull percentages, distance) that the target readouts and the
// targeting computer read.
#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "flight/flight_palette.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/string_table.h"
#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "platform/kelvo.h"

// Record fields under their names here: teamInspection is the inspected-by-team byte, displayNumber
// the craft number, craftNumber the formation position, motionClass the mobile state (0 a craft),
// state the craft state, shieldBank the two shield strengths, systemFlagsWorking the working
// systems, ionLevel the system damage, pulseDisabledTicks the stun, subTarget the targeted
// component, waveCount the extra waves, numberFromName and unitTag the two numbering bytes.

char g_hudTargetNameText[HUD_TARGET_TEXT_BYTES];
char g_hudTargetStatusText[HUD_TARGET_TEXT_BYTES];
// Whole part and hundredths of the shown distance, each 0 to 99. Hud_SetTargetDistance writes both
// together, so a reader must take them as a pair.
uint16_t g_hudTargetDistanceWhole, g_hudTargetDistanceFrac;
// Percentages as drawn. Shield can go beyond 100, since full marks are given at twice the model's
// shield strength, while hull and system are scaled to 100.
int32_t g_hudTargetShieldDisplayPct, g_hudTargetSystemDisplayPct, g_hudTargetHullDisplayPct;

static const char *text_or_empty(const char *t) { return t ? t : ""; }

// An index outside the table and a null entry both give "", so callers can pass computed indices
// such as objectType - 210 without checking them first.
static const char *table_text(const char *const *table, int32_t count, int32_t i)
{
    return i >= 0 && i < count ? text_or_empty(table[i]) : "";
}

// Gives the colour letter for an object's type name. Callers add 1 for the group name that
// follows, so 'Q' pairs with 'R' and 'I' with 'J'; a changed letter must keep its successor
// usable. Sides not listed, among them the 255 passed for an object without a flight group, take
// 'M'.
char Hud_IffColorLetter(int32_t iff)
{
    switch (iff) {
        case 0:
            return 'Q';
        case 1:
        case 4:
            return 'I';
        case 2:
            return 'E';
        case 5:
            return 'U';
        default:
            return 'M';
    }
}

// A colour change is two characters in the scratch text: the escape character, then the letter.
static void append_escape(char letter)
{
    FlightText_AppendScratchChar((char)FLIGHT_TEXT_COLOR_ESCAPE);
    FlightText_AppendScratchChar(letter);
}

static void append_number(int32_t n)
{
    // Twelve bytes hold the longest 32-bit value, "-2147483648", with its terminator.
    char digits[12];
    snprintf(digits, sizeof digits, "%d", (int)n);
    FlightText_AppendScratchString(digits);
}

// Null for an index outside the mission's flight groups. Callers test for it, as an object's
// flightGroup is not checked elsewhere here.
static const FlightGroup *group_of(int32_t index)
{
    return index >= 0 && index < Mission_FlightGroupCount() ? &g_missionFlightGroups[index] : nullptr;
}

// Decides whether craft of a group carry a number after the group's name. A lone craft with no
// extra waves and a zero unitTag goes unnumbered, while one craft with waveCount 1 is numbered
// because a second one can follow it. A numberFromName of 1 turns numbering off whatever the
// counts say.
int32_t Hud_FlightGroupNumbersCraft(const FlightGroup *g)
{
    if (!g) return 0;
    if (g->numberFromName == 1) return 0;
    return !(g->unitTag == 0 && g->craftCount == 1 && g->waveCount == 0);
}

// A result of 0 means "show no number". It covers a null pointer, an unknown group and a group
// whose craft go unnumbered.
int32_t Hud_MissionFG_GetCraftNumberIfShown(int32_t flight_group, const int32_t *craft_number)
{
    if (!craft_number || !Hud_FlightGroupNumbersCraft(group_of(flight_group))) return 0;
    return *craft_number;
}

// A g_localPlayer outside the player table falls back to player 0, so the index into g_players
// stays in range.
int32_t Hud_LocalPlayerTeam(void)
{
    const int32_t p = g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_localPlayer : 0;
    return g_players[p].team;
}

// The callers here read three bands: below 0 the group's name is withheld in favour of plain
// numbers, below 1 the cargo stays unknown, and from 1 on the craft counts as identified. A team
// outside the table reads as 0, so it sees the group name but not the cargo.
int32_t Hud_CraftIdentification(const CraftRecord *c, int32_t team)
{
    return team >= 0 && team < CRAFT_TEAMS ? c->teamInspection[team] : 0;
}

static const ModelDef *model_def_of(const CraftRecord *c)
{
    return c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

// Flag 4 forces a bare ":" even if only one part is shown. Otherwise ": " appears just when both
// the type (1) and the group (2) are asked for, so a single part has no trailing colon.
static void append_separator(int32_t flags)
{
    if (flags & 4)
        FlightText_AppendScratchString(":");
    else if ((flags & 3) == 3)
        FlightText_AppendScratchString(": ");
}

// Writes the group half of a craft's name, either as plain numbers or as the group's name with an
// optional craft number.
static void append_craft_group(const ObjectSlot *o, const CraftRecord *c, char letter)
{
    append_escape(letter);
    const FlightGroup *g = group_of(o->flightGroup);
    // Tested before the null check on the group, so this label is written even for an unknown
    // group. It numbers by formation position, not displayNumber, and both values are shown from
    // 1: flightGroup 4 with craftNumber 1 ends in "5-2".
    if (Hud_CraftIdentification(c, Hud_LocalPlayerTeam()) < 0) {
        FlightText_AppendScratchString(table_text(g_strPanelStrings, 32, 28));
        append_number(o->flightGroup + 1);
        FlightText_AppendScratchString("-");
        append_number(c->craftNumber + 1);
        return;
    }
    if (!g) return;
    // The name field may fill its array without a terminator, so it is copied whole into a buffer
    // one byte longer and closed there.
    char name[sizeof g->name + 1];
    memcpy(name, g->name, sizeof g->name);
    name[sizeof g->name] = 0;
    FlightText_AppendScratchString(name);
    const int32_t number = c->displayNumber;
    // A displayNumber of 0 means none and leaves out the space too. Others are held to three
    // digits, so 1200 shows as 999.
    if (Hud_FlightGroupNumbersCraft(g) && number != 0) {
        FlightText_AppendScratchString(" ");
        append_number(number > 999 ? 999 : number < 0 ? 0 : number);
    }
}

static void append_group_name(const FlightGroup *g)
{
    if (!g) return;
    char name[sizeof g->name + 1];
    memcpy(name, g->name, sizeof g->name);
    name[sizeof g->name] = 0;
    FlightText_AppendScratchString(name);
}

// Builds the name in the shared scratch buffer, which is emptied first, so earlier text there is
// lost. Flag 1 asks for the type name, 2 for the flight group and 4 for a bare colon between them.
// The result lasts only until the next user of the scratch buffer, so callers must copy it, as
// cache_name does.
void Hud_AppendObjectDisplayName(int32_t slot, int32_t flags)
{
    g_flightTextScratchBuffer[0] = 0;
    // Narrowing to 16 bits makes references from 0x8000 up negative, which marks them as
    // waypoints. Adding 0x8000 recovers the index: 0x8003 becomes -32765, then 3.
    const int16_t s = (int16_t)slot;
    if (s < 0) {
        if (flags & 1) {
            append_escape('C');
            FlightText_AppendScratchString(table_text(g_strWaypointStrings, 15, s + 0x8000));
        }
        return;
    }
    const ObjectSlot *o = Object_LiveSlot(s);
    if (!o) {
        // With no live object in the slot the fixed text is used whatever the flags ask for.
        FlightText_SetScratch(table_text(g_strComponentStrings, 34, 32));
        return;
    }
    const MobileObject *m = o->mobileObject;
    if (!m) {
        const FlightGroup *g = group_of(o->flightGroup);
        // An object without a mobile record has no side of its own, so the group's side is used.
        const int32_t iff = g ? g->iff : 255;
        append_escape(Hud_IffColorLetter(iff));
        if ((flags & 1) && o->objectType >= 210 && o->objectType <= 221)
            FlightText_AppendScratchString(table_text(g_strBuoyNames, 14, o->objectType - 210));
        append_separator(flags);
        if (flags & 2) {
            append_escape((char)(Hud_IffColorLetter(iff) + 1));
            append_group_name(g);
        }
        return;
    }
    const char letter = Hud_IffColorLetter(m->iff);
    append_escape(letter);
    const CraftRecord *c = m->craft;
    if (!c) {
        // Mobile objects without craft data show a type name only; flags 2 and 4 have no effect on
        // them. Types outside both ranges leave just the colour escape.
        if (!(flags & 1)) return;
        if (o->objectType >= 286 && o->objectType <= 298)
            FlightText_AppendScratchString(table_text(g_strWarheadNames, 16, o->objectType - 286));
        else if (o->objectType >= 210 && o->objectType <= 216)
            FlightText_AppendScratchString(table_text(g_strBuoyNames, 14, o->objectType - 210));
        return;
    }
    if (flags & 1) {
        const ModelDef *d = model_def_of(c);
        if (d)
            FlightText_AppendScratchString(text_or_empty(d->short_name));
        else
            FlightText_SetScratch(table_text(g_strComponentStrings, 34, 32));
    }
    append_separator(flags);
    // The group part takes the letter after the type's, which sets the two halves apart in colour.
    if (flags & 2) append_craft_group(o, c, (char)(letter + 1));
}

// ---------------------------------------------------------------- target information cache

static void copy_cache_text(char *to, const char *from) { Kelvo_CopyString(to, HUD_TARGET_TEXT_BYTES, from); }

// For a craft in state 3 or 4 the cache shows no shield and no hull, and its cargo reads as
// unknown even if it was inspected.
static int32_t craft_down(const CraftRecord *c) { return c->state == 3 || c->state == 4; }

// Tells whether the target's flight group must be kept from the given team. Every condition has to
// hold: mission kind 2 or 4, more than one player, player locating off, the craft not yet
// identified by the team, hostile to it, and its group flagged as concealed. Identifying the craft
// therefore lifts the concealment.
int32_t Hud_TargetConcealed(int32_t slot, int32_t team)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c) return 0;
    const uint8_t kind = g_missionHeader.missionKind;
    if ((kind != 2 && kind != 4) || g_flightPlayerCount <= 1 || g_flightLocatePlayersEnabled) return 0;
    if (Hud_CraftIdentification(c, team) >= 1 || !Object_IsHostileToTeam(slot, team)) return 0;
    const FlightGroup *g = group_of(o->flightGroup);
    return g && g->concealedFromEnemies;
}

static void cache_name(int32_t slot, const ObjectSlot *o, const CraftRecord *c, int32_t team)
{
    const int32_t concealed = Hud_TargetConcealed(slot, team);
    // A concealed target shows its type only. The player's name is held back below for the same
    // reason, as it would give away who flies the craft.
    Hud_AppendObjectDisplayName(slot, concealed ? 1 : 3);
    if (c && o->ownerPlayer != -1 && !concealed) {
        FlightText_AppendScratchString(" (");
        FlightText_AppendScratchString(text_or_empty(NetSession_GetPlayerName(o->ownerPlayer)));
        FlightText_AppendScratchString(")");
    }
    // The scratch buffer is shared, so the name must be copied out before other text is built.
    copy_cache_text(g_hudTargetNameText, g_flightTextScratchBuffer);
}

// The end slot is exclusive.
static int32_t in_active_craft_slots(int32_t slot)
{
    return slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd;
}

// The craft's cargo: the mission's cargo name, or its own text when the index is 255.
static void cargo_text(const CraftRecord *c, char *out, size_t size)
{
    // The precision limits stop the copy at the end of the field, since the text may lack a
    // terminator. Indices 16 to 254 name no cargo and give an empty string, which callers replace
    // with a stock text.
    if (c->cargoIndex == 255) {
        snprintf(out, size, "%.*s", (int)sizeof c->cargoText, c->cargoText);
    } else if (c->cargoIndex < 16) {
        snprintf(out, size, "%.64s", (const char *)g_missionHeader.globalCargo[c->cargoIndex]);
    } else {
        out[0] = 0;
    }
}

// Chooses the status line from the least known to the most detailed case, so the order of the
// tests matters.
static void cache_status(int32_t slot, const ObjectSlot *o, const CraftRecord *c, int32_t team)
{
    // Leaves the text as Hud_UpdateTargetInfoCache cleared it, that is, empty.
    if (o->genus == OBJECT_GENUS_STARFIGHTER) return;
    // The caller took c from mobileObject, so once c is known to be non-null mobileObject is too.
    // Testing c first is what allows the read of motionClass.
    if (!c || !in_active_craft_slots(slot) || o->mobileObject->motionClass != 0) {
        copy_cache_text(g_hudTargetStatusText, table_text(g_strComponentStrings, 34, 32));
        return;
    }
    if (Hud_CraftIdentification(c, team) < 1 || craft_down(c)) {
        copy_cache_text(g_hudTargetStatusText, text_or_empty(g_strWarheadUnknown));
        return;
    }
    char text[160], own[80];
    cargo_text(c, own, sizeof own);
    // The carried object may be gone or may be no craft; either way the craft's own cargo is shown
    // alone.
    const CraftRecord *carried = c->carriedObject != OBJECT_SLOT_NONE ? Object_LiveCraft(c->carriedObject) : nullptr;
    if (!carried) {
        copy_cache_text(g_hudTargetStatusText, own[0] ? own : table_text(g_strPanelStrings, 32, 15));
        return;
    }
    const ModelDef *d = model_def_of(carried);
    char carried_cargo[sizeof carried->cargoText + 1];
    snprintf(carried_cargo, sizeof carried_cargo, "%.*s", (int)sizeof carried->cargoText, carried->cargoText);
    // Joins the craft's own cargo with the carried craft and its cargo: own cargo A, carried type
    // B and its cargo C give "A, B : C". With no own cargo the comma goes too, leaving "B : C".
    // Text that is too long is cut at the buffer's end.
    snprintf(text, sizeof text, "%s%s%s : %s", own, own[0] ? ", " : "",
             d ? text_or_empty(d->short_name) : text_or_empty(g_strWarheadUnknown),
             carried_cargo[0] ? carried_cargo : table_text(g_strPanelStrings, 32, 15));
    copy_cache_text(g_hudTargetStatusText, text);
}

// Compares the mean of the two banks with twice the model's strength, then doubles the percentage.
// With strength 100 and both banks at 100, the ratio is 100 / 200, or 32768 of 65536; 32768 / 655
// is 50, shown as 100. Banks of 200 each give 200.
static int32_t shield_percent(const CraftRecord *c)
{
    const ModelDef *d = model_def_of(c);
    const int64_t strength = d ? 2 * (int64_t)d->shield_strength : 0;
    if (strength <= 0) return 0;
    const int64_t sum = (int64_t)c->shieldBank[0] + c->shieldBank[1];
    if (sum <= 0) return 0;
    const uint32_t p = MATH2_percentage((uint32_t)(sum / 2), (uint32_t)(strength > 0xFFFFFFFF ? 0xFFFFFFFF : strength));
    const int32_t shown = 2 * (int32_t)(p / 655);
    // A shield that is nearly gone still reads 1, so 0 is left for none at all. Banks summing to 1
    // halve to 0 and come out here as 1.
    return shown < 1 ? 1 : shown;
}

static int32_t system_percent(const CraftRecord *c)
{
    const ModelDef *d = model_def_of(c);
    const int32_t strength = d ? d->systemStrength : 0;
    // Damage at or above the strength ends here, so the divide below gets a positive difference. A
    // missing model counts as strength 0.
    if (!c->systemFlagsWorking || c->ionLevel >= strength) return 0;
    // The quotient is a 16-bit fraction: "equal" reads as the whole.
    const uint32_t q = MATH2_divide((uint32_t)(strength - c->ionLevel), (uint32_t)strength) & 0xFFFF;
    // 17030 / 655 is 26, so this catches every reading above 25 and holds a stunned craft at 25.
    // Lower readings pass unchanged.
    if (q > 17029 && c->pulseDisabledTicks) return 25;
    return (int32_t)(q / 655);
}

static int32_t hull_percent(const CraftRecord *c)
{
    // Tested first because the unsigned subtraction below would wrap once damage exceeds strength.
    // A craft that is not down never reads below 1, which leaves 0 to craft that are.
    if (c->hullDamage > c->hullStrength) return 1;
    const int32_t p =
        (int32_t)(MATH2_percentage((uint32_t)(c->hullStrength - c->hullDamage), (uint32_t)c->hullStrength) / 655);
    return p < 1 ? 1 : p;
}

// Splits the distance into whole units and hundredths. After the scaling by 161, d >> 16 is the
// value in hundredths and 6553600 is 100 * 65536, one whole unit. A distance of 100000 gives
// 16100000: whole 2, hundredths 245 - 200 = 45, shown as 2.45. From 100 units on, both parts stay
// at 99.
void Hud_SetTargetDistance(uint32_t distance)
{
    // Formed in 64 bits: a far target must not wrap round to a near one.
    const uint64_t d = (uint64_t)distance * 161;
    if (d > 655359999u) {
        g_hudTargetDistanceWhole = g_hudTargetDistanceFrac = 99;
        return;
    }
    const uint32_t whole = (uint32_t)(d / 6553600);
    g_hudTargetDistanceWhole = (uint16_t)whole;
    g_hudTargetDistanceFrac = (uint16_t)((d >> 16) - whole * 100);
}

// Refreshes the whole cache for the local player's target. Everything is cleared first, so the
// early returns for no target or a dead slot leave empty texts and zeros, not the previous
// target's values.
void Hud_UpdateTargetInfoCache(void)
{
    HudTrace_Note("Hud_UpdateTargetInfoCache");
    g_hudTargetNameText[0] = g_hudTargetStatusText[0] = 0;
    g_hudTargetShieldDisplayPct = g_hudTargetSystemDisplayPct = g_hudTargetHullDisplayPct = 0;
    g_hudTargetDistanceWhole = g_hudTargetDistanceFrac = 0;
    const int32_t player = g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_localPlayer : 0;
    PlayerRecord *p = &g_players[player];
    const int32_t slot = p->target;
    if (slot < 0) return;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    const int32_t team = p->team;
    const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
    cache_name(slot, o, c, team);
    cache_status(slot, o, c, team);
    // Shield and system need a true craft, with craft data and motionClass 0; the hull test below
    // goes by craft data and slot range instead.
    const int32_t craft = c && o->mobileObject->motionClass == 0;
    g_hudTargetShieldDisplayPct = craft && !craft_down(c) ? shield_percent(c) : 0;
    // Objects with no system damage to show, and craft that are down, read 100, or 0 for an empty
    // object type.
    if (!craft || craft_down(c))
        g_hudTargetSystemDisplayPct = o->objectType ? 100 : 0;
    else
        g_hudTargetSystemDisplayPct = system_percent(c);
    // Without craft data, or outside the active region's craft slots, the hull counts as whole.
    if (!c || !in_active_craft_slots(slot))
        g_hudTargetHullDisplayPct = 100;
    else
        g_hudTargetHullDisplayPct = craft_down(c) ? 0 : hull_percent(c);
    uint32_t distance;
    // With a component aimed at on a starship, the distance runs to that component's mesh, which
    // can differ much from the distance to a large ship's centre. The map view measures to the
    // object itself.
    if (o->genus == OBJECT_GENUS_STARSHIP && !p->mapViewMode && p->subTarget >= 0) {
        distance = Object_DirectionAndDistanceToMeshCenter(p->craftSlot, slot, p->subTarget);
    } else {
        Player_ComputePolarToObjectRef(player, slot);
        // Player_ComputePolarToObjectRef leaves its result in this global, so it has to be read
        // before another polar computation.
        distance = trig2_polardistance;
    }
    Hud_SetTargetDistance(distance);
}

// ---------------------------------------------------------------- target-box readout

static void draw_text_at(int32_t x, int32_t y, const char *text)
{
    FlightText_SetCursor(x, y);
    FlightText_DrawString(text);
}

// Values are held to 0 to 999 before the cast, as a negative number would turn into a large
// unsigned one.
static void draw_number_at(int32_t x, int32_t y, int32_t value, int32_t digits, int32_t zeros)
{
    FlightText_SetCursor(x, y);
    FlightText_DrawDecimalNumber((uint16_t)(value < 0 ? 0 : value > 999 ? 999 : value), digits, zeros);
}

// Draws from the cached texts and numbers alone, so Hud_UpdateTargetInfoCache must have run for
// the current target beforehand. Only the check for a target is made afresh.
void Hud_DrawTargetBoxReadout(int32_t x, int32_t y, int32_t w, int32_t h)
{
    char note[64];
    snprintf(note, sizeof note, "Hud_DrawTargetBoxReadout(%d,%d,%d,%d)", (int)x, (int)y, (int)w, (int)h);
    FlightTrace_Note(note);
    const int32_t player = g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_localPlayer : 0;
    if (g_players[player].target < 0) return;
    // The whole screen is opened for text because the readouts sit around the box, outside its
    // edges.
    FlightText_SetClipRect(0, 0, g_screenWidth, g_screenHeight);
    FlightText_SetFontTier(0);
    FlightText_SetShadowEnabled(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    const int32_t line = g_flightFontLineHeight;
    const int32_t bottom = y + h - line + 2;
    FlightText_SetColor('C');
    // Centres the name above the box: with x 100, w 80 and a text 40 wide, it starts at 120.
    draw_text_at(x + w / 2 - FlightText_MeasureStringWidth(g_hudTargetNameText) / 2, y - line, g_hudTargetNameText);
    FlightText_SetColor('G');
    // Room for the widest value is kept left of the box, so the number's place does not shift as
    // it changes. The shield below uses "200", its own widest reading.
    draw_number_at(x - FlightText_MeasureStringWidth("100"), bottom, g_hudTargetHullDisplayPct, 3, 1);
    char system[8];
    snprintf(system, sizeof system, "%d", (int)g_hudTargetSystemDisplayPct);
    draw_text_at(x + w + 3, y - 2, system);
    draw_number_at(x - FlightText_MeasureStringWidth("200"), y - 2, g_hudTargetShieldDisplayPct, 3, 1);
    draw_number_at(x + w, bottom, g_hudTargetDistanceWhole, 2, 1);
    draw_text_at(x + w + 10, bottom, ".");
    // The point and hundredths have fixed offsets from the box, so they do not move with the whole
    // part.
    draw_number_at(x + w + 13, bottom, g_hudTargetDistanceFrac, 2, 2);
    draw_text_at(x + w / 2 - FlightText_MeasureStringWidth(g_hudTargetStatusText) / 2, y + h, g_hudTargetStatusText);
}
