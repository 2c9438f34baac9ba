// Craft damage: every hit, ram, blast and scripted damage reaches a craft through
// collide_damagecraft; projectile hits on craft and statics, and blast damage around explosions.
#include "combat/damage.h"

#include <string.h>

#include "ai/paiman.h"
#include "audio/fsfx.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "classic_render/glow_mark.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_light.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "hangar/yard.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/force_feedback.h"
#include "options/game_config.h"

float g_proximityDamageFullScale = 1.0f;
int32_t g_craftImpactBounceEnabled;
const int16_t g_subsystemRepairDuration[CRAFT_DAMAGE_SYSTEMS] = {15, 15, 20, 25, 20, 15, 20, 20, 20, 50};
const uint16_t g_craftSystemBits[CRAFT_DAMAGE_SYSTEMS] = {0x040, 0x020, 0x010, 0x001, 0x004,
                                                          0x008, 0x100, 0x200, 0x002, 0x080};
static const int16_t k_systemNameMessage[CRAFT_DAMAGE_SYSTEMS] = {97, 98, 99, 105, 103, 107, 102, 108, 104, 106};
const int16_t g_subsystemFailureHudMaskByRandomSlot[16] = {512,  16,  32, 2, 1024, 384, 16, 8,
                                                           2048, 384, 32, 2, 4096, 1,   32, 8};

// The particle effect that burns on a spiralling wreck.
enum { EFFECT_FIRE = 1 };

// Set while a blast deals its damage: the amount is then the blast's and the source the exploder.
static int32_t s_applyingProximityDamage;

static ObjectSlot *live(int32_t slot) { return Object_LiveSlot(slot); }
static int is_bolt_type(int32_t t, const int32_t *list, int n)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == t) return 1;
    return 0;
}
static int32_t rand_range(int32_t lo, int32_t hi) { return lo + (int32_t)(GameRand() % (uint32_t)(hi - lo + 1)); }

static int indestructible_group(int32_t slot)
{
    const ObjectSlot *o = live(slot);
    if (!o || o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    const FlightGroup *g = &g_missionFlightGroups[o->flightGroup];
    return g->status == 20 || g->status2 == 20;
}

// ---- attribution ----

static void credit_flight_group(CraftRecord *v, int32_t group, int32_t f)
{
    if (group < 0 || group >= 255) return;
    for (int i = 0; i < 8; ++i)
        if (v->attackerFlightGroup[i] == group) return (void)(v->attackerDamage[i] += f);
    for (int i = 0; i < 8; ++i)
        if (v->attackerFlightGroup[i] == 255) {
            v->attackerFlightGroup[i] = (uint8_t)group;
            v->attackerDamage[i] = f;
            return;
        }
    for (int i = 0; i < 8; ++i)
        if (v->attackerDamage[i] < f) {
            v->attackerFlightGroup[i] = (uint8_t)group;
            v->attackerDamage[i] = f;
            return;
        }
}

static int32_t bound_player_of_group(int32_t group)
{
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p)
        if (g_players[p].participation && g_players[p].flightGroup == group) return p;
    return -1;
}

// The flight group that did most damage to the craft.
static int32_t leading_group(const CraftRecord *c)
{
    int32_t best = -1, most = 0;
    for (int i = 0; i < 8; ++i)
        if (c->attackerFlightGroup[i] != 255 && c->attackerDamage[i] > most)
            best = c->attackerFlightGroup[i], most = c->attackerDamage[i];
    return best;
}

enum { CAUSE_CRAFT = 0, CAUSE_UNATTRIBUTED = 1, CAUSE_STATICS = 2 };

static void attribute(CraftRecord *v, const ObjectSlot *victim, int32_t source, int32_t code, int32_t f)
{
    v->totalDamage += f;
    if (victim->ownerPlayer != -1) v->playerDamage += f;
    const ObjectSlot *s = source >= 0 ? live(source) : nullptr;
    if (!s) {
        if (code == DAMAGE_SOURCE_COLLISION) v->damageByCause[CAUSE_UNATTRIBUTED] += f;
        return;
    }
    const MobileObject *m = s->mobileObject;
    if (s_applyingProximityDamage && (!m || m->motionClass != 1)) {
        const CraftRecord *sc = collide_CraftOf(source);
        const int32_t group = sc ? leading_group(sc) : s->flightGroup;
        credit_flight_group(v, group, f);
        const int32_t p = bound_player_of_group(group);
        if (p >= 0) v->damageByPlayer[p] += f;
        return;
    }
    if (!m) {
        if (s->genus == OBJECT_GENUS_FIELD) v->damageByCause[CAUSE_CRAFT] += f;
        return;
    }
    if (m->motionClass == 0 && m->craft) {
        v->damageByCause[CAUSE_CRAFT] += f;
        credit_flight_group(v, s->flightGroup, f);
        if (s->ownerPlayer != -1) v->damageByPlayer[s->ownerPlayer & 7] += f;
        return;
    }
    if (m->motionClass != 1) return;
    const WarheadGuidance *g = m->warheadGuidance;
    if (g && g->byte0 < MISSION_MAX_PLAYERS && victim->objectType != 381 && victim->objectType != 389)
        v->damageByPlayer[g->byte0] += f;
    const ObjectSlot *shooter = m->ownerSlot != 0xFFFF ? live(m->ownerSlot) : nullptr;
    if (shooter && !shooter->mobileObject) {
        v->damageByCause[CAUSE_STATICS] += f;
    } else if (shooter && shooter->ownerPlayer == -1 && shooter->genus == OBJECT_GENUS_STARFIGHTER &&
               shooter->flightGroup < MISSION_MAX_FLIGHT_GROUPS) {
        const uint8_t level = g_missionFlightGroups[shooter->flightGroup].aiSkill;
        if (level < 6) v->otherDamage[level] += f;
    } else if (!shooter || shooter->ownerPlayer == -1) {
        v->damageByCause[CAUSE_UNATTRIBUTED] += f;
    }
    if (shooter) credit_flight_group(v, shooter->flightGroup, f);
}

// ---- radio and music ----

static int32_t local_team(void)
{
    const int32_t own = g_players[g_localPlayer & 7].craftSlot;
    return own >= 0 && own < g_objectTableSlotCount && live(own) ? Object_GetTeam(own) : -1;
}

static int small_craft(const ObjectSlot *o)
{
    return o->genus == OBJECT_GENUS_STARFIGHTER || ModelMesh_HasFuselage(o->objectType);
}

// Music sequences of the local player's battle, 20 higher in mission kind 7.
static void battle_music(int32_t small, int32_t large, const ObjectSlot *o)
{
    const int32_t shift = g_missionHeader.missionKind == 7 ? 20 : 0;
    Music_TriggerSequence((small_craft(o) ? small : large) + shift, o->region, 0);
}

// A wingman's radio callout (speaker -1: one of the player's wingmen) about a subject.
static void callout(int32_t speaker, int32_t id, int32_t variant, int32_t subject)
{
    fsfx_speakorderack(g_localPlayer, speaker, id, variant, subject, 0xFFFF);
}

// The tactical officer: kind 4 reports about an object, kind 5 lines of the battle.
enum { OFFICER_ABOUT_OBJECT = 4, OFFICER_LINE = 5 };
static void officer(int32_t kind, int32_t line, int32_t object)
{
    fsfx_SpeakTacticalOfficerEvent(kind, line, object, -1);
}
static int officer_watches(const ObjectSlot *o)
{
    return g_gameConfig.voice_tactical_officer == 2 && o->genus != OBJECT_GENUS_STARFIGHTER;
}

// A craft of the local player's team other than his own: it may speak about its kills.
static int team_craft_speaker(int32_t slot)
{
    const int32_t team = local_team();
    return slot != 0xFFFF && team >= 0 && slot != g_players[g_localPlayer & 7].craftSlot && live(slot) &&
           collide_CraftOf(slot) && Object_GetTeam(slot) == team;
}

// The cockpit alarm at a friendly craft's loss or disabling: 122 in the starfighter cockpits
// (object types 1 to 4 and 14), 60 in the others.
static void friendly_alarm(int32_t slot)
{
    const int32_t team = local_team();
    if (team < 0 || Object_GetTeam(slot) != team) return;
    const ObjectSlot *own = live(g_players[g_localPlayer & 7].craftSlot);
    const uint16_t t = own ? own->objectType : 0;
    fsfx_PlaySound((t >= 1 && t <= 4) || t == 14 ? 122 : 60, 0xFFFF, g_localPlayer);
}

// Set by the instrument rule when its own callout replaced the plain hit call.
static int s_instrumentCalloutMade;

// ---- systems ----

static void knock_out(ObjectSlot *o, CraftRecord *c, int32_t system, int report)
{
    c->systemFlagsWorking = (uint16_t)(c->systemFlagsWorking & ~g_craftSystemBits[system]);
    if (o->ownerPlayer == -1) return;
    c->systemHealth[system] = 0;
    c->systemRepairTime[system] = g_subsystemRepairDuration[system];
    // Message 93 names the system and its state ("not working").
    if (report && Player_IsLocalCraft((int32_t)(o - g_objectTable)) && g_players[o->ownerPlayer & 7].participation == 1)
        FlightAction_MissingSystem(o->ownerPlayer, k_systemNameMessage[system], 94);
}

static int any_system_working(const CraftRecord *c) { return (c->systemFlagsWorking & 0x3FF) != 0; }

static int32_t killer_of(int32_t source);

static void disable_craft(int32_t slot, CraftRecord *c, int32_t resistance, int32_t source)
{
    c->shieldBank[0] = c->shieldBank[1] = 0;
    c->ionLevel = (int16_t)resistance;
    c->disabledFlag = 1;
    if (g_objectTable[slot].ownerPlayer == -1) {
        // A disabled computer craft's gunners and launchers stand down.
        for (CraftWeapon &w : c->weapon) w.turretTarget = -1;
        memset(c->fireLink, 0, sizeof c->fireLink);
    }
    msg_emitCraftMessage(145, slot);
    officer(OFFICER_ABOUT_OBJECT, 93, slot);
    friendly_alarm(slot);
    const int32_t shooter = killer_of(source);
    if (team_craft_speaker(shooter)) callout(shooter, 21, -1, slot);
    pai_CountFlightGroupStat(slot, FG_STAT_DISABLED, 1);
}

static void ion_rule(int32_t slot, ObjectSlot *o, CraftRecord *c, int32_t f, int32_t source)
{
    const ModelDef *d = collide_ModelDefOf(o->objectType);
    if (!d || !any_system_working(c)) return;
    const int32_t r = (int32_t)d->systemStrength - c->ionLevel;
    if (r > 10) return;
    const int player = o->ownerPlayer != -1;
    if (f > 0) {
        // One system per started 200 points, in system order.
        int32_t n = (f + 199) / 200;
        for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS && n > 0; ++s)
            if (c->systemFlagsWorking & g_craftSystemBits[s]) knock_out(o, c, s, 0), --n;
        if ((r > 0 || !player) && !any_system_working(c)) disable_craft(slot, c, d->systemStrength, source);
        return;
    }
    if (r >= 1 || !player) return;
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s)
        if (c->systemFlagsWorking & g_craftSystemBits[s]) knock_out(o, c, s, 0);
    if (Player_IsLocalCraft(slot)) msg_emitInFlightMessage(536, o->ownerPlayer);
    disable_craft(slot, c, d->systemStrength, source);
}

static void instrument_rule(ObjectSlot *o, CraftRecord *c)
{
    uint16_t m = (uint16_t)g_subsystemFailureHudMaskByRandomSlot[GameRand() & 15];
    if (!(c->componentFlags & m) || (g_obstacleCourseModeActive && m == 1)) return;
    if (o->ownerPlayer != -1) {
        fsfx_PlaySound(43 + (int32_t)(GameRand2() & 1), (int32_t)(o - g_objectTable), g_localPlayer);
        const uint16_t t = o->objectType;
        if ((t >= 1 && t <= 4) || t == 14) {
            if (m == 2 || m == 4 || m == 8)
                m = 14;
            else if (m == 128)
                m = 384;
            else if (m == 512 || m == 2048)
                m = 3584;
        }
    }
    c->componentFlagsWorking = (uint16_t)(c->componentFlagsWorking & ~m);
    const int32_t slot = (int32_t)(o - g_objectTable);
    if (c->state == 0 && !Player_IsLocalCraft(slot)) callout(slot, 7, 9, 0xFFFF), s_instrumentCalloutMade = 1;
}

// ---- destruction ----

// Hit effects show only with the hardware renderer, in the region being played, on a craft that
// was drawn in this frame.
static int hit_effects_seen(int32_t slot)
{
    return g_useHardware3D && g_flightSideEffectsEnabled && slot >= 0 && slot < g_objectTableSlotCount &&
           Object_DrawnThisFrame(slot);
}

static int32_t halve_to_limit(int32_t v, uint16_t limit)
{
    if (limit)
        while (v > limit) v >>= 1;
    return v >> 1;
}

static void death_motion(int32_t slot, ObjectSlot *o, MobileObject *m, CraftRecord *c, int32_t killer_type)
{
    if (o->genus != OBJECT_GENUS_STARFIGHTER && o->genus != OBJECT_GENUS_BUOY) {
        GameRand(), GameRand();
        m->rollRate = 0;
        const ModelDef *d = collide_ModelDefOf(o->objectType);
        const uint16_t limit = d ? d->spin_rate_limit : 0;
        // The craft record is packed: the rates are stored by name, not through pointers.
        int16_t rates[2];
        for (int16_t &rate : rates) {
            const int32_t mag = halve_to_limit(8192 + (int32_t)(GameRand() & 16383), limit);
            const int positive = (GameRand() & 0x8000) != 0;
            rate = (int16_t)(positive ? mag : -mag);
        }
        c->yawRate = rates[0];
        c->pitchRate = rates[1];
        c->state = 3;
        const FlightGroup *g =
            o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[o->flightGroup] : nullptr;
        if (killer_type == 306)
            m->lifetime = 2u * g_elapsedTicks + 300;
        else if (g && g->deathDelay)
            m->lifetime = g->deathDelay * 1180u - 1179u;
        else if (o->ownerPlayer != -1)
            m->lifetime = 708;
        else if (o->objectType == 61)
            m->lifetime = 472 + 236 * (GameRand() & 3);
        else if (o->objectType == 47 || o->objectType == 48)
            m->lifetime = o->objectType == 47 ? 472 : 236;
        else
            m->lifetime = 1180 + 236 * (GameRand() & 7);
        if (o->objectType >= 203 && o->objectType <= 207) {
            c->state = 4, m->lifetime = 1;
            Craft_DetachDamageableComponent(slot, 255, -1);
            fsfx_PlaySound(138, slot, g_localPlayer);
        }
        FVIEW_RefreshObjectFrame(slot);
        m->driftActive = 1, m->driftSpeed = m->speed, m->driftRemainder = 0, m->driftDecay = 0;
        memcpy(m->driftDir, m->axes[OBJECT_AXIS_FORWARD], sizeof m->driftDir);
        return;
    }
    const int small_killer = killer_type < 0 || (ModelBounds_GetMaxExtent(killer_type) < 1096 && killer_type != 78);
    const int spiral = small_killer && m->speed && !g_obstacleCourseModeActive &&
                       !(o->ownerPlayer != -1 && (m->speed < 50 || (GameRand() & 0xFFFF) <= 8191));
    Craft_StopEngineOutput(slot);
    if (spiral) {
        m->rollRate = 0;
        m->spinRate = (int16_t) - (8192 + (int32_t)(GameRand() & 16383));
        memset(m->spinPivot, 0, sizeof m->spinPivot);
        MobileObject_SetRandomSpinAxis(slot);
        c->state = 3;
        m->lifetime = o->ownerPlayer == -1 ? 118 + GameRand() % 944 : 708;
        // The fire is a look: it draws from the second generator, so what is on screen never
        // changes the simulation. Without it, and wherever the flight must look the same to
        // several viewers, the wreck shows the burning billboard.
        int burning = 0;
        if (hit_effects_seen(slot) && (GameRand2() & 0xFFFF) < 40959) {
            const float centre[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
            burning = Particle_AttachEffectToObject(EFFECT_FIRE, slot, centre, up) != nullptr;
        }
        if (!burning || g_flightPlayerCount > 1 || g_filmRecording == 2 || g_filmPlaybackMode == 2)
            c->damageBillboard = 1;
        Craft_DetachDamageableComponent(slot, 255, -1);
        return;
    }
    m->lifetime = 1;
    fsfx_PlaySound(24, slot, g_localPlayer);
    ForceFeedback_PlayProximityEffectForObject(0, (uint16_t)slot);
    c->state = 4;
}

static int32_t killer_of(int32_t source)
{
    const ObjectSlot *s = source >= 0 ? live(source) : nullptr;
    if (!s) return 0xFFFF;
    const MobileObject *m = s->mobileObject;
    if (m && m->motionClass == 1) return m->ownerSlot;
    return source;
}

// Players watching the map from this craft have nothing to come back to: each takes another
// craft of the flight group, or at least gets its flight HUD back.
static void rebind_waiting_players(int32_t slot)
{
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p) {
        PlayerRecord *w = &g_players[p];
        if (!w->participation || !w->mapViewMode || (w->commandCraftSlot & 0xFFFF) != slot) continue;
        if ((w->craftSlot & 0xFFFF) == slot) continue;
        w->commandCraftSlot = PLAYER_NO_CRAFT;
        if (Player_BindToAvailableCraft(p, 0xFFFF, 0, 0) == 0) {
            w->mapViewMode = 0;
            if (p == g_localPlayer) ForceFeedback_EnableEffects();
        } else {
            Hud_RestorePlayerHudState(p);
        }
    }
}

// The chain the lost craft was docked in falls apart: the craft at its head loses every system,
// and each craft docked behind it drifts free, stopped and without systems.
static void dissolve_docking_chain(int32_t slot, CraftRecord *c)
{
    int32_t root = slot;
    CraftRecord *rc = c;
    // A looped chain of a restored world ends after as many objects as a region holds.
    for (int32_t left = g_objectSlotsPerRegion > 0 ? g_objectSlotsPerRegion : 1; left > 0; --left) {
        CraftRecord *up = rc->linkParent != OBJECT_SLOT_NONE ? Object_LiveCraft(rc->linkParent) : nullptr;
        if (!up) break;
        root = rc->linkParent, rc = up;
    }
    if (root == slot && c->linkNext == OBJECT_SLOT_NONE) return;
    rc->systemFlagsWorking = 0;
    NavChain chain = nav_chain_from(rc);
    rc->linkParent = rc->linkNext = OBJECT_SLOT_NONE;
    for (int32_t at = nav_chain_step(&chain); at != OBJECT_SLOT_NONE; at = nav_chain_step(&chain)) {
        ObjectSlot *d = live(at);
        CraftRecord *dc = Object_LiveCraft(at);
        dc->linkParent = dc->linkNext = OBJECT_SLOT_NONE;
        dc->systemFlagsWorking = 0;
        // The lost craft keeps its speed: its death drift starts from it.
        if (d->mobileObject && at != slot) d->mobileObject->speed = 0;
    }
}

static void destroy(int32_t slot, ObjectSlot *o, MobileObject *m, CraftRecord *c, int32_t source)
{
    const int32_t killer = killer_of(source);
    Mission_CreditDestructionDamageContributors(killer, slot);
    const int32_t team = local_team();
    const int32_t own = g_players[g_localPlayer & 7].craftSlot;
    const int friendly = team >= 0 && Object_GetTeam(slot) == team;
    if (killer == own && team >= 0 && Object_IsHostileToTeam(slot, team)) {
        battle_music(2105, 2100, o);
        if (o->genus == OBJECT_GENUS_STARFIGHTER) {
            const uint16_t aim = c->ai.target;
            callout(-1, 38, -1, aim < g_objectTableSlotCount && live(aim) && Object_GetTeam(aim) == team ? aim : slot);
        }
    }
    if (Player_IsLocalCraft(slot)) Music_TriggerSequence(2195, o->region, 0);
    Mission_RecordPlayerCraftLoss(slot, 1);
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p)
        if (g_players[p].participation && (g_players[p].craftSlot & 0xFFFF) == slot) {
            Player_SaveCraftSettings(p);
            Player_StartPostDestructionState(p, killer,
                                             killer != 0xFFFF && live(killer) ? g_objectTable[killer].ownerPlayer : -1);
            if (c->pairSlot != -1) Player_ReleaseCarriedObject(p);
            g_flightGlobalCountdownTimers[3] = 0;
        }
    if (c->carriedObject != OBJECT_SLOT_NONE) paiman_ReleaseCarriedObject(c, slot);
    if (g_obstacleCourseModeActive && o->ownerPlayer != -1) Yard_SavePlayerRecoveryState(slot);
    rebind_waiting_players(slot);
    if (Player_IsLocalCraft(slot)) ForceFeedback_StopAllEffects(), ForceFeedback_PlayCraftDestructionEffect();
    Mission_RecordCraftOutcome(slot, o->flightGroup, 2);
    // Nothing stays linked to or attached to the lost craft.
    for (int32_t k = g_activeRegionObjectSlotStart; k < g_activeRegionCraftObjectSlotEnd; ++k) {
        CraftRecord *other = k != slot && live(k) ? collide_CraftOf(k) : nullptr;
        if (!other) continue;
        if (other->pairSlot == slot) other->pairSlot = -1;
        if (other->attachedSlot == slot) other->attachedSlot = -1;
    }
    dissolve_docking_chain(slot, c);
    if (friendly) {
        // A wingman of the player's own flight group is called by his number.
        const ObjectSlot *os = live(own);
        const int wingman = os && !Player_IsLocalCraft(slot) && os->flightGroup == o->flightGroup;
        callout(-1, wingman ? 26 : 8, -1, slot);
        if (!Player_IsLocalCraft(slot)) battle_music(2115, 2110, o);
    } else if (team_craft_speaker(killer)) {
        callout(killer, o->genus == OBJECT_GENUS_STARFIGHTER ? 19 : 20, -1, slot);
    }
    officer(OFFICER_ABOUT_OBJECT, 89, slot);
    friendly_alarm(slot);
    ForceFeedback_PlayProximityEffectForObject(1, (uint16_t)slot);
    fsfx_PlaySound(fsfx_PickRandomSmallExplosionSfx(), slot, g_localPlayer);
    const ObjectSlot *ks = source >= 0 ? live(source) : nullptr;
    death_motion(slot, o, m, c, ks ? ks->objectType : -1);
}

// ---- the entry ----

// From mission format 14 on, a craft ramming a starship or station brings an eighth of its
// carried warheads' damage; the type-134 craft of genus 4 flying into the type-140 station brings
// a fixed charge per system of type-293 warheads instead.
static int64_t ram_warhead_bonus(const ObjectSlot *victim, const ObjectSlot *s)
{
    const MobileObject *m = s->mobileObject;
    const CraftRecord *sc = m && m->motionClass == 0 ? m->craft : nullptr;
    if (g_missionFormatVersion < 14 || !sc ||
        (victim->genus != OBJECT_GENUS_STARSHIP && victim->genus != OBJECT_GENUS_STATION))
        return 0;
    const int charge =
        s->objectType == 134 && s->genus == OBJECT_GENUS_STARSHIP && victim->objectType == 140 && sc->state != 3;
    const ModelDef *d = collide_ModelDefOf(s->objectType);
    int64_t add = 0;
    for (int32_t k = 0; k < sc->launcherGroups && k < 2; ++k) {
        if (charge) {
            if (sc->warheadTypes[k] == 293) add += 4800000;
            continue;
        }
        if (!d) continue;
        int32_t carried = 0;
        const uint8_t racks[2] = {d->launcher_first[k], d->launcher_last[k]};
        for (uint8_t r : racks)
            if (r < CRAFT_WEAPONS) carried += sc->weapon[r].ammunition;
        add += (int64_t)carried * Projectile_Damage(sc->warheadTypes[k]) / 8;
    }
    return add;
}

static int32_t source_amount(const ObjectSlot *victim, int32_t source, int32_t amount, int32_t *collision,
                             int32_t *side)
{
    *collision = 0, *side = 0;
    if (s_applyingProximityDamage) return amount & 0xFFFF;
    switch (source) {
        case DAMAGE_SOURCE_NONE:
            return 131072;
        case DAMAGE_SOURCE_COLLISION:
            *collision = 1;
            return amount;
        case DAMAGE_SOURCE_AMOUNT:
            return amount;
        case DAMAGE_SOURCE_AMOUNT_X256:
            return amount * 256;
        default:
            break;
    }
    *side = amount & 1;
    const ObjectSlot *s = live(source);
    if (!s) return 131072;
    int32_t f;
    if (s->mobileObject) {
        f = (int32_t)s->mobileObject->strength;
    } else {
        const int32_t size = g_modelTypeTable[s->objectType].value;
        f = size > 32767 ? 131072 : size * 4;
    }
    if (s->objectType == 140 && s->mobileObject && s->mobileObject->craft) f *= 16;
    const int64_t total = (int64_t)f + ram_warhead_bonus(victim, s);
    return total > INT32_MAX ? INT32_MAX : (int32_t)total;
}

static void jolt(PlayerRecord *p, int32_t source, int32_t collision, int32_t f)
{
    if (p->camera.hitJolt[0] & p->camera.hitJolt[1] & p->camera.hitJolt[2]) return;
    const ObjectSlot *s = source >= 0 && !collision ? live(source) : nullptr;
    for (int k = 0; k < 3; ++k) {
        int32_t v;
        if (collision)
            v = f < 11 ? rand_range(-2, 2) : rand_range(-7, 7);
        else if (s && s->mobileObject)
            v = -(s->mobileObject->axes[OBJECT_AXIS_FORWARD][k] * (f <= 300 ? 15 : 31) / 32768);
        else
            v = rand_range(-31, 31);
        p->camera.hitJolt[k] = v;
    }
}

static int32_t projectile_type(int32_t source)
{
    const ObjectSlot *s = source >= 0 ? live(source) : nullptr;
    return s && s->mobileObject && s->mobileObject->motionClass == 1 ? s->objectType : -1;
}

// Returns 1 when the shields took the whole hit.
static int shields(int32_t slot, ObjectSlot *o, CraftRecord *c, int32_t f, int32_t side, int32_t source, int *result,
                   int32_t direction, int32_t collision)
{
    const int local = Player_IsLocalCraft(slot);
    const int32_t si = side & 1, oi = 1 - si;
    int32_t s = c->shieldBank[si], other = c->shieldBank[oi];
    const int blast = s_applyingProximityDamage != 0;
    if (f < s && !blast) {
        s -= f;
        if (o->ownerPlayer != -1) {
            Hud_FlashShieldSide(si);
            g_playerFlightTransientTimers[o->ownerPlayer & 7][1] = 59;
            if (s < other) {
                const int32_t half = (other - s) / 2;
                s += half, other -= half;
                c->shieldMode = 1;
            }
        }
        c->shieldBank[si] = s, c->shieldBank[oi] = other;
        if (local) ForceFeedback_PlayShortDirectionalDamageEffect(direction);
        static const int32_t k_shieldBolts[] = {280, 281, 284, 285, 288, 290, 297};
        if (!Player_IsLocalCraft(slot) && is_bolt_type(projectile_type(source), k_shieldBolts, 7)) {
            fsfx_PlaySound(52 + (int32_t)(GameRand2() & 1), source, g_localPlayer);
            *result = 0;
        }
        return 1;
    }
    int32_t front = c->shieldBank[0], rear = c->shieldBank[1];
    if (blast && f <= front + rear) {
        // A blast that both shields can hold is split between them.
        if (front < f / 2)
            rear = front + rear - f, front = 0;
        else if (rear < f / 2)
            front = front + rear - f, rear = 0;
        else
            front -= f / 2, rear -= f / 2;
        c->shieldBank[0] = front, c->shieldBank[1] = rear;
        if (local) ForceFeedback_PlayShortDirectionalDamageEffect(direction);
        return 1;
    }
    if (local && !collision) ForceFeedback_PlayLongDirectionalDamageEffect(direction);
    if (officer_watches(o) && s != 0 && c->hullDamage == 0) officer(OFFICER_LINE, 78, slot);
    const PlayerRecord *lp = local ? Player_Local() : nullptr;
    if (lp && !lp->camera.camExternal && g_useHardware3D && g_cockpitSparkHardpointCount)
        GlowMark_SpawnLocalPlayerHitEffects();
    if (blast) {
        c->shieldBank[0] = c->shieldBank[1] = 0;
    } else {
        c->shieldBank[si] = 0;
        if (o->ownerPlayer != -1) {
            // Now and then the pilot hears the front shield go.
            if (si == 0 && !collision && (GameRand2() & 0xFFFF) < 4096) fsfx_PlaySound(124, slot, g_localPlayer);
            const int32_t half = c->shieldBank[oi] / 2;
            c->shieldBank[si] += half, c->shieldBank[oi] -= half;
            c->shieldMode = 1;
        }
    }
    return 0;
}

static int32_t component_takes(int32_t victim, CraftRecord *c, int32_t mesh, int32_t f, int32_t src_slot);

// ---- the obstacle course's rules ----

enum { COURSE_RING2 = 381, COURSE_RING3 = 389, COURSE_BEAM_MESH = 12, COURSE_RING_REARM_TICKS = 1416 };

static int launcher_ring(const ObjectSlot *o)
{
    return o && (o->objectType == COURSE_RING2 || o->objectType == COURSE_RING3);
}

// The player whose hit this is: a player-flown source, or a projectile a player fired; -1 none.
static int32_t hitting_player(int32_t source)
{
    const ObjectSlot *s = source >= 0 ? live(source) : nullptr;
    if (!s) return -1;
    if (s->ownerPlayer != -1) return s->ownerPlayer & 7;
    const MobileObject *m = s->mobileObject;
    const WarheadGuidance *g = m && m->motionClass == 1 ? m->warheadGuidance : nullptr;
    return g && g->byte0 < MISSION_MAX_PLAYERS ? g->byte0 : -1;
}

// A launcher ring whose beam mesh is already shot away still counts every further hit on it for
// the player, and its launcher re-arms later.
static void course_target_hit(const ObjectSlot *o, CraftRecord *c, int32_t mesh, int32_t source)
{
    if (!launcher_ring(o) || mesh <= 0 || mesh == 0xFFFF || mesh > CRAFT_COMPONENT_HP) return;
    const int32_t n = mesh - 1;
    if (c->componentHp[n] || ModelMesh_GetObjectTypeMeshType(o->objectType, n) != COURSE_BEAM_MESH) return;
    const int32_t p = hitting_player(source);
    if (p < 0) return;
    ++g_yardContext.players[p].ringHits;
    ++c->damageByPlayer[p];
    c->ai.eventTimer = COURSE_RING_REARM_TICKS;
}

// The hit came from a launcher ring: the ring itself or a projectile it fired.
static int ring_fired(int32_t source)
{
    const ObjectSlot *s = source >= 0 ? live(source) : nullptr;
    if (!s) return 0;
    if (launcher_ring(s)) return 1;
    const MobileObject *m = s->mobileObject;
    return m && m->motionClass == 1 && m->ownerSlot != 0xFFFF && launcher_ring(live(m->ownerSlot));
}

static int leads_the_course(int32_t player)
{
    for (int32_t q = 0; q < g_flightPlayerCount && q < MISSION_MAX_PLAYERS; ++q)
        if (q != player && g_yardContext.players[q].ringHits > g_yardContext.players[player].ringHits) return 0;
    return 1;
}

// In a race of several players the rings' fire slows the leader.
static void ring_slows_leader(const ObjectSlot *o, int32_t source)
{
    MobileObject *m = o->mobileObject;
    if (!g_obstacleCourseModeActive || g_flightPlayerCount < 2 || o->ownerPlayer == -1 || !m) return;
    if (m->speed > 50 && ring_fired(source) && leads_the_course(o->ownerPlayer & 7))
        m->speed = (uint16_t)(m->speed / 2);
}

static void hull(int32_t slot, ObjectSlot *o, CraftRecord *c, int32_t f, int32_t mesh, int32_t source,
                 int32_t collision, int indestructible, int *result)
{
    const int32_t pt = projectile_type(source);
    if (!Player_IsLocalCraft(slot) && pt >= 280) {
        int32_t sound = -1;
        if (pt == 280)
            sound = 54;
        else if (pt == 281 || pt == 288 || pt == 297)
            sound = 55;
        else if (pt == 284 || pt == 285 || pt == 290)
            sound = 56 + (int32_t)(GameRand2() & 1);
        if (sound >= 0) fsfx_PlaySound(sound, source, g_localPlayer), *result = 0;
    }
    MobileObject *m = o->mobileObject;
    if (o->genus != OBJECT_GENUS_STARFIGHTER && m && m->flightClass) {
        const int32_t now = (int32_t)g_gameTime;
        if ((int64_t)(c->hullStrength - c->hullDamage) < (int64_t)(now - c->lastHullHitTime) * f * 1180)
            c->abandonShipFlag = 1;
        c->lastHullHitTime = now;
    }
    ring_slows_leader(o, source);
    const int ion = pt == 284 || pt == 285 || pt == 290 || pt == 296;
    if (ion) {
        if (c->ionLevel <= 999 && !indestructible)
            c->ionLevel = (int16_t)(c->ionLevel + (pt == 284 ? 1 : pt == 285 ? 2 : pt == 290 ? 4 : 30));
        ion_rule(slot, o, c, f, source);
        if (Player_IsLocalCraft(slot)) fsfx_PlaySound(48 + (int32_t)(GameRand2() & 1), slot, g_localPlayer);
    } else {
        // A damageable component at the hit takes its share before the hull.
        if (!indestructible && mesh > 0 && mesh != 0xFFFF &&
            ModelMesh_IsObjectTypeMeshDamageable(o->objectType, mesh - 1))
            f = component_takes(slot, c, mesh, f, source);
        const int64_t before = c->hullDamage;
        c->hullDamage += f;
        if (officer_watches(o) && c->hullStrength > 0) {
            // The highest share of the hull strength the hit crossed: 95 %, 75 % or 25 %.
            static const int32_t k_share[3] = {62259, 49152, 16384}, k_line[3] = {84, 83, 82};
            for (int k = 0; k < 3; ++k) {
                const int64_t mark = (int64_t)c->hullStrength * k_share[k] / 65536;
                if (before < mark && c->hullDamage >= mark) {
                    officer(OFFICER_LINE, k_line[k], slot);
                    break;
                }
            }
        }
    }
    if (o->ownerPlayer != -1 && !collision && source >= 0 && !ion) {
        uint16_t *timer = &g_playerFlightTransientTimers[o->ownerPlayer & 7][2];
        *timer = (uint16_t)(*timer + 59);
        if ((GameRand() & 3) == 0) {
            const int32_t s = (int32_t)(GameRand() & 7) + (int32_t)(GameRand() % 2) + (int32_t)(GameRand() % 2);
            if (c->systemFlagsWorking & g_craftSystemBits[s]) knock_out(o, c, s, 1);
        }
    }
    if (!collision && c->hullDamage >= c->hullValueB && !indestructible)
        instrument_rule(o, c);
    else if (!collision && Player_IsLocalCraft(slot))
        fsfx_PlaySound(45 + (int32_t)(GameRand2() % 3), slot, g_localPlayer);
}

// The engine emitters of the hit mesh take the hit first (not on the hardest level while the
// shields are up), then a mesh that absorbs damage (explosion flag bit 0); what is left.
static int32_t damage_hit_component(int32_t victim, const ObjectSlot *o, CraftRecord *c, int32_t mesh, int32_t f,
                                    int32_t src_slot, int indestructible)
{
    if (indestructible || mesh == 0xFFFF || mesh <= 0 || f <= 0) return f;
    if (!(g_flightDifficulty == 2 && c->shieldBank[0] + c->shieldBank[1] > 0))
        f = Craft_DamageNearestEngineEmitterForMesh(victim, mesh, f);
    if (f > 0 && ModelMesh_HasExplosionType1(o->objectType, mesh - 1))
        f = component_takes(victim, c, mesh, f, src_slot);
    return f;
}

// The component mesh's hit, with the victim's record current as the component code needs; what
// is left for the hull.
static int32_t component_takes(int32_t victim, CraftRecord *c, int32_t mesh, int32_t f, int32_t src_slot)
{
    CraftRecord *saved = g_curCraft;
    g_curCraft = c;
    f = Craft_DamageComponent(victim, mesh, f, killer_of(src_slot));
    g_curCraft = saved;
    return f;
}

int32_t collide_damagecraft(int32_t victim, int32_t mesh, int32_t source, int32_t amount, int32_t direction)
{
    if (g_flightSimSideEffectsSuppressed) return 1;
    ObjectSlot *o = live(victim);
    CraftRecord *c = collide_CraftOf(victim);
    if (!o || !c) return 1;
    // The craft's damage randomness follows only its own history.
    const uint16_t saved_seed = g_randSeed;
    g_randSeed = c->ai.randomSeed;
    int result = 1;
    int32_t collision, side;
    int32_t f = source_amount(o, source, amount, &collision, &side);
    if (s_applyingProximityDamage) side = 0;
    const int32_t src_slot = source >= 0 && source != DAMAGE_SOURCE_NONE ? source : -1;
    if (o->ownerPlayer != -1) jolt(&g_players[o->ownerPlayer & 7], src_slot, collision, f);
    if (o->genus == OBJECT_GENUS_STARSHIP || o->genus == OBJECT_GENUS_STATION)
        f /= 16;
    else if (o->genus == OBJECT_GENUS_LARGE_CRAFT || o->genus == OBJECT_GENUS_CONTAINER)
        f /= 4;
    attribute(c, o, src_slot, source, f);
    if (collision && Player_IsLocalCraft(victim) && !g_obstacleCourseModeActive)
        ForceFeedback_PlayCriticalDamageEffect(nullptr);
    const ObjectSlot *shot = src_slot >= 0 ? live(src_slot) : nullptr;
    if (shot && shot->mobileObject && shot->mobileObject->motionClass == 1 && local_team() >= 0 &&
        shot->mobileObject->ownerSlot == (uint16_t)g_players[g_localPlayer & 7].craftSlot &&
        !(o->objectType >= 406 && o->objectType <= 417) && !Object_IsHostileToTeam(victim, local_team())) {
        // The officer warns at the second and the twelfth hit on a friend.
        const int32_t n = ++g_fsfxLocalPlayerTargetedProjectileFriendlyHitCount;
        if (n == 2 || n == 12) officer(OFFICER_LINE, n == 2 ? 124 : 125, victim);
    }
    const int indestructible = indestructible_group(victim) || (src_slot >= 0 && indestructible_group(src_slot) &&
                                                                src_slot < g_activeRegionCraftObjectSlotEnd);
    if (!indestructible) course_target_hit(o, c, mesh, src_slot);
    f = damage_hit_component(victim, o, c, mesh, f, src_slot, indestructible);
    const int spared = o->genus == OBJECT_GENUS_OBSTACLE && !(o->objectType >= 394 && o->objectType <= 405);
    const int32_t hull_before = c->hullDamage;
    s_instrumentCalloutMade = 0;
    if (!spared && f > 0 && !shields(victim, o, c, f, side, src_slot, &result, direction, collision))
        hull(victim, o, c, f, mesh, src_slot, collision, indestructible, &result);

    if (c->hullDamage >= c->hullStrength && c->hullStrength > 0) {
        // A craft that cannot be destroyed in its state (coming out of hyperspace, say) keeps its
        // last hull point like an indestructible one: with its hull gone the computer pilots
        // would no longer aim at it, and nothing would ever hit it again to finish it.
        const int undying = c->state != 0 && c->state != 5 && c->state != 3 && c->state != 4;
        if (indestructible || undying) {
            c->hullDamage = c->hullStrength - 1;
        } else if (c->state == 0 || c->state == 5) {
            destroy(victim, o, o->mobileObject, c, src_slot);
            if (c->state == 4) result = 0;
        }
    }
    // A craft that survives the hit calls it; a lost one is called by the others.
    if (!spared && f > 0 && !Player_IsLocalCraft(victim) && c->hullDamage < c->hullStrength) {
        if (o->genus == OBJECT_GENUS_STARFIGHTER && hull_before == 0 && c->hullDamage > 0)
            callout(victim, 7, 0, 0xFFFF);
        else if (!s_instrumentCalloutMade)
            callout(victim, 3, -1, 0xFFFF);
    }
    c->ai.randomSeed = g_randSeed;
    g_randSeed = saved_seed;
    return result;
}

// ---- projectile hits ----

static int32_t team_of(int32_t slot)
{
    const int32_t t = slot >= 0 ? Object_GetTeam(slot) : -1;
    return t < 0 ? 1 : t;
}

// The staged shot, each component truncated to 16 bits.
static void staged_sweep(int16_t sweep[3])
{
    sweep[0] = (int16_t)(g_collisionProbeWorldX - g_collisionSegmentStartWorldX);
    sweep[1] = (int16_t)(g_collisionProbeWorldY - g_collisionSegmentStartWorldY);
    sweep[2] = (int16_t)(g_collisionProbeWorldZ - g_collisionSegmentStartWorldZ);
}

// The sweep along one of the victim's rows, in Q15 units.
static int32_t along_row(const ObjectSlot *v, int32_t row, const int16_t sweep[3])
{
    const int16_t *r = v->mobileObject->axes[row];
    return r[0] * sweep[0] + r[1] * sweep[1] + r[2] * sweep[2];
}

static int32_t shield_side(const ObjectSlot *v, int32_t *dot_out)
{
    int16_t sweep[3];
    staged_sweep(sweep);
    FVIEW_RefreshObjectFrame((int32_t)(v - g_objectTable));
    const int32_t dot = along_row(v, OBJECT_AXIS_FORWARD, sweep);
    *dot_out = dot;
    return v->ownerPlayer != -1 && dot >= 0 ? 1 : 0;
}

int32_t collide_ShotFeedbackDirection(int32_t victim)
{
    const ObjectSlot *v = live(victim);
    if (!v || !v->mobileObject) return 0;
    int16_t sweep[3];
    staged_sweep(sweep);
    FVIEW_RefreshObjectFrame(victim);
    const int rear = along_row(v, OBJECT_AXIS_FORWARD, sweep) >= 0;
    const int64_t across = along_row(v, OBJECT_AXIS_SIDE, sweep);
    const int64_t length2 = (int64_t)sweep[0] * sweep[0] + (int64_t)sweep[1] * sweep[1] + (int64_t)sweep[2] * sweep[2];
    // Across the craft when the side component's square passes half the squared length.
    if (across * across > (length2 << 30) / 2) {
        if (across < 0) return rear ? 120 : 60;
        return rear ? 240 : 300;
    }
    return rear ? 180 : 0;
}

// A pulse warhead empties every laser rack of the craft.
static void drain_laser_charge(CraftRecord *c)
{
    const int32_t n = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
    for (int32_t r = 0; r < n; ++r)
        if (c->weapon[r].kind >= 1 && c->weapon[r].kind <= 3) c->weapon[r].byte4 = 0;
}

static void free_projectile(int32_t slot) { Object_ClearSlotState(slot); }

// A hit's spark or explosion flies on with the victim, at its type's size (half while the
// victim's shields held).
static void follow_victim(ObjectSlot *e, const ObjectSlot *victim, int32_t shields, uint16_t roll)
{
    e->yaw = victim->yaw, e->pitch = victim->pitch;
    e->roll = roll;
    MobileObject *m = e->mobileObject;
    if (!m) return;
    const int32_t size = g_modelTypeTable[e->objectType].value;
    m->modelSize = shields > 0 ? size / 2 : size;
    m->speed = victim->mobileObject ? victim->mobileObject->speed : 0;
    m->orientDirty = m->moveDirDirty = 1;
}

// A bolt's hit leaves a spark (type 271, the pulse warhead's 278) in a local transient slot at
// the hit point; with the hardware hit effects only non-ion bolts on an unshielded craft show
// one, the others leave the slot free (the particles show them). The slot, or -1 when none was
// free.
static int32_t spawn_hit_spark(int32_t x, int32_t y, int32_t z, const ObjectSlot *victim, int32_t type, int32_t shields)
{
    const uint16_t e = Object_AllocLocalTransientSlot();
    if (e == OBJECT_SLOT_NONE || e >= g_objectTableSlotCount) return -1;
    const int ion = type == 284 || type == 285 || type == 290;
    if (g_useHardware3D && g_hitEffectsEnabled && (ion || type == 295 || shields > 0)) return e;
    const uint16_t spark = type == 295 ? 278 : 271;
    ObjectSlot *s = &g_objectTable[e];
    s->objectType = spark;
    s->genus = 13;
    s->region = (uint8_t)regionIdx;
    s->ownerPlayer = -1;
    s->worldX = x, s->worldY = y, s->worldZ = z;
    s->visualVariant = 1;
    if (MobileObject *m = s->mobileObject) {
        m->motionClass = 5;
        m->link = 0;
        m->lifetime = 0;
        m->ownerSlot = OBJECT_SLOT_NONE;
    }
    follow_victim(s, victim, shields, (uint16_t)GameRand2());
    return e;
}

// A shortened effect: half its life, emitting until its last records can still fade out.
static void halve_effect_life(ParticleEffect *e)
{
    if (!e) return;
    e->lifetime /= 2;
    const int32_t emit = e->lifetime - (e->tmpl ? e->tmpl->lifetime : 0);
    e->emitPeriod = emit > 1 ? emit : 1;
}

// The particles of a hit on an unshielded craft, at the hit point and normal the test left in
// the glow-mark scratch. The box test leaves no face, so its effect rises from a vertex of the
// nearest mesh.
static void hit_particles(int32_t victim, const ObjectSlot *v, int32_t type, int warhead)
{
    const float *at = &g_collisionHitPlane[0], *normal = &g_collisionHitPlane[3];
    if (g_collisionHitInWorld) {
        const int32_t mesh =
            ModelMesh_FindNearestByBounds(v->objectType, (int32_t)at[0], (int32_t)at[1], (int32_t)at[2]);
        OptFloat *p = nullptr;
        if (mesh < 0 || !ModelMesh_PickRandomVertex(v->objectType, mesh, &p) || !p) return;
        const float from[3] = {p[0], p[1], p[2]};
        Particle_AttachEffectToObject((GameRand2() & 3) ? 0 : 7, victim, from, normal);
        return;
    }
    const uint32_t u = GameRand2() & 0xFFFF;
    if (u < 4096) {
        Particle_AttachEffectToObject(8, victim, at, normal);
    } else if (u <= 45055) {
        if (warhead && type != 295) {
            Particle_AttachEffectToObject(11, victim, at, normal);
            Particle_AttachEffectToObject(11, victim, at, normal);
        } else if (ParticleEffect *e = Particle_AttachEffectToObject(0, victim, at, normal)) {
            e->pitchSpread = e->yawSpread = 1.5707964f;
        }
    } else if (v->objectType != 382) {
        Particle_AttachEffectToObject(5, victim, at, normal);
    } else if (GameRand2() & 1) {
        // The obstacle course's targets show only every other such hit.
        if (GameRand2() & 1) {
            halve_effect_life(Particle_AttachEffectToObject(5, victim, at, normal));
        } else if (ParticleEffect *e = Particle_AttachEffectToObject(1, victim, at, normal)) {
            e->lifetime = 314, e->emitPeriod = 118;
        }
    }
}

// The officer's line when a team first hits one of the player's starships: by the warhead, else
// by the shooter's kind.
static int32_t first_hit_line(int32_t type, int32_t shooter)
{
    switch (type) {
        case 286:
        case 291:
            return 111;
        case 287:
        case 292:
            return 110;
        case 293:
            return 113;
        case 294:
            return 112;
        default:
            break;
    }
    const ObjectSlot *so = live(shooter);
    const int32_t genus = so ? so->genus : -1;
    return genus == OBJECT_GENUS_STARFIGHTER ? 87 : genus == OBJECT_GENUS_STARSHIP ? 88 : 86;
}

void collide_laserhitcraft(int32_t projectile, int32_t victim, int32_t mesh)
{
    ObjectSlot *p = live(projectile), *v = live(victim);
    CraftRecord *c = collide_CraftOf(victim);
    if (!p || !v || !p->mobileObject) return;
    if (v->objectType == 323 || v->objectType == 324 || v->objectType == 326) {
        // The station's reactor judges its own hits, by the 0-based mesh.
        Tarnhold_HandleReactorHit(projectile, victim, mesh - 1);
        return;
    }
    MobileObject *pm = p->mobileObject;
    const int32_t shooter = pm->ownerSlot != 0xFFFF ? pm->ownerSlot : projectile;
    if (shooter == victim && !(g_obstacleCourseModeActive && v->objectType == 382)) return;
    const int32_t team = team_of(shooter == projectile ? -1 : shooter);
    const int32_t type = p->objectType;
    const int warhead = Projectile_WarheadClass(type) != 0;
    if (c) {
        if (team < CRAFT_TEAMS && !c->teamMark[team]) {
            c->teamMark[team] = 1;
            pai_CountFlightGroupStat(victim, FG_STAT_ATTACKED, 1);
            if (officer_watches(v) && Object_GetTeam(victim) == local_team())
                officer(OFFICER_LINE, first_hit_line(type, shooter), victim);
        }
        const ObjectSlot *so = live(shooter);
        if (so && shooter != projectile && so->ownerPlayer != -1 && team < CRAFT_TEAMS && !(c->teamMark[team] & 0x80) &&
            v->flightGroup < Mission_FlightGroupCount()) {
            // A player's team scores the attacked goal once.
            c->teamMark[team] |= 0x80;
            const int special = c->craftNumber == g_missionFlightGroups[v->flightGroup].specialCraft;
            Mission_ApplyFlightGroupGoalScore(3, v->flightGroup, so->ownerPlayer, 0, special, team);
        }
        if (c->lastAttacker == -1 && so && shooter != projectile) {
            const int big = so->genus == OBJECT_GENUS_LARGE_CRAFT || so->genus == OBJECT_GENUS_STARSHIP ||
                            so->genus == OBJECT_GENUS_STATION || so->genus == OBJECT_GENUS_CONTAINER;
            if (!big) {
                int record = so->ownerPlayer == -1 || Object_IsHostileToTeam(shooter, Object_GetTeam(victim)) ||
                             v->genus == OBJECT_GENUS_STARFIGHTER;
                if (so->ownerPlayer != -1 && !Object_IsHostileToTeam(shooter, Object_GetTeam(victim)) &&
                    team < CRAFT_TEAMS) {
                    // A friendly player counts only after two warhead hits; bolts never count.
                    uint8_t mark = c->teamMark[team];
                    if (warhead)
                        mark =
                            (uint8_t)((mark & 0x8F) | ((((mark >> 4) & 7) + 1 > 7 ? 7 : ((mark >> 4) & 7) + 1) << 4));
                    c->teamMark[team] = mark;
                    record = ((mark >> 4) & 7) >= 2;
                }
                if (record)
                    c->lastAttacker = (int16_t)shooter, c->lastHitSecond = (uint16_t)Mission_GetElapsedClockSeconds();
            }
        } else if (c->lastAttacker != -1 && v->ownerPlayer != -1 && shooter != projectile) {
            c->lastAttacker = (int16_t)shooter, c->lastHitSecond = (uint16_t)Mission_GetElapsedClockSeconds();
        }
        ++c->hitCount;
        // The computer pilot's attack run counts the bolts it takes against its hit tolerance.
        if (!warhead && c->laserHitsTaken < 255) ++c->laserHitsTaken;
        c->lastHitBySlot = (uint16_t)shooter;
    }
    int32_t dot = 0;
    const int32_t side = v->mobileObject ? shield_side(v, &dot) : 0;
    if (warhead && c && c->state == 0 && g_craftImpactBounceEnabled) collide_applyCraftImpactBounce(victim, projectile);
    if (type == 295 && c) {
        if (v->ownerPlayer == -1) {
            const uint32_t add = Object_GenusIsSmallCraft(v->genus) ? 3540 : 7080;
            const uint32_t sum = c->pulseDisabledTicks + add;
            c->pulseDisabledTicks = (uint16_t)(sum > 65535 ? 65535 : sum);
        } else {
            drain_laser_charge(c);
            if (c->systemFlagsWorking & 0x010)
                knock_out(v, c, 2, 1);
            else
                msg_emitInFlightMessage(370, v->ownerPlayer);
        }
    }
    // A kind-1 countermeasure stops warheads from behind only.
    if (warhead && type != 295 && c && c->countermeasureType == 1 && c->countermeasureCooldown && dot >= 0) {
        msg_emitInFlightMessage(463, v->ownerPlayer);
        return;
    }
    const int32_t damage = (int32_t)pm->strength;
    // The pulse warhead does no hull damage and asks for no impact sound.
    const int32_t direction = Player_IsLocalCraft(victim) ? collide_ShotFeedbackDirection(victim) : 0;
    const ObjectSlot *so = live(shooter);
    const int carrier_hit =
        g_obstacleCourseModeActive && so && shooter != projectile && so->ownerPlayer != -1 && v->ownerPlayer != -1;
    int sound = 0;
    if (carrier_hit)
        Yard_HandleBotrixCarrierLaserHit(projectile, victim);
    else if (!(type == 295 && c))
        sound = collide_damagecraft(victim, mesh, projectile, side, direction);
    if (!live(projectile)) return;
    const int32_t shields = c ? c->shieldBank[0] + c->shieldBank[1] : 0;
    const int ion = type == 284 || type == 285 || type == 290;
    if (!shields && !ion && hit_effects_seen(victim)) hit_particles(victim, v, type, warhead);
    int32_t effect = -1;
    if (warhead && type != 295) {
        collide_ConvertObjectToExplosion(projectile, 266 + (int32_t)(GameRand() & 3), 1);
        follow_victim(p, v, shields, (uint16_t)GameRand());
        collide_ApplyDefaultProximityDamage(projectile, damage < 10000 ? damage : 10000, victim);
        effect = projectile;
    } else {
        const int32_t x = p->worldX, y = p->worldY, z = p->worldZ;
        free_projectile(projectile);
        effect = spawn_hit_spark(x, y, z, v, type, shields);
    }
    if (!sound) return;
    if (Player_IsLocalCraft(victim)) {
        fsfx_PlaySound(40 + (int32_t)(GameRand2() % 3), victim, g_localPlayer);
    } else if (effect >= 0) {
        const uint16_t shown = g_objectTable[effect].objectType;
        if (shown == 271 || shown == 272) {
            fsfx_PlaySound(34, effect, g_localPlayer);
        } else {
            ForceFeedback_PlayProximityEffectForObject(1, (uint16_t)effect);
            fsfx_PlaySound(fsfx_PickRandomSmallExplosionSfx(), effect, g_localPlayer);
        }
    }
}

// The look of a hit on a static: the projectile's own slot becomes the effect, or for a ramming
// craft a new effect slot at the static's place. Sparks sound 34; explosions a small explosion
// with a shake.
static int32_t static_hit_effect(int32_t projectile, int ram, const ObjectSlot *at, int32_t type)
{
    int32_t e = projectile;
    if (ram) {
        const uint16_t s = Object_AllocSlotForGenus(13);
        if (s == OBJECT_SLOT_NONE) return -1;
        ObjectSlot *x = &g_objectTable[s];
        x->objectType = (uint16_t)type, x->region = (uint8_t)regionIdx, x->ownerPlayer = -1;
        x->worldX = at->worldX, x->worldY = at->worldY, x->worldZ = at->worldZ;
        x->pitch = 0;
        e = s;
    }
    ObjectSlot *o = &g_objectTable[e];
    o->yaw = 0;
    if (o->mobileObject) o->mobileObject->speed = 0;
    collide_ConvertObjectToExplosion(e, type, 0);
    if (type == 271 || type == 272) {
        fsfx_PlaySound(34, e, g_localPlayer);
    } else {
        ForceFeedback_PlayProximityEffectForObject(1, (uint16_t)e);
        fsfx_PlaySound(fsfx_PickRandomSmallExplosionSfx(), e, g_localPlayer);
    }
    return e;
}

// A battle-station node (genus 15) judges the hit; warheads explode whatever it says. Small
// blasts there show at a quarter of their size, grown as the node's fall asked.
static void power_node_hit(int32_t projectile, const ObjectSlot *t, int32_t target, int warhead, int ram)
{
    const ObjectSlot at = *t;  // the node may be freed
    MobileObject *pm = g_objectTable[projectile].mobileObject;
    const int32_t size_before = pm ? pm->modelSize : 0;
    int32_t type = Tarnhold_HandlePowerNodeHit(projectile, target);
    const int32_t grown = pm && size_before > 0 && pm->modelSize > size_before ? pm->modelSize / size_before : 1;
    if (warhead && pm) {
        collide_ApplyDefaultProximityDamage(projectile, (int32_t)pm->strength, 0xFFFF);
        type = 266;
    } else if (!type) {
        return;
    }
    const int32_t e = static_hit_effect(projectile, ram, &at, type);
    MobileObject *em = e >= 0 ? g_objectTable[e].mobileObject : nullptr;
    if (!em) return;
    int32_t size = g_modelTypeTable[type].value;
    if (type >= 264 && type <= 269) size /= 4;
    em->modelSize = size * grown;
}

// A mine or other destructible static is gone: counted as destroyed for its flight group and
// credited to the rammer or the shooter; the type-221 static fires back first.
static void destroy_static(int32_t projectile, const ObjectSlot *p, int32_t target, ObjectSlot *t, int ram)
{
    const int32_t killer = ram ? projectile : (p->mobileObject ? p->mobileObject->ownerSlot : 0xFFFF);
    if (!ram && t->objectType == 221 && killer != 0xFFFF) laser_createprojectilefromstatic(target, killer);
    if (t->flightGroup < MISSION_MAX_FLIGHT_GROUPS) g_missionFgStats[t->flightGroup].outcomeCount[2]++;
    Mission_CreditDestructionDamageContributors(killer, target);
    t->objectType = 0;
}

void static_laserhitstatic(int32_t projectile, int32_t target)
{
    ObjectSlot *p = live(projectile), *t = live(target);
    if (!p || !t) return;
    const int32_t type = p->objectType;
    const int warhead = Projectile_WarheadClass(type) != 0;
    const int ram = p->mobileObject && p->mobileObject->motionClass == 0;
    if (t->genus == OBJECT_GENUS_POWER_NODE) {
        power_node_hit(projectile, t, target, warhead, ram);
        return;
    }
    if (warhead && p->mobileObject) {
        // A warhead is a projectile like any other to the static it hits, and then it explodes.
        const int32_t d = (int32_t)p->mobileObject->strength;
        if (t->genus != OBJECT_GENUS_FIELD) destroy_static(projectile, p, target, t, 0);
        collide_ApplyDefaultProximityDamage(projectile, d, 0xFFFF);
        static_hit_effect(projectile, 0, t, 266);
        return;
    }
    if (t->genus == OBJECT_GENUS_FIELD) {
        static_hit_effect(projectile, ram, t, !ram && (type == 284 || type == 285) ? 272 : 271);
        return;
    }
    if (!ram && (type == 284 || type == 285)) {
        // An ion bolt disarms the static rather than destroying it.
        t->strength = 0;
        if (t->flightGroup < MISSION_MAX_FLIGHT_GROUPS) g_missionFgStats[t->flightGroup].outcomeCount[14]++;
        static_hit_effect(projectile, 0, t, 272);
        return;
    }
    destroy_static(projectile, p, target, t, ram);
    // A rammed static blows up in an effect slot of its own; the craft flies on.
    static_hit_effect(projectile, ram, t, 266);
}

// ---- blasts ----

uint8_t g_missionTeamVolatility[MISSION_TEAMS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

void collide_ApplyProximityDamageFalloff(int32_t slot, int32_t damage, int32_t radius, int32_t skip)
{
    const ObjectSlot *e = live(slot);
    if (!e || radius <= 0) return;
    const int32_t team = Object_GetTeam(slot);
    switch (team >= 0 && team < MISSION_TEAMS ? g_missionTeamVolatility[team] : 1) {
        case 0:
            radius /= 3, damage /= 3;
            break;
        case 2:
            radius *= 2, damage *= 2;
            break;
        case 3:
            radius *= 3, damage *= 3;
            break;
        default:
            break;
    }
    if (radius <= 0) return;
    const int32_t ex = e->worldX, ey = e->worldY, ez = e->worldZ;
    for (int32_t i = g_activeRegionObjectSlotStart; i < g_activeRegionCraftObjectSlotEnd; ++i) {
        ObjectSlot *o = live(i);
        if (!o || i == skip || o->objectType == 326 || o->genus == OBJECT_GENUS_EXPLOSION) continue;
        MobileObject *m = o->mobileObject;
        const CraftRecord *c = m ? m->craft : nullptr;
        if ((o->objectType == 47 || o->objectType == 48) && m && m->link < 10) continue;
        if (o->objectType >= 406 && o->objectType <= 417) continue;
        if (c && (c->state == 3 || c->state == 4)) continue;
        int32_t pos[3] = {o->worldX, o->worldY, o->worldZ};
        if (m) memcpy(pos, m->prevWorldPos, sizeof pos);
        const int32_t dx = pos[0] - ex, dy = pos[1] - ey, dz = pos[2] - ez;
        int32_t dist = (int32_t)collide_roughdistance3du(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy, dz < 0 ? -dz : dz);
        if (o->genus == OBJECT_GENUS_STATION) {
            dist -= g_modelTypeTable[o->objectType].value / 2;
            if (dist < 0) dist = 0;
        }
        if (dist >= radius) continue;
        const float k = g_proximityDamageFullScale - (float)dist / (float)radius;
        const int32_t dealt = (int32_t)(k * k * (float)damage);
        if (dealt) {
            ++s_applyingProximityDamage;
            collide_damagecraft(i, 0xFFFF, slot, dealt, 0);
            --s_applyingProximityDamage;
        }
        if (o->genus == OBJECT_GENUS_CONTAINER && o->objectType != 84 && m && c && c->carrierSlot == 0xFFFF) {
            uint16_t v = 128;
            if ((int64_t)dealt * 32 <= 65535) v = (uint16_t)MATH2_fraction(128, (uint32_t)(dealt * 32));
            if (m->driftActive && m->driftSpeed > v) continue;
            const int64_t len = (int64_t)dx * dx + (int64_t)dy * dy + (int64_t)dz * dz;
            if (!len) continue;
            const double l = __builtin_sqrt((double)len);
            m->driftActive = 1, m->driftSpeed = v, m->driftRemainder = 0, m->driftDecay = 16;
            m->driftDir[0] = (int16_t)(dx * 32767.0 / l);
            m->driftDir[1] = (int16_t)(dy * 32767.0 / l);
            m->driftDir[2] = (int16_t)(dz * 32767.0 / l);
        }
    }
}

void collide_ApplyDefaultProximityDamage(int32_t slot, int32_t amount, int32_t skip)
{
    FlightTrace_Note("collide_ApplyDefaultProximityDamage");
    int32_t radius = 2 * amount / 3;
    if (radius < 1) radius = 1;
    if (radius > 32768) radius = 32768;
    collide_ApplyProximityDamageFalloff(slot, amount, radius, skip);
}
