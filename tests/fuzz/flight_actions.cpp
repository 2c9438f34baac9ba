// Any action codes (0-0xFFFF) for every player through the action dispatcher on a small world
// whose players, craft, weapons, offers, views and menus come from the bytes; an input that
// begins with 0xA5 also sends every code to one player. Then, in playback with the overlay open
// or closed, frames of any key, axes and modifiers go through the playback keys. Nothing may read
// or write outside the records, no overlay coordinate may leave the world and no key may hang.
#include <stdint.h>
#include <string.h>

#define FLIGHT_WORLD_NO_GTEST
#include "ai/pai_plan.h"
#include "flight/flight_actions.h"
#include "host/console.h"
#include "mission/mission.h"
#include "support/flight_world.h"
#include "support/fuzz_bytes.h"

using namespace flight_world;

namespace {

using Reader = FuzzBytes;

// CRAFT stays below 16 so that a craft slot of byte % 16 can also miss: 12 to 15 stand for no
// craft. SWEEP_MARK is only compared with the first byte, and build_world still uses that byte as
// world data.
enum { CRAFT = 12, SWEEP_MARK = 0xA5 };

// Bytes are taken strictly in the order written, so adding, dropping or moving a read changes what
// every later byte of a saved input means.
void build_world(Reader *r)
{
    open_world();
    g_activeRegionObjectSlotStart = 0;
    g_activeRegionCraftObjectSlotEnd = 32;
    g_projectileObjectSlotStart = 32, g_projectileObjectSlotEnd = 40;
    for (int32_t g = 0; g < 4; ++g) {
        FlightGroup *f = mission_group(g, 1, (uint8_t)(r->byte() % 12));
        f->radioChannel = r->byte();
        f->arrivalTriggers12[0].kind = r->byte(), f->arrivalTriggers12[0].parameter = r->byte();
        f->status = r->byte();
    }
    // These names must be in place before the craft get their plans: planId is byte % 4, so it can
    // pick either named entry, or entry 0 or 3.
    strcpy(g_planTable[1].name, "craftwaitforgopln");
    strcpy(g_planTable[2].name, "starshipwaitforgopln");
    for (int32_t s = 0; s < CRAFT; ++s) {
        // One byte settles three things. For 0xA5 the type is 1 + 5 = 6, the third argument is 10,
        // and the set top bit makes an owner byte follow.
        const uint8_t shape = r->byte();
        const uint16_t type = (uint16_t)(1 + shape % 16);
        CraftRecord *c = craft_with_def(s, type, (uint8_t)((shape >> 4) % 14));
        // The range is 0 to 4 while only groups 0 to 3 are set up, so a craft can also point just
        // past them.
        table[s].flightGroup = r->byte() % 5;
        table[s].worldX = r->word() * 4, table[s].worldY = r->word() * 4, table[s].worldZ = r->word();
        // An owner runs from -1 to 8. Without the top bit no byte is read, so the craft's later
        // fields start one byte earlier.
        table[s].ownerPlayer = shape & 0x80 ? (int32_t)(r->byte() % 10) - 1 : -1;
        MobileObject *m = table[s].mobileObject;
        m->team = r->byte(), m->link = r->byte(), m->speed = (uint16_t)r->word();
        c->state = (uint8_t)(r->byte() % 10);
        c->systemFlagsWorking = (uint16_t)r->word(), c->equipmentFlags = (uint16_t)r->word();
        c->maxSpeed = (uint16_t)r->word(), c->throttle = (uint16_t)r->word();
        c->laserRate = r->byte(), c->shieldRate = r->byte(), c->beamRate = r->byte(), c->shieldMode = r->byte();
        c->laserGroups = r->byte(), c->launcherGroups = r->byte(), c->weaponCount = r->byte();
        c->fireLink[0] = r->byte(), c->weaponSet[0] = r->byte();
        c->beamKind = r->byte(), c->beamActive = r->byte(), c->beamEnergy = (int16_t)r->word();
        c->countermeasureType = r->byte(), c->countermeasureCount = r->byte();
        c->shieldBank[0] = r->word(), c->shieldBank[1] = r->word();
        c->lastAttacker = (int16_t)r->word(), c->lastHitSecond = (uint16_t)r->word();
        c->ai.planId = r->byte() % 4;
        for (int32_t w = 0; w < CRAFT_WEAPONS; ++w) {
            c->weapon[w].kind = r->byte() % 6, c->weapon[w].byte4 = r->byte();
            c->weapon[w].ammunition = r->byte();
        }
        for (int32_t k = 0; k < CRAFT_COMPONENT_HP; ++k) c->componentHp[k] = r->byte();
        ModelDef *d = &g_modelDefs[s + 1];
        d->shield_strength = r->word();
        d->group_count[0] = r->byte(), d->group_first[0] = r->byte(), d->launcher_first[0] = r->byte();
        d->convergence = r->byte();
        // This table is indexed by type, not by slot, so craft of one type share an entry and the
        // highest slot's values win.
        g_modelTypeTable[type].value = r->word() & 0xFFFF;
        g_modelTypeTable[type].type_flags = (uint16_t)r->word();
    }
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p) {
        PlayerRecord *pl = &g_players[p];
        pl->craftSlot = r->byte() % 16;
        // Several players may land on the same slot, which is wanted; 12 to 15 have no craft
        // behind them.
        if (pl->craftSlot >= CRAFT) pl->craftSlot = PLAYER_NO_CRAFT;
        pl->team = (uint16_t)(r->byte() % 12);
        pl->participation = r->byte() % 3;
        pl->target = (int16_t)r->word();
        pl->lostTarget = (int16_t)r->word();
        for (int32_t m = 0; m < 4; ++m) pl->targetMemory[m] = (int16_t)r->word();
        pl->subTarget = (int16_t)r->word();
        pl->mapViewMode = r->byte();
        pl->sharesCraft = r->byte() & 1, pl->aiControl = r->byte() & 1, pl->seat = r->byte() % 3;
        pl->camera.camExternal = r->byte() & 1, pl->camera.camDetached = r->byte() & 1;
        pl->camera.camObject = r->word() & 0xFFFF, pl->camera.camLookAtObject = r->word() & 0xFFFF;
        pl->hud.hudOn = r->byte() & 1;
        pl->hud.leftMfdShown = r->byte() & 1, pl->hud.rightMfdShown = r->byte() & 1;
        pl->hud.activeMfdSide = r->byte() % 4;
        pl->hud.mfdPageBySide[1] = r->byte(), pl->hud.mfdPageBySide[2] = r->byte();
        for (int32_t m = 0; m < 11; ++m) pl->commandMenuState[m] = r->byte();
        for (int32_t m = 0; m < 9; ++m) pl->commandMenuRowItemCount[m] = r->byte();
        pl->pendingAction = r->byte() % 13;
        // A hangar offer would start the hangar scene, which this world does not load.
        pl->pendingActionArg = pl->pendingAction == PENDING_LEAVE ? -1 : (int16_t)r->word();
        pl->pendingActionFrom = (int16_t)r->word();
        pl->camera.hudViewState = r->byte(), pl->camera.lookFlags = r->byte();
        pl->weaponSelect = r->byte(), pl->warheadMode = r->byte() & 1;
        pl->chatMode = r->byte() % 4;
    }
    // Setting the low bit keeps the fill byte from being zero (0x40 becomes 0x41), so the whole
    // text holds no terminator.
    memset(g_playerTauntText, r->byte() | 1, sizeof g_playerTauntText);
    g_missionHeader.missionKind = r->byte() % 8;
    g_missionHeader.flightGroupCount = 4;
    // The two counts are drawn apart, 1 to 8 and 0 to 8, so they may disagree.
    g_flightPlayerCount = 1 + r->byte() % 8;
    g_activeFlightPlayerCount = r->byte() % 9;
    g_flightLocatePlayersEnabled = r->byte() & 1;
    g_flightSimSideEffectsSuppressed = r->byte() & 1;
    g_consoleEnabled = r->byte() & 1;
    g_filmFeatureEnabled = r->byte() & 1;
    g_filmPlaybackMode = r->byte() % 5;
    g_flightCraftJumpingEnabled = r->byte() & 1;
    g_missionElapsedClock.minutes = r->byte() % 60;
}

// The dispatcher is passed only the player; the code travels through g_currentActionKey, which
// must be set before the call.
void send(int32_t player, uint16_t code)
{
    g_currentActionKey = code;
    Flight_ProcessPlayerActions(player);
}

// Playback starts each coordinate at a 16-bit value times 256, at most 8388608 from zero. That is
// half this limit, so only the handling of the frames can carry the camera past it.
enum { WORLD_LIMIT = 16777216 };

void playback_frames(Reader *r)
{
    g_filmPlaybackMode = 2;
    g_filmOverlayActive = r->byte() & 1;
    PlayerCameraBlock *v = &g_filmOverlayViewState;
    // Half of the byte values give 0xFFFF outright, a value that a random word would seldom hit.
    v->camObject = r->byte() & 1 ? 0xFFFF : r->word();
    v->camLookAtObject = r->byte() & 1 ? 0xFFFF : r->word();
    v->camX = (int16_t)r->word() * 256, v->camY = (int16_t)r->word() * 256, v->camZ = (int16_t)r->word() * 256;
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t i = 0; i < 3; ++i) g_camMat[k][i] = (int16_t)r->word();
    const int32_t frames = r->byte() % 48;
    // A frame takes six bytes: two for the key, two axes, the modifiers and the ticks. The loop
    // stops early rather than run a frame on a partial record.
    for (int32_t f = 0; f < frames && r->size >= 6; ++f) {
        g_currentInputFrame.action_key = (uint16_t)r->word();
        g_currentInputFrame.axis_x = r->byte(), g_currentInputFrame.axis_y = r->byte();
        g_currentInputFrame.modifiers = r->byte();
        g_elapsedTicks = (uint16_t)(r->byte() * 4);
        // Set again for each frame, so that every one starts in playback whatever the frame before
        // it did to the mode.
        g_filmPlaybackMode = 2;
        Pause_ProcessInput();
        // Checked after every frame, so a trap points at the frame that moved the camera out. v is
        // the overlay's own state, not a copy.
        for (int32_t c : {v->camX, v->camY, v->camZ})
            if (c < -WORLD_LIMIT || c > WORLD_LIMIT) __builtin_trap();
    }
    g_filmOverlayActive = 0;
    g_pauseState = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r = {data, size};
    // The size is tested first because an empty input may come with a null pointer.
    const int sweep = size && data[0] == SWEEP_MARK;
    build_world(&r);
    playback_frames(&r);
    if (sweep) {
        const int32_t player = r.byte() % MISSION_MAX_PLAYERS;
        // The counter is wider than the code on purpose: a 16-bit one would wrap from 0xFFFF to 0
        // and never end the loop. The world is not rebuilt between codes, so each acts on what the
        // earlier ones left.
        for (uint32_t code = 0; code <= 0xFFFF; ++code) send(player, (uint16_t)code);
    }
    while (r.size >= 3) {
        const int32_t player = r.byte() % MISSION_MAX_PLAYERS;
        send(player, (uint16_t)r.word());
    }
    // The modulo above yields only valid players, so the two calls after this loop try the indices
    // just outside the range, -1 and MISSION_MAX_PLAYERS.
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p) send(p, 0x20);
    send(-1, 0x20);
    send(MISSION_MAX_PLAYERS, 0x20);
    // Inputs share one process, so tables and flags filled here must be put back, or the next
    // input would depend on this one. Note that g_filmFeatureEnabled goes back to 1, not 0.
    memset(g_planTable, 0, sizeof g_planTable);
    memset(g_modelDefs, 0, sizeof g_modelDefs);
    memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
    g_flightSimSideEffectsSuppressed = 0;
    g_consoleEnabled = 0;
    g_filmFeatureEnabled = 1;
    g_filmPlaybackMode = 0;
    g_filmRecording = 0;
    reset_globals();
    return 0;
}
