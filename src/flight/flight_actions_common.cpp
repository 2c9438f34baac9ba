// The keys of flight and map alike (targets and memories, cameras, HUD panels and MFDs, the
// command menu and console page, orders and requests to other players, taunts, leaving, the map
// and film keys) and the four keys of the map view.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "audio/fsfx.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_input.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/console.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "net/net_session.h"
#include "options/force_feedback.h"

// Indexed by a submenu level divided by ten, so level 32 reads entry 3 and has 8 items. Entry 0 is
// zero because levels below 9 take their counts from the player's own row table instead.
const uint8_t g_mfdCommandSubMenuItemCount[FLIGHT_SUBMENU_TENS] = {0, 8, 2, 8, 2, 5};

enum { SOUND_CLICK = 67, SOUND_BEEP = 68, SOUND_ALERT = 61, SOUND_REQUEST = 127, MENU_PAGE = 6, CONSOLE_PAGE = 7 };
// MAP_HEIGHT serves twice when the map opens: as the camera's Z and as its distance, the latter
// replaced when a target sets its own.
enum { SYS_BEAM = 0x100, NAME_RADIO = 108, STATE_BROKEN = 94, MAP_HEIGHT = 0x40000, NAME_BYTES = 132 };
enum { USER_ROOT = 1, CONDITION_REINFORCEMENTS = 20 };

// The slot must not be null. A type at or past MODEL_TYPE_COUNT counts as size 0, so camera
// distances made from it shrink to zero or to their fixed part.
static int32_t type_size(const ObjectSlot *o)
{
    return o->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[o->objectType].value : 0;
}

// The range check is what lets callers use ownerPlayer as an index into g_players.
static int32_t human_flown(const ObjectSlot *o) { return o->ownerPlayer >= 0 && o->ownerPlayer < MISSION_MAX_PLAYERS; }

// The beam must be of the decoy kind, switched on, charged and its system still working; losing
// one of these makes the craft visible to the searches again. A null record counts as no beam.
static int32_t decoy_beam_on(const CraftRecord *c)
{
    return c && c->beamKind == CRAFT_BEAM_DECOY && c->beamActive && c->beamCharge && (c->systemFlagsWorking & SYS_BEAM);
}

// A human-flown craft hidden by its decoy beam.
static int32_t hidden_by_decoy(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && human_flown(o) && decoy_beam_on(Object_LiveCraft(slot));
}

// The first test means a team is not hostile to itself, whatever the relation table would answer
// for the pair.
static int32_t hostile(int32_t a, int32_t b) { return a != b && Team_IsHostileToTeam(a, b); }

// Gives the cycling keys their starting slot. With no current target the search resumes from
// lostTarget, so the order does not begin anew after a target vanishes; a negative lostTarget
// becomes 0xFFFF, the value for no slot.
static uint16_t start_of(const PlayerRecord *p)
{
    const uint16_t t = FlightAction_Target(p);
    return t != 0xFFFF ? t : (p->lostTarget < 0 ? 0xFFFF : (uint16_t)p->lostTarget);
}

// A search that found nothing clears the target; Player_SetTarget itself keeps it then.
static void set_target(int32_t player, int32_t slot)
{
    // Slots use 0xFFFF for none while the player's target field uses -1, so the two forms are
    // translated here. A slot that is no longer live is treated like a failed search.
    if (slot == 0xFFFF || !Object_LiveSlot(slot))
        g_players[player].target = -1;
    else
        Player_SetTarget(slot, player);
}

// A bounded copy of a fixed-size text field, always terminated.
static void copy_field(char *out, int32_t out_size, const char *field, int32_t field_size)
{
    // Counting stops at a zero byte, at the field's end or one short of the output size. A null
    // field leaves n at 0 and gives an empty string. For a 131-byte field and a 132-byte buffer,
    // up to 131 characters fit and the zero lands at index 131. The output size must be at least
    // 1.
    int32_t n = 0;
    if (field)
        while (n < field_size && n < out_size - 1 && field[n]) n++;
    if (n) memcpy(out, field, (size_t)n);
    out[n] = 0;
}

// The message pointers keep these after the call, so they live on.
static char s_nameArgument[NAME_BYTES];
static char s_tauntArgument[FLIGHT_TAUNT_BYTES];

// The player's name, read within its field and terminated.
const char *FlightAction_PlayerName(int32_t player)
{
    // One buffer serves all players, so a second call overwrites the name returned by the first.
    // Use the result before asking for another name.
    copy_field(s_nameArgument, NAME_BYTES, NetSession_GetPlayerName(player), NAME_BYTES - 1);
    return s_nameArgument;
}

// ---------------------------------------------------------------- target searches

static int32_t craft_range_end(void) { return g_activeRegionCraftObjectSlotEnd; }

// Steps through the target's meshes from the current subTarget, wrapping at both ends, and stops
// at the first one that may be selected. A step of 1 goes forward and -1 goes back.
static void next_component(int32_t player, PlayerRecord *p, int32_t step)
{
    const int32_t t = FlightAction_Target(p);
    // This also turns away 0xFFFF, the value for no target, when it lies outside the craft range.
    if (t < g_activeRegionObjectSlotStart || t >= craft_range_end()) return;
    const ObjectSlot *o = Object_LiveSlot(t);
    const CraftRecord *c = Object_LiveCraft(t);
    if (!o || !c) return;
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(o->objectType);
    int32_t m = p->subTarget;
    for (int32_t k = 0; k < meshes; k++) {
        // The remainder of a negative number is negative in C++, so meshes is added and the
        // remainder taken again. With 5 meshes, stepping back from 0 gives -1, then 4.
        m = ((m + step) % meshes + meshes) % meshes;
        // The index test comes first because it guards the two component arrays; a model may have
        // more meshes than there are component entries. Meshes with a set state or no hit points
        // left are passed over.
        if (m >= CRAFT_COMPONENT_HP || c->componentState[m] || !c->componentHp[m]) continue;
        const int32_t type = ModelMesh_GetObjectTypeMeshType(o->objectType, m);
        const int32_t id = ModelMesh_GetTargetId(o->objectType, m);
        // Decides whether the damage component check applies. It is skipped for target id 0, for
        // mesh types 18 and 19, and for id 1 unless the type is 1 or 3, since masking out bit 2
        // leaves 1 for just those two. Skipped meshes are accepted as they are.
        const int32_t tested = id && type != 18 && type != 19 && ((type & ~2) == 1 || id != 1);
        if (tested && !Craft_IsSelectableDamageComponentMesh(o->objectType, m)) continue;
        break;
    }
    // If no mesh qualifies, the loop has made one full turn and m is back where it began, provided
    // it began in range, so the selection stays. The click sounds either way.
    if (meshes > 0) p->subTarget = (int16_t)m;
    FlightAction_Sound(player, SOUND_CLICK);
}

// The slots of the active region's craft range after `from`, wrapping, `from` itself last.
static int32_t nth_after(int32_t from, int32_t k)
{
    // With start 100, ten slots and from 107, k = 0 gives 108, k = 2 wraps to 100 and k = 9 gives
    // 107 itself. A from outside the range counts as -1, so k = 0 gives the first slot. The range
    // must not be empty, as n is the divisor; callers ensure this by looping while k < n.
    const int32_t start = g_activeRegionObjectSlotStart, n = craft_range_end() - start;
    const int32_t at = from >= start && from < start + n ? from - start : -1;
    return start + (at + 1 + k) % n;
}

// Returns the first craft after the current target that is attacking the player's craft, so
// repeated presses walk through the attackers. Computer-flown craft are judged by their controller
// and turrets, human-flown ones by a recent hit or by their chosen target.
static int32_t next_attacker(const PlayerRecord *p)
{
    const int32_t own = FlightAction_CraftSlot(p), n = craft_range_end() - g_activeRegionObjectSlotStart;
    if (own == 0xFFFF || !Object_LiveSlot(own) || n <= 0) return 0xFFFF;
    const CraftRecord *me = Object_LiveCraft(own);
    const int32_t now = Mission_GameTimeToSeconds(g_missionElapsedClock.hours, g_missionElapsedClock.minutes,
                                                  g_missionElapsedClock.seconds);
    for (int32_t k = 0; k < n; k++) {
        const int32_t s = nth_after(FlightAction_Target(p), k);
        const ObjectSlot *o = Object_LiveSlot(s);
        CraftRecord *c = Object_LiveCraft(s);
        // The player's own craft, explosions, craft without a working system and craft in a state
        // other than 0 cannot count as attackers.
        if (s == own || !o || o->genus == OBJECT_GENUS_EXPLOSION || !c || !c->systemFlagsWorking || c->state != 0)
            continue;
        if (!human_flown(o)) {
            const AiController *ai = pai_GetEffectiveAIController(c);
            // Two maneuver numbers count as an attack, and then just when the controller's target
            // is the player's craft. Failing that, a weapon of kind 4 aimed at the craft is
            // enough, so a ship busy with something else is still found through its turrets.
            int32_t attacking = ai && ai->target == own && (ai->maneuver == 12 || ai->maneuver == 23);
            for (int32_t r = 0; r < CRAFT_WEAPONS && !attacking; r++)
                attacking = c->weapon[r].kind == 4 && c->weapon[r].turretTarget == own;
            if (attacking) return s;
            continue;
        }
        // Tested before the hit record, so a craft under its decoy beam is not revealed even if it
        // has just scored a hit.
        if (decoy_beam_on(c)) continue;
        // Whole seconds since the hit: up to four of them count.
        if (me && me->lastAttacker == s && now - (int32_t)me->lastHitSecond < 5) return s;
        // A hit counts whatever team the attacker is on; merely having the player's craft as
        // target counts just for a hostile team.
        const PlayerRecord *q = &g_players[o->ownerPlayer];
        if (q->target == own && hostile(p->team, q->team)) return s;
    }
    return 0xFFFF;
}

// Finds the guided warhead closest to the player's craft. With own_only set it must be homing on
// that craft; otherwise it must be homing on a starfighter of the player's team or a friendly one.
// Without a craft to measure from, the result is 0xFFFF.
static int32_t nearest_warhead(const PlayerRecord *p, int32_t own_only)
{
    const int32_t own = FlightAction_CraftSlot(p);
    int32_t best = 0xFFFF, best_distance = 0x7FFFFFFF;
    for (int32_t s = g_projectileObjectSlotStart; s < g_projectileObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (!o || (!Object_GenusIsProjectile(o->genus)) || o->objectType < 280 || o->objectType > 306) continue;
        if (!o->mobileObject || !o->mobileObject->warheadGuidance) continue;
        // Object types 280 to 306 are turned into an index from zero, so type 285 reads entry 5 of
        // the damage table. Entries with no damage are left out.
        const int32_t table = o->objectType - 280;
        if (table >= PROJECTILE_TABLE_ENTRIES || !g_projectileDamageByType[table]) continue;
        const int32_t aim = o->mobileObject->warheadGuidance->targetSlot;
        // In the wider search the aimed-at slot must be live, because the block below reads
        // through it without a further null check.
        if (own_only ? aim != own : !Object_LiveSlot(aim)) continue;
        if (!own_only) {
            const ObjectSlot *a = Object_LiveSlot(aim);
            const int32_t team = a->mobileObject ? a->mobileObject->team : -1;
            if (a->genus != OBJECT_GENUS_STARFIGHTER || !a->mobileObject || !a->mobileObject->craft ||
                (team != p->team && !Team_IsFriendlyToTeam(p->team, team)))
                continue;
        }
        if (own == 0xFFFF) continue;
        // The call leaves its result in the global trig2_polardistance, which has to be read
        // before another direction is worked out. The strict comparison keeps the lower slot when
        // two warheads are equally far away.
        pai_ObjectRefDirectionToObjectRef(own, s);
        if ((int32_t)trig2_polardistance < best_distance) best_distance = (int32_t)trig2_polardistance, best = s;
    }
    return best;
}

// Finds the next object after the current target whose model type carries flag 4; the current
// target's own type is not compared.
static int32_t next_of_kind(const PlayerRecord *p)
{
    const int32_t n = craft_range_end() - g_activeRegionObjectSlotStart;
    for (int32_t k = 0; k < n; k++) {
        const int32_t s = nth_after(FlightAction_Target(p), k);
        const ObjectSlot *o = Object_LiveSlot(s);
        if (!o || !o->objectType || o->objectType >= MODEL_TYPE_COUNT) continue;
        if (!(g_modelTypeTable[o->objectType].type_flags & 4)) continue;
        // The current target is visited last, so arriving at it means there is no other match. The
        // result is then 0xFFFF, and the caller's set_target clears the target.
        return s == FlightAction_Target(p) ? 0xFFFF : s;
    }
    return 0xFFFF;
}

// A human-flown craft a player may look for: flying, not hidden, in the player's region.
static int32_t findable_player_craft(const PlayerRecord *p, int32_t player, int32_t s, int32_t need_record)
{
    const ObjectSlot *o = Object_LiveSlot(s);
    const CraftRecord *c = Object_LiveCraft(s);
    if (!o || !human_flown(o) || o->ownerPlayer == player || o->genus == OBJECT_GENUS_EXPLOSION ||
        o->region != p->region)
        return 0;
    // With need_record set, a slot without a craft record is refused; without it such a slot
    // passes, since a null record counts as having no decoy beam.
    if ((need_record && !c) || decoy_beam_on(c)) return 0;
    // States 3, 4 and 7 rule the craft out just when its motion class is 0. In another motion
    // class, or without a mobile object, the state does not matter.
    return !(c && o->mobileObject && o->mobileObject->motionClass == 0 &&
             (c->state == 3 || c->state == 4 || c->state == 7));
}

// Measures the findable hostile players' craft and keeps the nearest. The walk starts after the
// current target, but that matters only for ties, where the strict comparison keeps the first one
// met.
static int32_t nearest_human_enemy(const PlayerRecord *p, int32_t player)
{
    const int32_t n = craft_range_end() - g_activeRegionObjectSlotStart, own = FlightAction_CraftSlot(p);
    int32_t best = 0xFFFF;
    uint32_t best_distance = 0xFFFFFFFF;
    for (int32_t k = 0; k < n; k++) {
        const int32_t s = nth_after(FlightAction_Target(p), k);
        if (!findable_player_craft(p, player, s, 0)) continue;
        const ObjectSlot *o = Object_LiveSlot(s);
        const int32_t team = o->mobileObject ? o->mobileObject->team : -1;
        if (!hostile(p->team, team)) continue;
        const ObjectSlot *from = Object_LiveSlot(own);
        // Without a live craft, as in the map view, distances are measured from the camera, so the
        // key still works there.
        const int32_t fx = from ? from->worldX : p->camera.camX, fy = from ? from->worldY : p->camera.camY,
                      fz = from ? from->worldZ : p->camera.camZ;
        trig2_ctop(o->worldX - fx, o->worldY - fy, o->worldZ - fz);
        if ((uint32_t)trig2_polardistance < best_distance) best_distance = (uint32_t)trig2_polardistance, best = s;
    }
    return best;
}

// Returns the first findable player after the current target rather than the nearest. The current
// target comes last in the walk and may be returned again if nobody else qualifies.
static int32_t next_human(const PlayerRecord *p, int32_t player)
{
    const int32_t n = craft_range_end() - g_activeRegionObjectSlotStart;
    for (int32_t k = 0; k < n; k++) {
        const int32_t s = nth_after(FlightAction_Target(p), k);
        if (!findable_player_craft(p, player, s, 1)) continue;
        const ObjectSlot *o = Object_LiveSlot(s);
        // Unless locating players is enabled, hostile ones are passed over, so the key does not
        // give away their position.
        if (!g_flightLocatePlayersEnabled && o->mobileObject && hostile(p->team, o->mobileObject->team)) continue;
        return s;
    }
    return 0xFFFF;
}

// Picks the craft with the smallest link value in its mobile object. The starting bound 0x10000
// lies above what 16 bits can hold, and on a tie the lower slot wins.
static int32_t newest_craft(const PlayerRecord *p)
{
    int32_t best = 0xFFFF, age = 0x10000;
    for (int32_t s = g_activeRegionObjectSlotStart; s < craft_range_end(); s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        const CraftRecord *c = Object_LiveCraft(s);
        if (s == FlightAction_CraftSlot(p) || !o || o->genus == OBJECT_GENUS_EXPLOSION || !o->mobileObject || !c)
            continue;
        // Craft attached to a parent are left out, as are those in a state other than 0, 2 or 6.
        if (c->linkParent != OBJECT_SLOT_NONE || (c->state != 0 && c->state != 2 && c->state != 6)) continue;
        if (hidden_by_decoy(s)) continue;
        if (o->mobileObject->link < age) age = o->mobileObject->link, best = s;
    }
    return best;
}

// An empty memory or one whose object is gone leaves the current target alone; passing such a slot
// to set_target would clear it instead.
static void recall_memory(int32_t player, PlayerRecord *p, int32_t i)
{
    const int32_t s = p->targetMemory[i];
    if (s < 0 || !Object_LiveSlot(s)) return;
    // The decoy check is limited to the active region's craft range; remembered objects outside it
    // are recalled without it.
    if (s >= g_activeRegionObjectSlotStart && s < craft_range_end() && hidden_by_decoy(s)) return;
    set_target(player, s);
}

// Without a target the key beeps and the old memory stays. Otherwise the new slot replaces what
// was stored there.
static void store_memory(int32_t player, PlayerRecord *p, int32_t i)
{
    if (FlightAction_Target(p) == 0xFFFF) return FlightAction_Sound(player, SOUND_BEEP);
    p->targetMemory[i] = p->target;
    FlightAction_Sound(player, 75);
}

// ---------------------------------------------------------------- cameras

static int32_t camera_on_own(const PlayerRecord *p) { return p->camera.camObject == FlightAction_CraftSlot(p); }

// An outside view hides the HUD. Back inside, it returns only if hudRestore says the player had it
// on, so a HUD switched off by hand stays off.
static void hud_follows_view(int32_t player, const PlayerRecord *p)
{
    if (p->camera.camExternal)
        Hud_SetHudEnabled(player, 0);
    else if (p->hudRestore)
        Hud_SetHudEnabled(player, 1);
}

// Keeps the HUD view state and look angles held at the moment of the switch. Its caller runs this
// before Player_UpdateHudViewForCameraFocus, so what is saved is the view from before that update.
static void save_external_state(PlayerRecord *p)
{
    p->camera.camExternal = 1;
    p->camera.savedHudViewState = p->camera.hudViewState;
    p->camera.savedCamLookPitch = p->camera.camLookPitch;
    p->camera.savedCamLookYaw = p->camera.camLookYaw;
    p->camera.flybyTicks = 0;
}

static void follow_newest_projectile(int32_t player, PlayerRecord *p)
{
    // At least one region is assumed, since the count is a divisor below.
    const int32_t regions = g_missionRegionCount > 0 ? g_missionRegionCount : 1;
    // Regions share the slot table in equal slices, each holding its craft first and then its
    // projectiles. With 400 slots, 120 craft slots, 80 projectile slots and 2 regions, region 1
    // starts at 200, its projectiles at 260, and 40 slots are searched, up to 299.
    const int32_t start = g_regionObjectSlotEnd / regions * p->region + g_craftObjectSlotsTotal / regions;
    const int32_t length = g_projectileObjectSlotsTotal / regions;
    int32_t best = -1, age = 0x10000;
    for (int32_t s = start; s < start + length; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (!o || !o->mobileObject || o->mobileObject->ownerSlot != FlightAction_CraftSlot(p)) continue;
        // The smallest link value wins, and because equal values also replace the best, the higher
        // slot wins a tie.
        if (o->mobileObject->link <= age) age = o->mobileObject->link, best = s;
    }
    if (best >= 0) {
        p->camera.camObject = best;
        save_external_state(p);
        // The camera stands four model sizes away, but at most 8192: size 100 gives 400, while
        // size 3000 would give 12000 and is cut to 8192.
        const int32_t d = 4 * type_size(Object_LiveSlot(best));
        p->camera.camDistance = d < 8192 ? d : 8192;
    }
    Player_UpdateHudViewForCameraFocus(player);
}

// On the map the key switches between following an object and a free camera, which has 0xFFFF as
// its object. In flight it toggles camDetached, but just from an outside view; from inside it
// beeps. During a replay it does nothing.
static void detach_camera(int32_t player, PlayerRecord *p)
{
    if (g_replayViewMode) return;
    if (p->mapViewMode) {
        if (p->camera.camObject == 0xFFFF)
            Player_StepExtView(player);
        else
            p->camera.camObject = 0xFFFF;
    } else if (p->camera.camExternal) {
        p->camera.camDetached = p->camera.camDetached ? 0 : 1;
        FlightAction_Sound(player, SOUND_CLICK);
    } else {
        FlightAction_Sound(player, SOUND_BEEP);
    }
}

// Toggles the camera between the player's craft and the target. A camera on anything other than
// the own craft goes back to it, even when there is no target; with the camera at home, a missing
// target leaves the view unchanged.
static void camera_on_target(int32_t player, PlayerRecord *p)
{
    if (p->mapViewMode) return;
    if (camera_on_own(p)) {
        const ObjectSlot *t = Object_LiveSlot(FlightAction_Target(p));
        if (!t) return;
        p->camera.camObject = FlightAction_Target(p);
        const int32_t d = 4 * type_size(t);
        p->camera.camDistance = d < 8192 ? d : 8192;
    } else {
        p->camera.camObject = FlightAction_CraftSlot(p);
    }
    Player_StepExtView(player);
    hud_follows_view(player, p);
}

// ---------------------------------------------------------------- HUD, MFDs and the command menu

static int32_t menu_side(const PlayerRecord *p)
{
    // A hidden display keeps its page number, so the page alone does not prove that the menu is
    // visible. The result is 1 for left, 2 for right and 0 for neither; left wins if both show it.
    if (p->hud.leftMfdShown && p->hud.mfdPageBySide[1] == MENU_PAGE) return 1;
    if (p->hud.rightMfdShown && p->hud.mfdPageBySide[2] == MENU_PAGE) return 2;
    return 0;
}

// Shows the command menu if it is hidden and closes it if it is visible. The shown flags and pages
// are read once at the start, so the toggles below do not influence the later choices.
void FlightAction_ToggleCommandMenu(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    if (!p->hud.hudOn) return;
    const int32_t left = p->hud.leftMfdShown != 0, right = p->hud.rightMfdShown != 0;
    const int32_t left_menu = p->hud.mfdPageBySide[1] == MENU_PAGE, right_menu = p->hud.mfdPageBySide[2] == MENU_PAGE;
    if (!left && !right) {
        Hud_ToggleMfdSide(player, 1);
        Hud_SetMfdPage(player, 1, MENU_PAGE);
    } else if (!left) {
        // Only the right display is open here. If it shows the menu it is closed; if it shows
        // something else it is left alone and the menu opens on the left. The next branch mirrors
        // this.
        if (right_menu) return Hud_ToggleMfdSide(player, 2);
        Hud_ToggleMfdSide(player, 1);
        Hud_SetMfdPage(player, 1, MENU_PAGE);
    } else if (!right) {
        if (left_menu) return Hud_ToggleMfdSide(player, 1);
        Hud_ToggleMfdSide(player, 2);
        Hud_SetMfdPage(player, 2, MENU_PAGE);
    } else if (left_menu) {
        Hud_ToggleMfdSide(player, 1);
        if (right_menu) Hud_ToggleMfdSide(player, 2);
    } else if (right_menu) {
        Hud_ToggleMfdSide(player, 2);
    } else {
        // Both displays are open and neither has the menu, so the left page is replaced. Toggling
        // here would close the display.
        Hud_SetMfdPage(player, 1, MENU_PAGE);
    }
}

// Gives the highest item number a level accepts. Levels under 9 read the player's row counts,
// others the table by tens: level 14 reads entry 1, which is 8. A level beyond the table has 0
// items, so digits from 1 up are refused there.
static int32_t level_items(const PlayerRecord *p, int32_t level)
{
    if (level < 9) return p->commandMenuRowItemCount[level];
    return level / 10 < FLIGHT_SUBMENU_TENS ? g_mfdCommandSubMenuItemCount[level / 10] : 0;
}

static void menu_digit(int32_t player, PlayerRecord *p, int32_t digit)
{
    if (!p->hud.hudOn || !menu_side(p)) return;
    const int32_t level = p->commandMenuState[PLAYER_MENU_LEVEL];
    // Refuses digits past the end of the level before the availability tests, which apply to the
    // top level alone.
    if (digit > level_items(p, level)) return;
    if (level == 0) {
        // The top level has its own conditions: items 1 to 6 need their flag to be exactly 1, item
        // 7 a count of at least 2, and item 9 the reinforcements flag. The flags are indexed from
        // zero, hence digit - 1.
        if (digit <= 6 && p->commandMenuState[PLAYER_MENU_ITEM_ENABLED + digit - 1] != 1) return;
        if (digit == 7 && p->commandMenuState[PLAYER_MENU_ITEM7_COUNT] < 2) return;
        if (digit == 9 && !p->commandMenuState[PLAYER_MENU_REINFORCEMENTS]) return;
    }
    // The item has to be stored before the call, which is given just the player and no item
    // number.
    p->commandMenuState[PLAYER_MENU_ITEM] = (uint8_t)digit;
    Mfd_SelectCommandMenuItem(player);
}

// Moves the cursor on the active display, skipping items that are not available. Unlike the digit
// keys, it needs the menu to be on the active side and not merely visible.
static void menu_step(int32_t player, PlayerRecord *p, int32_t down)
{
    const int32_t side = p->hud.activeMfdSide;
    if (!p->hud.hudOn || side < 1 || side > 2 || p->hud.mfdPageBySide[side] != MENU_PAGE) return;
    const int32_t level = p->commandMenuState[PLAYER_MENU_LEVEL];
    // At the top level the cursor counts from zero, so 9 rows end at 8. In a submenu the item
    // count itself is the last position, so 8 items allow 0 to 8.
    const int32_t last = level == 0 ? p->commandMenuRowItemCount[0] - 1 : level_items(p, level);
    if (last <= 0) return;
    uint8_t *item = &p->commandMenuState[PLAYER_MENU_ITEM];
    // This makes last + 1 steps, one for each position. If nothing is available, the cursor ends
    // up where it started, provided it began in range.
    for (int32_t tries = 0; tries <= last; tries++) {
        // Going up from 0, the cast turns -1 into 255, which is greater than last and so wraps to
        // the final position.
        if (down)
            *item = (uint8_t)(*item + 1 > last ? 0 : *item + 1);
        else
            *item = (uint8_t)((uint8_t)(*item - 1) > last ? last : (uint8_t)(*item - 1));
        if (Mfd_IsCommandMenuItemAvailable(player, level, *item)) break;
    }
}

// Opens or closes the console page, but just with the console enabled, fewer than two players in
// the flight and the HUD on.
static void console_page(int32_t player, PlayerRecord *p)
{
    if (!g_consoleEnabled || g_flightPlayerCount >= 2 || !p->hud.hudOn) return;
    if (p->consoleOpen) {
        p->consoleOpen = 0;
        for (int32_t side = 1; side <= 2; side++) {
            uint8_t *shown = side == 1 ? &p->hud.leftMfdShown : &p->hud.rightMfdShown;
            uint8_t *other = side == 1 ? &p->hud.rightMfdShown : &p->hud.leftMfdShown;
            if (p->hud.mfdPageBySide[side] != CONSOLE_PAGE) continue;
            // Each side's page number here equals the side, so the left returns to page 1 and the
            // right to page 2. The page shown before the console was opened is not remembered.
            Hud_SetMfdPage(player, side, side);
            if (*shown) Hud_ToggleMfdSide(player, side);
            // 3 - side names the other display: 1 gives 2 and 2 gives 1.
            if (*other) Hud_ForceHudRefresh(player, 3 - side);
        }
        return;
    }
    p->consoleOpen = 1;
    if (!p->hud.leftMfdShown) {
        Hud_ToggleMfdSide(player, 1);
        Hud_ForceHudRefresh(player, 1);
    }
    Hud_SetMfdPage(player, 1, CONSOLE_PAGE);
}

// The element runs from 1 to 3, as entry 0 belongs to the command panel. With 3D hardware,
// flipping the flag is enough. In software the entry three places on is set too, and the mask,
// numbered from 0, is updated before the frame is redrawn, except while a film plays with its
// overlay.
static void hud_element(int32_t player, PlayerRecord *p, int32_t element)
{
    if (!p->hud.hudOn || p->mapViewMode) return;
    g_hudElementEnabled[element] = !g_hudElementEnabled[element];
    if (g_useHardware3D) return;
    g_hudElementEnabled[element + 3] = 1;
    if (g_filmOverlayActive && g_filmPlaybackMode) return;
    Hud_UpdateHUDMask(element - 1, g_hudElementEnabled[element]);
    Hud_RedrawSoftwareHudFrame();
    (void)player;
}

static void command_panel(PlayerRecord *p)
{
    if (!p->hud.hudOn) return;
    g_hudElementEnabled[0] = !g_hudElementEnabled[0];
    // The key works on the map as well, but the saved copy changes just outside it, so toggling
    // the panel on the map leaves the saved flight setting alone.
    if (!p->mapViewMode) g_savedHudCmdPanelEnabled = g_hudElementEnabled[0];
    if (g_useHardware3D || (g_filmOverlayActive && g_filmPlaybackMode)) return;
    Hud_UpdateHUDMask(3, g_hudElementEnabled[0]);
    Hud_RedrawSoftwareHudFrame();
}

// An open display that is not the active one is refreshed instead of closed; a closed one, or the
// active one, is toggled. Nothing happens in hyperspace or with the HUD off.
static void mfd_side(int32_t player, PlayerRecord *p, int32_t side)
{
    if (p->hyperspaceState || !p->hud.hudOn) return;
    const int32_t open = side == 1 ? p->hud.leftMfdShown : p->hud.rightMfdShown;
    if (open && p->hud.activeMfdSide != side)
        Hud_ForceHudRefresh(player, side);
    else
        Hud_ToggleMfdSide(player, side);
}

// ---------------------------------------------------------------- orders and requests

static void request(int32_t player, int32_t to, uint8_t code, int32_t arg, int32_t message)
{
    // This overwrites whatever the other player had pending. The attack and ignore orders
    // therefore check pendingAction before they call.
    PlayerRecord *q = &g_players[to];
    q->pendingAction = code;
    // An argument of -2 means that the order has none and leaves the old value in place. It cannot
    // be -1, which offer_leave stores as an actual argument.
    if (arg != -2) q->pendingActionArg = (int16_t)arg;
    q->pendingActionFrom = (int16_t)player;
    q->pendingActionTimeout = PENDING_ORDER_TICKS;
    // The order is already recorded at this point, so it stands even when the sound and message
    // are not shown here.
    if (!FlightAction_Shown(to)) return;
    const char *name = FlightAction_PlayerName(player);
    fsfx_PlaySound(SOUND_REQUEST, 0xFFFF, to);
    msg_addMessagePtr(0, name);
    msg_emitInFlightMessage(message, to);
}

// Accepts another player with participation 1 on the same team who has a craft. Callers can then
// look up that craft's slot without testing for 0xFFFF again.
static int32_t same_team_flyer(const PlayerRecord *p, int32_t player, int32_t j)
{
    const PlayerRecord *q = &g_players[j];
    return j != player && q->participation == 1 && q->team == p->team && FlightAction_CraftSlot(q) != 0xFFFF;
}

// Orders computer wingmen first, then asks human team mates. A team mate is passed over if their
// own craft is the target, if they have an order pending, or if their radio does not work.
static void order_attack(int32_t player, PlayerRecord *p, CraftRecord *c)
{
    const uint16_t t = FlightAction_Target(p);
    if (t == 0xFFFF) return;
    // An attack order cancels an earlier order to ignore the same object.
    if (c && c->ignoredTarget == (int16_t)t) c->ignoredTarget = -1;
    Player_IssueAiWingmanTargetOrder(t, 0xFFFF, PLAYER_ORDER_ATTACK, 6, player);
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        if (!same_team_flyer(p, player, j) || FlightAction_CraftSlot(q) == t || q->pendingAction) continue;
        if (!FlightAction_HasRadio(Object_LiveCraft(FlightAction_CraftSlot(q)))) continue;
        request(player, j, PENDING_ATTACK_ORDER, t, 357);
    }
}

// Marks the target on the player's own craft and passes the order on. Unlike the attack order, it
// asks only those team mates who have this object as their target at the moment.
static void order_ignore(int32_t player, PlayerRecord *p, CraftRecord *c)
{
    const uint16_t t = FlightAction_Target(p);
    if (t == 0xFFFF) return;
    if (c) c->ignoredTarget = (int16_t)t;
    // The low bit of a random number picks between the values 8 and 7 for the order.
    Player_IssueAiWingmanTargetOrder(t, 0xFFFF, PLAYER_ORDER_IGNORE, (GameRand2() & 1) ? 8 : 7, player);
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        if (!same_team_flyer(p, player, j) || FlightAction_CraftSlot(q) == t || q->target != (int16_t)t) continue;
        if (q->pendingAction || !FlightAction_HasRadio(Object_LiveCraft(FlightAction_CraftSlot(q)))) continue;
        request(player, j, PENDING_IGNORE_ORDER, t, 358);
    }
}

static int32_t plan_is(const AiController *ai, const char *name) { return ai->planId == pai_findplanbyname(name); }

static void set_plan(int32_t slot, AiController *ai, const char *name)
{
    // The plan number has to be in place before the craft's context is set up and the plan's
    // target and maneuver are applied; restoring a saved plan below follows the same order.
    ai->planId = pai_findplanbyname(name);
    pai_setupcraftcontext(slot);
    pai_ApplyPendingPlanTargetAndManeuver(slot);
}

// W and G to a craft no computer flies: the players in it are asked.
static void ask_pilots(int32_t player, const PlayerRecord *p, uint16_t t, uint8_t code, int32_t message)
{
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        // The loop does not stop at the first match, since several players may ride in one craft.
        // Those on the asker's team get the request; for a player on another team, the asker gets
        // message 154 instead.
        if (FlightAction_CraftSlot(q) != t) continue;
        if (q->team == p->team) {
            request(player, j, code, -2, message);
        } else if (FlightAction_Shown(player)) {
            g_msgSenderIff = (uint8_t)p->iff;
            msg_emitInFlightMessage(154, player);
        }
    }
}

// Go and wait share the lookup of the target and its controller. Craft that cannot be commanded by
// radio, or have no controller, are handled by asking the players aboard.
static void order_wait_or_go(int32_t player, const PlayerRecord *p, int32_t go)
{
    const uint16_t t = FlightAction_Target(p);
    if (t == 0xFFFF) return;
    CraftRecord *tc = Object_LiveCraft(t);
    AiController *ai = tc ? pai_GetEffectiveAIController(tc) : nullptr;
    if (!Player_CanRadioCommandCraft(t, player) || !ai)
        return ask_pilots(player, p, t, go ? PENDING_GO_ORDER : PENDING_WAIT_ORDER, go ? 361 : 360);
    const ObjectSlot *o = Object_LiveSlot(t);
    if (go) {
        // Go acts just on a craft in this waiting plan, whose savedPlanId was filled in when the
        // wait began. For others that field could hold a stale plan.
        if (!plan_is(ai, "craftwaitforgopln")) return;
        ai->planId = ai->savedPlanId;
        pai_setupcraftcontext(t);
        pai_ApplyPendingPlanTargetAndManeuver(t);
        return msg_radioMessage(t, tc, 161, 5, 0);
    }
    // Repeating the wait on a craft already in the first of these plans would save the waiting
    // plan over the real one, and a later go would bring back waiting. Craft entering or leaving
    // hyperspace are left alone too.
    if (plan_is(ai, "craftwaitforgopln") || plan_is(ai, "intohyperspacepln") || plan_is(ai, "outofhyperspacepln"))
        return;
    ai->savedPlanId = ai->planId;
    set_plan(t, ai, o && o->genus == OBJECT_GENUS_STARSHIP ? "starshipwaitforgopln" : "craftwaitforgopln");
    // Weapons of kind 4 and above keep a target of their own, so a change of plan alone would
    // leave them aimed; it is cleared here.
    for (int32_t r = 0; r < CRAFT_WEAPONS; r++)
        if (tc->weapon[r].kind >= 4) tc->weapon[r].turretTarget = -1;
    msg_radioMessage(t, tc, 160, 4, 0);
}

// A craft sent home the first time counts for its group; one of the group's latest wave marks it.
static void count_sent_home(uint8_t flight_group, const CraftRecord *c)
{
    if (flight_group >= MISSION_MAX_FLIGHT_GROUPS) return;
    FlightGroup *g = &g_missionFlightGroups[flight_group];
    // An out-of-range group has already been turned away, so the index is valid. If lastWave is 3,
    // a craft of wave 3 also sets the flag, while one of wave 2 just raises the count.
    g->sentHomeCount++;
    if (c->waveNumber == g->lastWave) g->sentHomeFlag = 1;
}

// Sends a commandable craft home and has it answer by radio. The answer also comes when it is
// already on its way, but then its plan is not set again.
static void order_home(int32_t player, const PlayerRecord *p)
{
    const uint16_t t = FlightAction_Target(p);
    CraftRecord *tc = t == 0xFFFF ? nullptr : Object_LiveCraft(t);
    AiController *ai = tc ? pai_GetEffectiveAIController(tc) : nullptr;
    if (!ai || !Player_CanRadioCommandCraft(t, player)) return;
    const ObjectSlot *o = Object_LiveSlot(t);
    if (!plan_is(ai, "flyhomeevadepln") && !plan_is(ai, "starshipintohyperpln")) {
        // sentHome is tested before it is set, so a craft that was given another plan in between
        // and is sent home again is not counted twice for its group.
        if (!tc->sentHome) count_sent_home(o->flightGroup, tc);
        tc->sentHome = 1;
        set_plan(t, ai, o->genus == OBJECT_GENUS_STARSHIP ? "starshipintohyperpln" : "flyhomeevadepln");
    }
    msg_radioMessage(t, tc, 157, 3, 0);
}

// Tells the local player, and then only if that player has the caller's iff and side effects are
// not suppressed. The message is both shown and spoken.
static void tell_same_iff(int32_t player, const PlayerRecord *p, int32_t message, int32_t line)
{
    const PlayerRecord *local = Player_Local();
    if (!local || local->iff != p->iff || g_flightSimSideEffectsSuppressed) return;
    msg_emitInFlightMessage(message, g_localPlayer);
    fsfx_SpeakTacticalOfficerEvent(15, line, 0xFFFF, 100);
    (void)player;
}

// Looks for a group that can still arrive and has the reinforcements condition for this team among
// its four arrival conditions. If there is one and the team has not called yet, the call is put on
// the player's own record as a pending action.
static void reinforcements(int32_t player, PlayerRecord *p)
{
    if (p->pendingAction) return;
    int32_t found = 0;
    for (int32_t g = 0; g < g_missionHeader.flightGroupCount && g < MISSION_MAX_FLIGHT_GROUPS && !found; g++) {
        const FlightGroup *fg = &g_missionFlightGroups[g];
        if (!g_missionFgStats[g].canArrive) continue;
        const TriggerCondition *conds[4] = {&fg->arrivalTriggers12[0], &fg->arrivalTriggers12[1],
                                            &fg->arrivalTriggers34[0], &fg->arrivalTriggers34[1]};
        for (int32_t k = 0; k < 4; k++)
            if (conds[k]->kind == CONDITION_REINFORCEMENTS && conds[k]->parameter == p->team) found = 1;
    }
    if (!found) return tell_same_iff(player, p, 295, 175);
    // This comes after the search, so once no suitable group can arrive the answer is 295, even
    // for a team that has called before. The team number is checked before it is used as an index.
    if (p->team < MISSION_TEAMS && g_missionFlightRuntimeState.reinforcementCalled[p->team])
        return tell_same_iff(player, p, 297, 177);
    const PlayerRecord *local = Player_Local();
    if (local && local->iff == p->iff) FlightAction_Message(g_localPlayer, 298);
    p->pendingAction = PENDING_REINFORCEMENTS;
    p->pendingActionFrom = (int16_t)player;
    p->pendingActionTimeout = PENDING_LEAVE_TICKS;
}

// The radio guard of the orders: outside the map view the craft's radio must work.
static int32_t radio_refused(int32_t player, const PlayerRecord *p, const CraftRecord *c)
{
    // A refusal also reports the broken radio, so callers test the mission kind first: the short
    // circuit keeps the report away where the order does not exist anyway.
    if (p->mapViewMode || FlightAction_HasRadio(c)) return 0;
    FlightAction_MissingSystem(player, NAME_RADIO, STATE_BROKEN);
    return 1;
}

static void taunt(int32_t player, int32_t which)
{
    const char *name = FlightAction_PlayerName(player), *text = s_tauntArgument;
    // Each player's taunts lie one after another in fields of equal size, so taunt 2 starts at
    // twice FLIGHT_TAUNT_BYTES. The copy guarantees a terminator even if the field is filled to
    // its end.
    copy_field(s_tauntArgument, sizeof s_tauntArgument, &g_playerTauntText[player][which * FLIGHT_TAUNT_BYTES],
               FLIGHT_TAUNT_BYTES);
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        // The sender is not excluded and can receive the taunt like the others, followed by
        // message 472.
        if (!g_players[j].participation || !FlightAction_Shown(j)) continue;
        msg_addMessagePtr(0, name);
        msg_addMessagePtr(1, text);
        g_msgSenderIff = 3;
        msg_emitInFlightMessage(468, j);
    }
    FlightAction_Message(player, 472);
}

// ---------------------------------------------------------------- leaving, the map and films

static void offer_leave(PlayerRecord *p, int32_t player)
{
    // Leaving does not happen here. It is recorded as a pending action on the player's own record
    // with a time limit, and an earlier pending action is replaced.
    p->pendingAction = PENDING_LEAVE;
    p->pendingActionArg = -1;
    p->pendingActionFrom = (int16_t)player;
    p->pendingActionTimeout = PENDING_LEAVE_TICKS;
}

// For a player with participation 1; others get message 478. The warning changes just the sound
// and the message, and the offer to leave is the same in both cases.
static void leave_flight(int32_t player, PlayerRecord *p)
{
    if (p->participation != 1) return FlightAction_Message(player, 478);
    const int32_t one = g_flightPlayerCount == 1;
    int32_t warn;
    // In a tournament, unfinished goals are enough for a warning, and so is a penalty when flying
    // alone. Otherwise a warning needs a lone player whose goals are done and who would still be
    // penalised.
    if (FlightAction_Tournament())
        warn = !FlightAction_GoalsDone(p) || (one && Mission_ShouldApplyEndMissionPenalty(player));
    else
        warn = one && FlightAction_GoalsDone(p) && Mission_ShouldApplyEndMissionPenalty(player);
    FlightAction_Sound(player, warn ? SOUND_ALERT : SOUND_CLICK);
    FlightAction_Message(player, warn ? 281 : 280);
    offer_leave(p, player);
}

// The counterpart of leave_flight, for players whose participation is not 1. The host gets message
// 284 and the others 283.
static void leave_session(int32_t player, PlayerRecord *p)
{
    if (p->participation == 1) return;
    FlightAction_Sound(player, SOUND_CLICK);
    FlightAction_Sound(player, SOUND_CLICK);
    FlightAction_Sound(player, SOUND_ALERT);
    FlightAction_Message(player, (uint32_t)p->networkPlayerId == NetSession_GetHostDplayId() ? 284 : 283);
    offer_leave(p, player);
}

// Finds another participating player who shares a craft within the same flight group. map_key
// refuses to switch while there is one.
static int32_t rider_in_group(int32_t player, const PlayerRecord *p)
{
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        if (j != player && q->sharesCraft && q->participation && q->flightGroup == p->flightGroup) return 1;
    }
    return 0;
}

// Switches between cockpit and map. Going to the map gives up the craft and sets a free camera
// high above; coming back has to find a craft to fly, and the player stays on the map if that
// fails.
static void map_key(int32_t player, PlayerRecord *p)
{
    if (g_obstacleCourseModeActive || g_missionHeader.missionKind == 5 || p->sharesCraft) return;
    if (Pilot_CurrentModeMission() == 1 || rider_in_group(player, p) || p->hyperspaceState) return;
    if (p->mapViewMode) {
        if (p->participation == 2) return;
        Mission_ProcessFlightGroupWaveCompletion(p->flightGroup);
        const uint8_t old = p->mapViewMode;
        // The map mode is off while a craft is being bound, so the old value is kept. A result of
        // 1 is taken as failure and puts that value back, leaving the player on the map.
        p->mapViewMode = 0;
        if (Player_BindToAvailableCraft(player, 0xFFFF, p->craftSignature, 0) == 1) {
            p->mapViewMode = old;
            return;
        }
        Hud_RestorePlayerHudState(player);
        p->mapViewMode = 0;
        if (player == g_localPlayer) ForceFeedback_EnableEffects();
        return;
    }
    if (g_filmOverlayActive && g_filmPlaybackMode) Hud_SyncLocalSoftwareHudMasks(1);
    // These sounds belong to the craft the player is about to leave, so they are ended before the
    // unbinding.
    fsfx_UpdateBeamSystemLoop(0, player);
    fsfx_UpdateIncomingMissileWarning(0);
    fsfx_UpdateTargetingTone(0);
    // The target and the craft slot are noted before Player_UnbindFromCurrentCraft. The target is
    // then set again once the map view is in place.
    const int16_t target = p->target;
    p->commandCraftSlot = p->craftSlot;
    Player_UnbindFromCurrentCraft(player, 0, 0);
    Hud_EnterPlayerMapView(player);
    Hud_SetHudViewState(21, player);
    p->camera.camDetached = 1;
    p->camera.camExternal = 1;
    p->camera.camDistance = MAP_HEIGHT;
    p->camera.flybyTicks = 0;
    Player_SetTarget(target, player);
    p->camera.camZ = MAP_HEIGHT;
    p->camera.camObject = 0xFFFF;
    p->camera.camLookAtObject = 0xFFFF;
    // This reads the target restored just above, so it must come after Player_SetTarget. With a
    // live target the map is centred on it from 16 model sizes away; without one the camera keeps
    // its X and Y and the distance MAP_HEIGHT.
    const ObjectSlot *t = Object_LiveSlot(FlightAction_Target(p));
    if (t) {
        p->camera.camX = t->worldX, p->camera.camY = t->worldY;
        p->camera.camDistance = 16 * type_size(t);
    }
    // Drops an order or offer still waiting from the flight, so it cannot be answered from the
    // map.
    p->pendingActionTimeout = 0;
    p->pendingAction = 0;
    fsfx_UpdatePlayerEngineLoop();
    fsfx_UpdateChaffLoop();
    fsfx_UpdateBeamEffectLoops();
    if (player == g_localPlayer) ForceFeedback_StopAllEffects();
}

// One key steps the film through its states: in playback, mode 2 becomes 3; a running recording is
// ended; an armed one is left alone; otherwise recording is armed. It needs a single player with a
// craft.
static void film_key(int32_t player, const PlayerRecord *p)
{
    const CraftRecord *c = Object_LiveCraft(FlightAction_CraftSlot(p));
    if (g_flightPlayerCount != 1 || !g_filmFeatureEnabled || FlightAction_CraftSlot(p) == 0xFFFF) return;
    if (g_obstacleCourseModeActive || (c && c->state == 9)) return;
    if (g_filmPlaybackMode) {
        if (g_filmPlaybackMode == 2) g_filmPlaybackMode = 3;
        return;
    }
    if (g_filmRecording == 2) {
        const int whole = Film_EndRecording();
        g_inputTimestamp += Time_GetFrameDelta();
        Sound_StopAllInstances();
        Music_PauseIfInitialized();
        // Saving is offered just when Film_EndRecording returns nonzero. Sounds are stopped and
        // music paused first, and the music resumes afterwards.
        if (whole) FlightFilm_OfferSave();
        Music_ResumeIfInitialized();
        // The result is dropped on purpose: time that passed while the save was offered is not
        // added to g_inputTimestamp, unlike the delta read before it.
        Time_GetFrameDelta();
        g_actionKey = 0;
        return;
    }
    if (g_filmRecording == 1) return;
    FlightAction_Sound(player, SOUND_CLICK);
    Film_ArmRecording();
}

// ---------------------------------------------------------------- the two tables

int32_t FlightAction_MapKey(int32_t player, CraftRecord *craft, uint16_t key)
{
    (void)craft;
    // The player number is used as an index without a check. The result tells whether the key
    // belongs to this table, not whether it did something, so a key without a target still returns
    // 1.
    PlayerRecord *p = &g_players[player];
    const ObjectSlot *t = Object_LiveSlot(FlightAction_Target(p));
    switch (key) {
        case 0x7A:
            // Outside mode 1 the camera goes straight above the target by 16 model sizes. In mode
            // 1 it closes in to the size plus 512, by distance alone if it follows an object; a
            // free camera has to be moved to the target itself.
            if (p->mapViewMode != 1) {
                if (t)
                    p->camera.camX = t->worldX, p->camera.camY = t->worldY,
                    p->camera.camZ = t->worldZ + 16 * type_size(t);
            } else if (p->camera.camObject != 0xFFFF && Object_LiveSlot(p->camera.camObject)) {
                p->camera.camDistance = type_size(Object_LiveSlot(p->camera.camObject)) + 512;
            } else if (t) {
                p->camera.camX = t->worldX, p->camera.camY = t->worldY, p->camera.camZ = t->worldZ;
                p->camera.camDistance = type_size(t) + 512;
                FVIEW_BuildCameraOrient(0, p->camera.camPitch, p->camera.camHeading, 0, 0, 0, -1, player);
                // g_camMat has just been rebuilt for the current angles; its third row is scaled
                // so that 32768 means 1. A value of 16384 at distance 1024 moves the camera by
                // 512. The product is formed in 64 bits because it could overflow 32.
                p->camera.camX -= (int32_t)(((int64_t)g_camMat[2][0] * p->camera.camDistance) >> 15);
                p->camera.camY -= (int32_t)(((int64_t)g_camMat[2][1] * p->camera.camDistance) >> 15);
                p->camera.camZ -= (int32_t)(((int64_t)g_camMat[2][2] * p->camera.camDistance) >> 15);
            }
            return 1;
        case 0x63:
            if (p->mapViewMode != 1 && t) p->camera.camX = t->worldX, p->camera.camY = t->worldY;
            return 1;
        case 0x68: {
            const int32_t left = p->hud.leftMfdShown, right = p->hud.rightMfdShown;
            if ((left && p->hud.mfdPageBySide[1] == 8) || (right && p->hud.mfdPageBySide[2] == 8)) return 1;
            // If only the left display is open, the page goes to the right one; otherwise it goes
            // to the left. With both open, the left page is replaced without toggling, as that
            // would close the display.
            const int32_t side = left && !right ? 2 : 1;
            if (!(left && right)) Hud_ToggleMfdSide(player, side);
            Hud_SetMfdPage(player, side, 8);
            return 1;
        }
        case 0xBF:
            if (p->camera.camLookAtObject != 0xFFFF) {
                p->camera.camLookAtObject = 0xFFFF;
            } else if (t) {
                p->camera.camLookAtObject = FlightAction_Target(p);
                // Looking at an object needs map mode 1, so the key switches to it with a level
                // pitch. Releasing the object leaves the mode as it is.
                if (p->mapViewMode != 1) p->mapViewMode = 1, p->camera.camLookPitch = 0;
            }
            return 1;
        default:
            return 0;
    }
}

// Handles the keys shared by flight and map. As with the map table, 1 means the key is known here
// even if a condition kept it from acting, and 0 leaves it to the caller. The craft record is used
// by the orders and their radio check.
int32_t FlightAction_CommonKey(int32_t player, CraftRecord *c, uint16_t key)
{
    PlayerRecord *p = &g_players[player];
    const int32_t s = g_flightSimSideEffectsSuppressed != 0, k5 = g_missionHeader.missionKind == 5;
    const int32_t own = FlightAction_CraftSlot(p);
    switch (key) {
        case 0x74:
        case 0x79:
            // The search may fail; set_target then clears the target. The same holds for the other
            // search keys, except for the one that looks for the next human.
            set_target(player, Player_CycleTargetAnyIFF(start_of(p), key == 0x74 ? 1 : -1, player));
            return 1;
        case 0xC3:
        case 0xC4:
        case 0xC5: {
            static const int32_t k_kinds[3] = {2, 5, 3};
            set_target(player, Player_CycleTarget(start_of(p), 1, player, k_kinds[key - 0xC3], 5));
            return 1;
        }
        case 0xCF:
        case 0xD0:
        case 0xD1:
        case 0xC6: {
            // Backward cycling uses the kinds of the forward keys: 0xCF, 0xD0 and 0xD1 give 2, 5
            // and 3. 0xC6 does the same as 0xD1.
            const int32_t kind = key == 0xC6 ? 3 : key == 0xCF ? 2 : key == 0xD0 ? 5 : 3;
            set_target(player, Player_CycleTarget(start_of(p), -1, player, kind, 5));
            return 1;
        }
        case 0xC7:
        case 0xC8:
        case 0xC9:
            recall_memory(player, p, key - 0xC7);
            return 1;
        case 0xD3:
        case 0xD4:
        case 0xD5:
            store_memory(player, p, key - 0xD3);
            return 1;
        case 0x82:
            p->target = -1;
            return 1;
        case 0x2C:
        case 0x3C:
            next_component(player, p, key == 0x2C ? 1 : -1);
            return 1;
        case 0x61:
            set_target(player, Player_FindAttackerOfTarget(FlightAction_Target(p), own));
            return 1;
        case 0x65:
            set_target(player, next_attacker(p));
            return 1;
        case 0x69: {
            // Warheads homing on the player's own craft come first, even if one aimed at a friend
            // is closer.
            int32_t w = nearest_warhead(p, 1);
            if (w == 0xFFFF) w = nearest_warhead(p, 0);
            set_target(player, w);
            return 1;
        }
        case 0x6E:
            set_target(player, next_of_kind(p));
            return 1;
        case 0x6F:
            if (g_obstacleCourseModeActive)
                Yard_TargetCurrentObjective(player);
            else
                set_target(player, Player_FindNearestObjective(0, player));
            return 1;
        case 0x70:
            if (g_flightLocatePlayersEnabled) set_target(player, nearest_human_enemy(p, player));
            return 1;
        case 0x72:
            set_target(player, Player_FindNearestEnemyFighter(player, 0xFFFF));
            return 1;
        case 0x75:
            set_target(player, newest_craft(p));
            return 1;
        case 0x11E: {
            const int32_t found = next_human(p, player);
            // A failed search keeps the current target here, as set_target is not called. The
            // message appears only when enemies were being passed over because locating is
            // disabled.
            if (found != 0xFFFF)
                set_target(player, found);
            else if (!g_flightLocatePlayersEnabled)
                FlightAction_Message(player, 290);
            return 1;
        }
        case 0x2F:
        case 0xBD:
            if (s || p->mapViewMode || !camera_on_own(p)) return 1;
            Player_StepExtView(player);
            // The camera state is tested again because Player_StepExtView may have changed it.
            if (!p->mapViewMode && camera_on_own(p))
                Hud_SetHudEnabled(player, p->camera.camExternal ? 0 : p->hudRestore);
            return 1;
        case 0x2A:
        case 0xBE:
            if (!s) detach_camera(player, p);
            return 1;
        case 0x89:
            if (s || !p->camera.camExternal) return 1;
            // A running flyby is stopped by clearing its ticks; otherwise the key starts the focus
            // transition. It needs an outside view.
            if (p->camera.flybyTicks)
                p->camera.flybyTicks = 0;
            else
                FlightView_FinishCameraFocusTransition(player, 5);
            return 1;
        case 0x8D:
            if (s || p->mapViewMode) return 1;
            if (!camera_on_own(p)) {
                p->camera.camObject = own;
                Player_StepExtView(player);
            } else {
                follow_newest_projectile(player, p);
            }
            hud_follows_view(player, p);
            return 1;
        case 0x94:
            if (!s) camera_on_target(player, p);
            return 1;
        case 0x67:
        case 0x96:
            if (p->camera.camExternal) {
                Player_StepExtView(player);
                Player_CycleGunnerSeat(player, 0);
                Hud_SetHudEnabled(player, p->hudRestore);
            } else {
                Player_CycleGunnerSeat(player, 0);
            }
            return 1;
        case 0x6D:
            if (!s) map_key(player, p);
            return 1;
        case 0x12C:
            if (p->camera.camExternal || p->hyperspaceState) return 1;
            Hud_SetHudEnabled(player, !p->hud.hudOn);
            // hudOn is read after the switch, so hudRestore takes the new state. It is not touched
            // on the map or in the hangar, which keeps the player's choice for flight.
            if (!p->mapViewMode && !g_inHangarReady) p->hudRestore = p->hud.hudOn;
            return 1;
        case 0xA4:
        case 0xA5:
            if (p->hud.hudOn) Hud_CycleActiveMfdPage(player, key - 0xA4);
            return 1;
        case 0xA6:
        case 0xA7:
            menu_step(player, p, key == 0xA7);
            return 1;
        case 0xC1: {
            const int32_t side = p->hud.activeMfdSide;
            if (side < 1 || side > 2 || p->hud.mfdPageBySide[side] != MENU_PAGE) return 1;
            uint8_t *item = &p->commandMenuState[PLAYER_MENU_ITEM];
            // The top-level cursor counts from zero while the selected item counts from one, as
            // the digit keys store it: the cursor on row 0 becomes item 1. Submenu positions are
            // passed on unchanged.
            if (!p->commandMenuState[PLAYER_MENU_LEVEL] && Mfd_IsCommandMenuItemAvailable(player, 0, *item))
                *item = (uint8_t)(*item + 1);
            Mfd_SelectCommandMenuItem(player);
            return 1;
        }
        case 0x31:
        case 0x32:
        case 0x33:
        case 0x34:
        case 0x35:
        case 0x36:
        case 0x37:
        case 0x39:
            menu_digit(player, p, key - 0x30);
            return 1;
        case 0x30:
            // Goes back to the top level by clearing level, item and offset together, as an old
            // item or offset would not fit the other level. It needs a visible menu.
            if (menu_side(p))
                p->commandMenuState[PLAYER_MENU_LEVEL] = p->commandMenuState[PLAYER_MENU_ITEM] =
                    p->commandMenuState[PLAYER_MENU_OFFSET] = 0;
            return 1;
        case 0xA8:
        case 0xAC:
        case 0xAA:
            // The element flags are one global set and not kept per player, so just the local
            // player's key may change them.
            if (!s && player == g_localPlayer) hud_element(player, p, key == 0xA8 ? 1 : key == 0xAC ? 2 : 3);
            return 1;
        case 0xAB:
            if (!s && player == g_localPlayer) command_panel(p);
            return 1;
        case 0xA9:
        case 0xAD:
            mfd_side(player, p, key == 0xA9 ? 1 : 2);
            return 1;
        case 0x111:
            console_page(player, p);
            return 1;
        case 0x41:
            // Without a target the radio is not checked, so a broken one is not reported for an
            // order that could not be given anyway; order_attack then returns at once.
            if (!k5 && (FlightAction_Target(p) == 0xFFFF || !radio_refused(player, p, c))) order_attack(player, p, c);
            return 1;
        case 0x49:
            if (!k5 && !radio_refused(player, p, c)) order_ignore(player, p, c);
            return 1;
        case 0x57:
        case 0x47:
            if (!k5 && !radio_refused(player, p, c)) order_wait_or_go(player, p, key == 0x47);
            return 1;
        case 0x48:
            if (!k5 && !radio_refused(player, p, c)) order_home(player, p);
            return 1;
        case 0x53:
            // This is the one radio order here that is also accepted in missions of kind 5.
            if (!radio_refused(player, p, c)) reinforcements(player, p);
            return 1;
        case 0x45:
            if (!k5) Player_HandleEvadeCommand(player, 0xFFFF);
            return 1;
        case 0x55:
            Player_HandleReportInCommand(player, 0xFFFF);
            return 1;
        case 0x21:
            taunt(player, 0);
            return 1;
        case 0x40:
            taunt(player, 1);
            return 1;
        case 0x23:
            taunt(player, 2);
            return 1;
        case 0x24:
            taunt(player, 3);
            return 1;
        case 0x71:
            leave_flight(player, p);
            return 1;
        case 0x90:
            leave_session(player, p);
            return 1;
        case 0x46:
            film_key(player, p);
            return 1;
        default:
            return 0;
    }
}
