/*
 * These tests fill the game's global flight state by hand, run a capture and compare the exported
 * snapshot with the values that went in. A case usually places objects in slots, attaches mobile
 * and craft data, hangs trails, effects or knockout marks on the slot's state, and then calls
 * capture_tick, which returns the snapshot to read. Note functions called before the capture
 * supply facts that the snapshot carries beside the game's own records. Several cases overfill a
 * table to fix what is kept and how much the dropped counter grows. The game state is global, so
 * cases that loop reopen the world for each row where leftovers would matter.
 */
#include "host/capture/snapshot_flight.h"
#include "hangar/hangar.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "flight/flight_view.h"
#include "host/capture/snapshot_export.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

TEST_F(World, WithoutAnObjectTableEveryFlightCountStaysZeroAndTheCameraInvalid)
{
    place(1, 4, 2, 0, 0, 0);
    // The object is placed first, so the zero counts below come from the missing table and not
    // from an empty world.
    g_objectTable = nullptr;
    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(s->flight_object_count, 0u);
    EXPECT_EQ(s->trail_count, 0u);
    EXPECT_EQ(s->particle_effect_count, 0u);
    EXPECT_EQ(s->glow_mark_count, 0u);
    EXPECT_EQ(s->streak_count, 0u);
    EXPECT_EQ(s->camera.valid, 0);
    EXPECT_EQ(s->cockpit.valid, 0);
}

TEST_F(World, ObjectRecordsCarryTheSlotMobileAndCraftFields)
{
    ObjectSlot *o = place(5, 4, 2, 1000, 2000, 3000);
    o->flightGroup = 3;
    o->region = 0;
    o->yaw = 0x1000, o->pitch = 0x4000, o->roll = 0x2000, o->spin = 9;
    o->strength = 0x55;
    o->visualVariant = 0x07, o->visualVariant2 = 0x12;
    MobileObject *m = give_mobile(5);
    m->iff = 1;
    m->team = 2;
    m->motionClass = 3;
    m->moveDirDirty = 4;
    m->nodeSwitchIndex = 9;
    m->orientDirty = 1;
    m->ownerSlot = 7;
    m->originType = 8;
    m->speed = 150;
    m->lifetime = 77;
    m->prevWorldPos[0] = 1001;
    m->spinPivot[0] = 1, m->spinPivot[1] = 2, m->spinPivot[2] = 3;
    m->spinAngle = 0x100;
    m->spinAxis[2] = 1.0f;
    CraftRecord *c = give_craft(5);
    c->state = 6;
    c->ai.target = 9;
    c->systemFlags = 0x11;
    // Only whether any bit is set reaches the record: 0x4 here becomes craft_secondary_systems_set
    // == 1 below.
    c->systemFlagsWorking = 0x4;
    c->componentFlags = 0x22;
    c->componentState[3] = 5;
    c->componentHp[47] = 6;  // the component strengths follow the states' hundred bytes
    c->shieldRate = 1, c->laserRate = 2, c->beamRate = 3, c->shieldMode = 4;
    c->throttle = 80;
    c->maxSpeed = 70;
    c->engineOutput = 0xC000;  // three of four engines working
    c->beamEnergy = 0x3333;
    c->damageBillboard = 3;  // burning
    c->carriedObject = 9;
    // The second number is the engine index, and the slot's list starts at near and goes on to
    // far. Engine 2 becomes bit 2 of the 32-bit mask, while 40 has no bit there and must leave the
    // mask at exactly 1u << 2.
    EngineKnockoutMark far = {5, 40, nullptr, nullptr}, near = {5, 2, nullptr, &far};
    states[5].knockouts = &near;
    // Slot 9 is both the craft's target and its carried object. It has to be live so that the
    // capture can pair the slot number with a signature, 0x109.
    place(9, 60, 13, 0, 0, 0);
    place(6, 20, 4, 0, 0, 0);
    give_mobile(6);
    // Slot 6 has mobile data and a knockout mark but no craft, so its mask must stay zero even
    // though its list is not empty.
    EngineKnockoutMark lone = {6, 1, nullptr, nullptr};
    states[6].knockouts = &lone;
    place(50, 3, 8, 7, 8, 9);

    const QorSnapshot *s = capture_tick();
    // Records come out in slot order whatever the order of placing: slots 5, 6, 9 and 50 become
    // records 0 to 3.
    ASSERT_EQ(s->flight_object_count, 4u);
    const QorSnapshotFlightObject *r = &s->flight_objects[0];
    EXPECT_EQ(r->slot, 5);
    EXPECT_EQ(r->signature, 0x105);
    EXPECT_EQ(r->type, 4);
    EXPECT_EQ(r->genus, 2);
    EXPECT_EQ(r->flight_group, 3);
    EXPECT_EQ(r->render_region, 0);
    EXPECT_EQ(r->slot_class, 1);
    EXPECT_EQ(r->iff, 1);
    EXPECT_EQ(r->team, 2);
    EXPECT_EQ(r->motion_state_a, 3);
    EXPECT_EQ(r->motion_state_b, 4);
    EXPECT_EQ(r->mobile_flag, 9);
    EXPECT_EQ(r->has_mobile, 1);
    EXPECT_EQ(r->orientation_stale, 1);
    EXPECT_EQ(r->parent_slot, 7);
    EXPECT_EQ(r->mobile_word, 8);
    EXPECT_EQ(r->speed, 150);
    EXPECT_EQ(r->mobile_counter, 77u);
    EXPECT_EQ(r->slot_value, 0x55);
    EXPECT_EQ(r->slot_subtype, 0x07);
    EXPECT_EQ(r->yaw, 0x1000);
    EXPECT_EQ(r->pitch, 0x4000);
    EXPECT_EQ(r->roll, 0x2000);
    EXPECT_EQ(r->fourth_word, 9);
    EXPECT_EQ(r->position[1], 2000);
    // With mobile data the motion position comes from prevWorldPos, 1001, and not from the slot's
    // own x of 1000. Slot 50 below has no mobile data and falls back to its slot position.
    EXPECT_EQ(r->motion_position[0], 1001);
    // Nothing in this test writes the axes, so the frame checked here is the one give_mobile
    // leaves: three unit axes at the 16-bit full scale of 32767. They are exported even though
    // orientDirty marks them stale.
    EXPECT_EQ(r->axis_a[0], 32767);
    EXPECT_EQ(r->axis_b[1], 32767);
    EXPECT_EQ(r->axis_c[2], 32767);
    EXPECT_FLOAT_EQ(r->spin_pivot[2], 3.0f);
    EXPECT_EQ(r->spin_angle, 0x100);
    EXPECT_FLOAT_EQ(r->spin_axis[2], 1.0f);
    EXPECT_EQ(r->owning_player, -1);
    EXPECT_EQ(r->has_craft, 1);
    EXPECT_EQ(r->craft_state, 6);
    EXPECT_EQ(r->craft_target_slot, 9);
    EXPECT_EQ(r->craft_target_signature, 0x109);
    EXPECT_EQ(r->craft_systems, 0x11);
    EXPECT_EQ(r->craft_secondary_systems_set, 1);
    EXPECT_EQ(r->craft_status_word, 0x22);
    EXPECT_EQ(r->mesh_states[0][3], 5);
    // The states and the strengths are read as one run of bytes in rows of fifty. Strength 47 is
    // byte 100 + 47 = 147, which is row 2, column 47.
    EXPECT_EQ(r->mesh_states[2][47], 6);
    EXPECT_EQ(r->craft_flags_a, 1);
    EXPECT_EQ(r->craft_flags_d, 4);
    EXPECT_EQ(r->throttle, 80);
    EXPECT_EQ(r->flame_frame, 3);
    EXPECT_EQ(r->engine_output, 0xC000) << "the share of working engines, not the top speed";
    EXPECT_EQ(r->craft_word, 0x3333);
    EXPECT_EQ(r->knocked_out_engines, 1u << 2);
    EXPECT_EQ(r->link_slot, 9);
    EXPECT_EQ(r->link_signature, 0x109);

    const QorSnapshotFlightObject *no_craft = &s->flight_objects[1];
    EXPECT_EQ(no_craft->slot, 6);
    EXPECT_EQ(no_craft->has_mobile, 1);
    EXPECT_EQ(no_craft->has_craft, 0);
    // Without a craft the target slot is 0, which is also a usable slot number, so a reader must
    // look at has_craft first. The link slot marks its absence with 0xFFFF instead.
    EXPECT_EQ(no_craft->craft_target_slot, 0);
    EXPECT_EQ(no_craft->knocked_out_engines, 0u);
    EXPECT_EQ(no_craft->link_slot, 0xFFFF);
    EXPECT_EQ(s->flight_objects[3].link_slot, 0xFFFF) << "no mobile data";

    const QorSnapshotFlightObject *fixed = &s->flight_objects[3];
    EXPECT_EQ(fixed->slot, 50);
    EXPECT_EQ(fixed->slot_class, 3);
    EXPECT_EQ(fixed->has_mobile, 0);
    EXPECT_EQ(fixed->motion_position[2], 9);
    EXPECT_EQ(s->dropped, 0u);

    // A carried slot that holds no live object names nothing.
    c->carriedObject = 30;
    // The craft still names slot 30, but nothing was placed there, so the link falls back to the
    // same 0xFFFF as a craft that carries nothing.
    EXPECT_EQ(capture_tick()->flight_objects[0].link_slot, 0xFFFF);
}

// The stored axes are a frame to draw by only when the game built them: a wave's follower keeps
// all-zero axes until it turns, and its record sends the scene to the angles instead.
TEST_F(World, AxesTheGameNeverBuiltAreMarkedStale)
{
    // Two independent causes make a frame stale: the dirty flag, and axes that are all zero. The
    // last row has a clean flag, so only the zero test can catch it.
    struct Case {
        const char *what;
        uint8_t dirty;
        int16_t side_x;
        uint8_t stale;
    } cases[] = {
        {"built and fresh", 0, 32767, 0},
        {"built, then turned", 1, 32767, 1},
        {"never built", 0, 0, 1},
    };
    for (const Case &c : cases) {
        open_world();
        place(5, 4, 9, 0, 0, 0);
        MobileObject *m = give_mobile(5);
        // Clearing the helper's axes leaves the side axis's x as the only component that can
        // differ from zero. One nonzero component is therefore enough for the frame to count as
        // built.
        memset(m->axes, 0, sizeof m->axes);
        m->axes[OBJECT_AXIS_SIDE][0] = c.side_x;
        m->orientDirty = c.dirty;
        const QorSnapshot *s = capture_tick();
        ASSERT_EQ(s->flight_object_count, 1u) << c.what;
        EXPECT_EQ(s->flight_objects[0].orientation_stale, c.stale) << c.what;
    }
}

// The player's craft carries its nose direction for the reticle while its axes are a frame to
// go by; other craft, and stale axes, carry none.
TEST_F(World, ThePlayersCraftCarriesItsNoseAsCockpitOffsets)
{
    // Valid needs both conditions at once: the slot is the craft of player 0, and its axes are
    // fresh. Each of the last two rows breaks just one of them.
    struct Case {
        const char *what;
        int32_t player_craft;
        uint8_t dirty;
        uint8_t valid;
    } cases[] = {
        {"the player's craft", 5, 0, 1},
        {"the player's craft, turned since", 5, 1, 0},
        {"another craft", 6, 0, 0},
    };
    for (const Case &c : cases) {
        open_world();
        g_players[0].craftSlot = c.player_craft;
        place(5, 4, 2, 0, 0, 0);
        MobileObject *m = give_mobile(5);
        give_craft(5);
        // Three different values, one of them negative, show a swapped component or a lost sign.
        const int16_t nose[3] = {9000, -4000, 31000};
        memcpy(m->axes[OBJECT_AXIS_FORWARD], nose, sizeof nose);
        m->orientDirty = c.dirty;
        const QorSnapshot *s = capture_tick();
        ASSERT_EQ(s->flight_object_count, 1u) << c.what;
        const QorSnapshotFlightObject *r = &s->flight_objects[0];
        EXPECT_EQ(r->cockpit_offset_valid, c.valid) << c.what;
        // When the offset is not valid its components must be zero too, not the nose left in place
        // behind a cleared flag.
        for (int i = 0; i < 3; i++) EXPECT_EQ(r->cockpit_offset[i], c.valid ? nose[i] : 0) << c.what << " " << i;
    }
}

// The cockpit model shows while the cockpit look is on, for the seat whose model is loaded.
TEST_F(World, TheCockpitLookShowsTheSeatsCockpitModel)
{
    // The rows pin two separate rules: look needs on and pilot, toggle needs on and gunner. With
    // only gunner allowed, look is 0 and toggle is 1.
    struct Case {
        uint8_t on, pilot, gunner, look, toggle;
    } cases[] = {
        {0, 1, 1, 0, 0},
        {1, 1, 0, 1, 0},
        {1, 0, 1, 0, 1},
        {1, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        open_world();
        PlayerRecord *p = &g_players[0];
        p->craftSlot = 5;
        // It is nonzero in every row, also in those that expect zeros, so a capture that read this
        // byte would fail the first row.
        p->padlockView = 3;  // the target arrow's byte, not the look
        p->lookEnabled = c.on, p->lookPilotAllowed = c.pilot, p->lookGunnerAllowed = c.gunner;
        place(5, 4, 2, 0, 0, 0);
        give_craft(5);
        const QorSnapshot *s = capture_tick();
        EXPECT_EQ(s->cockpit.look, c.look) << (int)c.on << (int)c.pilot << (int)c.gunner;
        EXPECT_EQ(s->cockpit.toggle, c.toggle) << (int)c.on << (int)c.pilot << (int)c.gunner;
    }
}

TEST_F(World, SlotRegionAndClassFollowTheSlotRanges)
{
    // The region is slot / per_region, and the remainder picks the class: below main it is 1,
    // otherwise 3. With 16 slots per region and 12 main ones, slot 17 is region 1, remainder 1,
    // class 1, and slot 29 is region 1, remainder 13, class 3. A slot from transient_start up to
    // but not including transient_end takes the player's region and class 2. What fits nowhere
    // gives 255 and 0: a slot at or past end, a region not below the count, more main slots than a
    // region holds, or zero slots per region, which must not reach the division.
    struct Case {
        int32_t regions, per_region, main, end, transient_start, transient_end, player_region, slot;
        uint8_t region, slot_class;
    } cases[] = {
        {3, 16, 12, 48, 0, 0, 0, 17, 1, 1},     {3, 16, 12, 48, 0, 0, 0, 29, 1, 3},
        {3, 16, 12, 48, 0, 0, 0, 47, 2, 3},     {3, 16, 12, 48, 0, 0, 0, 48, 255, 0},
        {2, 16, 12, 48, 0, 0, 0, 40, 255, 0},   {3, 16, 17, 48, 0, 0, 0, 1, 255, 0},
        {3, 0, 0, 48, 0, 0, 0, 1, 255, 0},      {3, 16, 12, 48, 60, 64, 1, 61, 1, 2},
        {3, 16, 12, 48, 60, 64, 3, 61, 255, 0}, {0, 16, 12, 48, 0, 0, 0, 3, 255, 0},
    };
    for (const Case &c : cases) {
        g_missionRegionCount = c.regions;
        g_objectSlotsPerRegion = c.per_region;
        g_mainObjectSlotsPerRegion = c.main;
        g_regionObjectSlotEnd = c.end;
        g_localTransientSlotStart = c.transient_start;
        g_localTransientSlotEnd = c.transient_end;
        g_players[0].region = (uint8_t)c.player_region;
        // No row expects region 0 or class 9, so an output that the function leaves unwritten
        // fails the comparison.
        uint8_t region = 0, slot_class = 9;
        QorSnapshotFlight_SlotRegion(c.slot, &region, &slot_class);
        EXPECT_EQ(region, c.region) << "slot " << c.slot;
        EXPECT_EQ(slot_class, c.slot_class) << "slot " << c.slot;
    }
}

TEST_F(World, TheObjectBeyondTheCapacityIsDropped)
{
    open_world(SLOTS);
    // One object more than the snapshot holds is placed, so the last slot is the one to fall out.
    // The kept records are the lowest slots, in order.
    for (int32_t i = 0; i < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS + 1; i++) place(i, 2, 8, i, 0, 0);
    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(s->flight_object_count, (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS);
    EXPECT_EQ(s->dropped, 1u);
    EXPECT_EQ(s->flight_objects[QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS - 1].slot, QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS - 1);
}

TEST_F(World, ALongTrailKeepsItsFirst256Points)
{
    // The first list is longer than one trail may export and the second is short, which shows that
    // the second is stored right behind the cut one and is not cut itself.
    std::vector<ObjectTrailPoint> long_points(300), short_points(10);
    for (int i = 0; i < 300; i++) {
        ObjectTrailPoint *p = &long_points[i];
        p->exactPos[0] = i, p->exactPos[1] = 2 * i, p->exactPos[2] = 3 * i;
        p->birthTime = 100 + i, p->ageFraction = 0.5f * (float)i, p->fade = 0.25f;
        p->next = i + 1 < 300 ? &long_points[i + 1] : nullptr;
    }
    // The loop stops one short of the end, so the last point keeps the null next pointer that the
    // vector gave it and ends the list.
    for (int i = 0; i + 1 < 10; i++) short_points[i].next = &short_points[i + 1];
    ObjectTrailEmitter engine = {};
    engine.kind = 2;
    engine.texture = 14;
    engine.colour = 0xFF8040C0u;
    engine.width = 3.5f;
    engine.taper = 0.125f;
    engine.fadeStart = 0.5f;
    engine.fadeRate = 0.75f;
    engine.spawnOffset = -300;
    engine.points = long_points.data();
    engine.pointCount = 300;
    // The copy shares the look of the first emitter, but its points, count and next pointer are
    // set afresh, so the two owners do not walk the same list.
    ObjectTrailEmitter second = engine;
    second.points = short_points.data();
    second.pointCount = 10;
    second.next = nullptr;
    place(3, 4, 2, 0, 0, 0);
    states[3].trails = &engine;
    place(4, 4, 2, 0, 0, 0);
    states[4].trails = &second;

    const QorSnapshot *s = capture_tick();
    ASSERT_EQ(s->trail_count, 2u);
    const QorSnapshotTrail *t = &s->trails[0];
    EXPECT_EQ(t->owner_slot, 3);
    EXPECT_EQ(t->owner_signature, 0x103);
    EXPECT_EQ(t->kind, 2);
    EXPECT_EQ(t->texture, 14);
    EXPECT_EQ(t->texture_frame, 1);
    EXPECT_EQ(t->colour, 0xFF8040C0u);
    EXPECT_FLOAT_EQ(t->width, 3.5f);
    // The spawn offset of -300 travels in an unsigned field with its bits unchanged, so a reader
    // has to cast it back to get the sign.
    EXPECT_EQ(t->emitter_value, (uint32_t)-300);
    EXPECT_FLOAT_EQ(t->bias, 0.125f);
    // This field carries fadeRate, 0.75, and not fadeStart, 0.5; the two were given different
    // values to tell them apart.
    EXPECT_FLOAT_EQ(t->fade_end, 0.75f);
    EXPECT_EQ(t->first_point, 0u);
    EXPECT_EQ(t->point_count, 256);
    // Point 255 is the last one kept: y is 2 * 255 = 510 and the birth time is 100 + 255 = 355.
    EXPECT_EQ(s->trail_points[255].position[1], 510);
    EXPECT_EQ(s->trail_points[255].spawn_time, 355);
    EXPECT_EQ(s->trails[1].first_point, 256u);
    EXPECT_EQ(s->trails[1].point_count, 10);
    EXPECT_EQ(s->trail_point_count, 266u);
    // A cut trail costs one drop however many points it loses; here 44 points are left out and the
    // counter rises by one.
    EXPECT_EQ(s->dropped, 1u);
}

// Effects of the tests: pool members with the snapshot id index + 1.
ParticleEffect *pool_effect(int index, const ParticleEffectTemplate *tmpl, int type)
{
    // The effect and its g_particleEffectModern entry are a pair tied by the index, so both are
    // reset together. The template pointer is stored as it is, so the template has to live at
    // least as long as the effect is in use.
    ParticleEffect *e = &g_particleEffectPool[index];
    memset(e, 0, sizeof *e);
    e->tmpl = tmpl;
    e->type = type;
    e->animCycles = 1.0f;
    g_particleEffectModern[index] = {};
    g_particleEffectModern[index].snapshotId = index + 1;
    return e;
}

ParticleRecord *pool_record(int index, float x, float y, float z)
{
    // This clears the record and its g_particleRecordModern100 entry, so velocity, age and links
    // start at zero. A size of 1 makes the exported size equal the template's scale unless a test
    // changes it.
    ParticleRecord *r = &g_particleRecordPool100[index];
    memset(r, 0, sizeof *r);
    r->pos[0] = x, r->pos[1] = y, r->pos[2] = z;
    r->size = 1.0f;
    g_particleRecordModern100[index] = {};
    g_particleRecordModern100[index].snapshotId = index + 1;
    return r;
}

ParticleEffectTemplate test_template(uint16_t size_scale, float inv_lifetime, uint16_t texture, int32_t flags)
{
    // The fields not given here are zero.
    ParticleEffectTemplate t = {};
    t.sizeScale = size_scale;
    t.invLifetime = inv_lifetime;
    t.textureId = texture;
    t.renderFlags = flags;
    return t;
}

void set_precise(ParticleModernState *m, int32_t whole_x, float frac_x)
{
    *m = {m->snapshotId, whole_x, 0, 0, frac_x, 0, 0, 1, 0};
}

// The particle pools are globals, so the fixture wipes them after each test. Otherwise records,
// ids and links to templates would carry over into the next test that walks a pool.
class Particles : public World {
   protected:
    void TearDown() override
    {
        memset(g_particleEffectPool, 0, sizeof g_particleEffectPool);
        memset(g_particleRecordPool100, 0, sizeof g_particleRecordPool100);
        memset(g_particleEffectModern, 0, sizeof g_particleEffectModern);
        memset(g_particleRecordModern100, 0, sizeof g_particleRecordModern100);
        World::TearDown();
    }
};

TEST_F(Particles, AnAttachedEffectIsCarriedIntoTheWorldByItsOwnersTransform)
{
    ObjectSlot *owner = place(10, 4, 2, 5000, 6000, 7000);
    MobileObject *m = give_mobile(10);
    memset(m->axes, 0, sizeof m->axes);
    // The three axes form a turned frame, not the identity, so a capture that skipped the
    // transform or mixed up the axes would give other numbers. Particle x follows the side axis, y
    // runs against the forward axis and z follows the up axis.
    m->axes[OBJECT_AXIS_SIDE][1] = 32767;  // local x points along world y
    m->axes[OBJECT_AXIS_UP][2] = 32767;
    m->axes[OBJECT_AXIS_FORWARD][0] = 32767;
    (void)owner;
    // The template is static because the effect keeps a pointer to it in a global pool, where it
    // stays until TearDown clears the pool.
    static const ParticleEffectTemplate tmpl = test_template(8, 2.0f, 77, 0x10);
    ParticleEffect *e = pool_effect(2, &tmpl, 3);
    e->offset[0] = 10.0f;
    e->frameCount = 4;
    e->animCycles = 1.5f;
    ParticleRecord *a = pool_record(7, 1, 2, 3);
    a->vel[0] = 10.0f;
    a->size = 0.5f;
    a->age = 3;
    a->colour = 0x80FF0000u;
    ParticleRecord *b = pool_record(8, 0, 0, 0);
    // A negative age checks that the frame wraps upwards and does not come out below the first
    // frame.
    b->age = -3;
    a->next = b;
    e->liveRecords = a;
    e->liveCount = 2;
    states[10].effects = e;

    const QorSnapshot *s = capture_tick();
    ASSERT_EQ(s->particle_effect_count, 1u);
    const QorSnapshotParticleEffect *r = &s->particle_effects[0];
    EXPECT_EQ(r->id, 3u);
    EXPECT_EQ(r->owner_slot, 10);
    EXPECT_EQ(r->owner_signature, 0x10A);
    EXPECT_EQ(r->source, 1);
    EXPECT_EQ(r->render_region, 0);
    EXPECT_EQ(r->type, 3);
    EXPECT_EQ(r->mode, 0);
    EXPECT_EQ(r->top_level_a, 1);
    EXPECT_EQ(r->top_level_b, 1);
    EXPECT_EQ(r->light, 1);
    EXPECT_EQ(r->texture, 77);
    EXPECT_EQ(r->flags, 0x10u);
    // The owner's position stays in the integer part and the turned offset goes into the fraction,
    // so large world coordinates cost the small offsets no precision. The offset of 10 along local
    // x becomes 10 along world y.
    EXPECT_EQ(r->emitter_int[0], 5000);
    EXPECT_EQ(r->emitter_int[2], 7000);
    EXPECT_NEAR(r->emitter_frac[0], 0.0f, 1e-4);
    EXPECT_NEAR(r->emitter_frac[1], 10.0f, 1e-4);
    ASSERT_EQ(r->particle_count, 2);
    const QorSnapshotParticle *p = &s->particles[0];
    EXPECT_EQ(p->id, 8u);
    EXPECT_EQ(p->position_int[1], 6000);
    // (1, 2, 3) in the owner's frame is (-2, 1, 3) in the world's, beside the offset (0, 10, 0).
    EXPECT_NEAR(p->position_frac[0], -2.0f, 1e-4);
    // Particle and emitter offset add up on y: 1 + 10 = 11. The tail below is 11 - 10 / 10 = 10.
    EXPECT_NEAR(p->position_frac[1], 11.0f, 1e-4);
    EXPECT_NEAR(p->position_frac[2], 3.0f, 1e-4);
    EXPECT_NEAR(p->tail_frac[1], 10.0f, 1e-4);  // a tenth of the velocity behind
    EXPECT_EQ(p->tail_int[0], 5000);
    // The record's size times the template's scale: 0.5 * 8 = 4.
    EXPECT_FLOAT_EQ(p->size, 4.0f);
    EXPECT_EQ(p->colour, 0x80FF0000u);
    // Exported frames count from 1: 9 modulo 4 is 1, which is stored as 2. The second particle's 3
    // is stored as 4 in the same way.
    EXPECT_EQ(p->frame, 2);               // 3 x 2 x 1.5 = 9 frames on, of 4
    EXPECT_EQ(s->particles[1].frame, 4);  // -9 wraps to 3
}

TEST_F(Particles, AnOwnerSpinTurnsTheOffsetAboutItsPivotAndTheParticles)
{
    place(10, 4, 2, 0, 0, 0);
    MobileObject *m = give_mobile(10);
    memset(m->axes, 0, sizeof m->axes);
    m->axes[OBJECT_AXIS_SIDE][0] = 32767;
    // Particle y runs against the forward axis, so a forward axis of -y makes the owner's frame
    // the identity, and only the spin can move the results.
    m->axes[OBJECT_AXIS_FORWARD][1] = -32767;
    m->axes[OBJECT_AXIS_UP][2] = 32767;
    // Angles take 0x10000 to a full turn, so this is half a turn about z. The offset at x = 20
    // turns about the pivot at x = 10 and lands at 10 - (20 - 10) = 0. The particle at x = 1 turns
    // about the emitter and lands at -1.
    m->spinAngle = 0x8000;
    m->spinAxis[2] = 1.0f;
    m->spinPivot[0] = 10;
    static const ParticleEffectTemplate tmpl = test_template(1, 0.0f, 1, 0);
    ParticleEffect *e = pool_effect(0, &tmpl, 2);
    e->offset[0] = 20.0f;
    e->liveRecords = pool_record(0, 1, 0, 0);
    e->liveCount = 1;
    states[10].effects = e;
    const QorSnapshot *s = capture_tick();
    ASSERT_EQ(s->particle_count, 1u);
    EXPECT_NEAR(s->particle_effects[0].emitter_frac[0], 0.0f, 1e-3);
    EXPECT_NEAR(s->particles[0].position_frac[0], -1.0f, 1e-3);
    EXPECT_NEAR(s->particles[0].position_frac[1], 0.0f, 1e-3);
}

TEST_F(Particles, WorldMirroredAndChildEffects)
{
    g_players[0].region = 0;
    static const ParticleEffectTemplate stretched = test_template(2, 0.0f, 5, 0);
    // A world effect without a mirror: its particles sit around its world position.
    ParticleEffect *world = pool_effect(1, &stretched, 1);
    world->origin[0] = 100, world->origin[1] = 200, world->origin[2] = 300;
    world->liveRecords = pool_record(1, 1, 1, 1);
    world->liveCount = 1;
    world->stretched = 1;
    // A mirrored world effect: positions come from the mirrors.
    ParticleEffect *mirrored = pool_effect(5, &stretched, 4);
    mirrored->worldSpace = 1;
    mirrored->stretched = 1;
    // The mirror splits the position into a whole part and a fraction, 1000 + 0.5. set_precise
    // keeps the snapshot id already there, so it has to come after pool_effect or pool_record,
    // which reset the entry.
    set_precise(&g_particleEffectModern[5], 1000, 0.5f);
    // The plain position of 9, 9, 9 is a decoy: the expected x is 2000.25 from the mirror.
    ParticleRecord *r = pool_record(20, 9, 9, 9);
    r->vel[0] = 2.0f;
    set_precise(&g_particleRecordModern100[20], 2000, 0.25f);
    mirrored->liveRecords = r;
    mirrored->liveCount = 1;
    world->next = mirrored;
    g_worldParticleEffects = world;
    // An owned effect whose particle carries a child effect: the child comes first.
    place(12, 4, 2, 0, 0, 0);
    give_mobile(12);
    ParticleEffect *parent = pool_effect(7, &stretched, 6);
    ParticleEffect *child = pool_effect(8, &stretched, 6);
    // The child hangs on the parent's live record and not on the slot's effect list, so the
    // capture reaches it only by walking the parent's particles.
    child->liveRecords = pool_record(30, 0, 0, 0);
    child->liveCount = 1;
    parent->onEmit = Particle_SpawnChildEffectOnRecord;
    parent->liveRecords = pool_record(31, 0, 0, 0);
    parent->liveRecords->children = child;
    parent->liveCount = 1;
    states[12].effects = parent;

    const QorSnapshot *s = capture_tick();
    ASSERT_EQ(s->particle_effect_count, 4u);
    const QorSnapshotParticleEffect *w = &s->particle_effects[0];
    EXPECT_EQ(w->owner_slot, 0xFFFF);
    EXPECT_EQ(w->owner_signature, 0);
    EXPECT_EQ(w->source, 0);
    EXPECT_EQ(w->light, 0);
    // This effect is stretched only and gives mode 2. The mirrored one sets worldSpace as well as
    // stretched and gives mode 1.
    EXPECT_EQ(w->mode, 2);
    // Without a mirror the fraction field holds the full sum of origin and particle, 100 + 1.
    EXPECT_FLOAT_EQ(s->particles[0].position_frac[0], 101.0f);
    EXPECT_FLOAT_EQ(s->particles[0].position_frac[2], 301.0f);

    const QorSnapshotParticleEffect *mr = &s->particle_effects[1];
    EXPECT_EQ(mr->id, 6u);
    EXPECT_EQ(mr->mode, 1);
    EXPECT_EQ(mr->top_level_a, 0);
    EXPECT_EQ(mr->emitter_int[0], 1000);
    EXPECT_FLOAT_EQ(mr->emitter_frac[0], 0.5f);
    const QorSnapshotParticle *mp = &s->particles[1];
    EXPECT_EQ(mp->id, 21u);
    EXPECT_EQ(mp->position_int[0], 2000);
    EXPECT_FLOAT_EQ(mp->position_frac[0], 0.25f);
    // The tail lies 1.0 behind the head, 0.25 - 1.0 = -0.75. A fraction may be negative and is not
    // carried over into the whole part.
    EXPECT_FLOAT_EQ(mp->tail_frac[0], -0.75f);

    EXPECT_EQ(s->particle_effects[2].id, 9u);  // the child
    EXPECT_EQ(s->particle_effects[2].light, 0);
    EXPECT_EQ(s->particle_effects[2].top_level_a, 0);
    EXPECT_EQ(s->particle_effects[3].id, 8u);  // then its parent
    EXPECT_EQ(s->particle_effects[3].light, 1);
    // Particles are stored in the order of their effects: one for the world effect, one for the
    // mirrored one and one for the child, so the parent's run starts at 3.
    EXPECT_EQ(s->particle_effects[3].first_particle, 3u);
}

TEST_F(Particles, TheEffectBeyondTheTableEndsTheParticleStep)
{
    static const ParticleEffectTemplate tmpl = test_template(1, 0.0f, 1, 0);
    ParticleEffect *previous = nullptr;
    // World effects alone fill the table exactly, one particle each. They are captured before
    // owned effects, so the two effects on slot 3 find no room.
    for (int i = 0; i < QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS; i++) {
        ParticleEffect *e = pool_effect(i, &tmpl, 2);
        e->liveRecords = pool_record(i, 0, 0, 0);
        e->liveCount = 1;
        if (previous)
            previous->next = e;
        else
            g_worldParticleEffects = e;
        previous = e;
    }
    place(3, 4, 2, 0, 0, 0);
    give_mobile(3);
    // The pool holds no more than the table: the two beyond it need no ids.
    static ParticleEffect beyond[2];
    // The array is static and survives a repeated run of the test, so both entries are cleared
    // before use.
    beyond[0] = {}, beyond[1] = {};
    beyond[0].tmpl = beyond[1].tmpl = &tmpl;
    beyond[0].type = beyond[1].type = 2;
    ParticleEffect *a = &beyond[0], *b = &beyond[1];
    a->next = b;
    states[3].effects = a;
    // An overlong particle list of an earlier effect costs one more drop.
    ParticleRecord *extra = pool_record(100, 0, 0, 0);
    // The first effect still states a live count of 1, so the second record on its list goes
    // beyond what the effect claims and is left out.
    g_particleEffectPool[0].liveRecords->next = extra;

    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(s->particle_effect_count, (uint32_t)QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS);
    EXPECT_EQ(s->particle_count, (uint32_t)QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS);
    // One drop is for the extra particle and one for the first effect beyond the table. The second
    // effect beyond it adds none, because the step has already ended.
    EXPECT_EQ(s->dropped, 2u);
}

TEST_F(World, GlowMarksCarryTheirNotesAndSkipDeadOwners)
{
    place(5, 4, 2, 0, 0, 0);
    GlowMarkPatch *glow = &g_glowMarkPatchPool[3];
    glow->active = 1;
    glow->objectSlot = 5;
    glow->markType = 9;
    glow->age = 0x12345;
    glow->permanent = 2;
    glow->origin[1] = 4.5f;
    glow->vAxis[0] = 7.0f;
    glow->planeOffset = 0.5f;
    GlowMarkPatch *blast = &g_blastMarkPatchPool[0];
    blast->active = 1;
    blast->objectSlot = 5;
    blast->markType = 3;
    GlowMarkPatch *orphan = &g_glowMarkPatchPool[4];
    orphan->active = 1;
    orphan->objectSlot = 60;  // a free slot

    // The counter is global and keeps its value between tests, so the expectations are relative to
    // its value here.
    const uint32_t generation = g_glow_mark_generation;
    QorSnapshot_NoteGlowMarkAllocation(glow, 9);
    QorSnapshot_NoteGlowMarkProjector(glow, 0.5f, 0.25f, 7);
    QorSnapshot_NoteGlowMarkMesh(glow, 2);
    // The meshes are one bit each in a 64-bit mask, so mesh 70 has no bit and must leave only bit
    // 2 set.
    QorSnapshot_NoteGlowMarkMesh(glow, 70);
    QorSnapshot_NoteGlowMarkAllocation(blast, 44);
    int outside = 0;
    QorSnapshot_NoteGlowMarkAllocation(&outside, 1);  // neither pool: ignored
    // Each allocation note for a mark in one of the two pools takes the next generation: the glow
    // mark gets + 1 and the blast mark + 2. The address outside both pools takes none.
    EXPECT_EQ(g_glow_mark_generation, generation + 2);

    const QorSnapshot *s = capture_tick();
    // Three marks are active, but the one whose owner slot is empty is skipped.
    ASSERT_EQ(s->glow_mark_count, 2u);
    const QorSnapshotGlowMark *g = &s->glow_marks[0];
    EXPECT_EQ(g->owner_slot, 5);
    EXPECT_EQ(g->owner_signature, 0x105);
    EXPECT_EQ(g->pool, 0);
    EXPECT_EQ(g->index, 3);
    EXPECT_EQ(g->projected, 1);
    EXPECT_EQ(g->persistent, 1);
    EXPECT_EQ(g->generation, generation + 1);
    EXPECT_EQ(g->type, 9);
    // For a glow mark the frame is the low 16 bits of the age, so 0x12345 gives 0x2345, while age
    // keeps the full value. The blast mark below takes its frame, 44, from the allocation note.
    EXPECT_EQ(g->frame, 0x2345);
    EXPECT_EQ(g->age, 0x12345u);
    EXPECT_FLOAT_EQ(g->centre[1], 4.5f);
    EXPECT_FLOAT_EQ(g->vector3[0], 7.0f);
    EXPECT_FLOAT_EQ(g->inverse_scale[0], 0.5f);
    EXPECT_FLOAT_EQ(g->inverse_scale[1], 0.25f);
    EXPECT_FLOAT_EQ(g->layer, 0.5f);
    EXPECT_EQ(g->meshes, 1ull << 2);
    const QorSnapshotGlowMark *b = &s->glow_marks[1];
    EXPECT_EQ(b->pool, 1);
    EXPECT_EQ(b->index, 0);
    EXPECT_EQ(b->frame, 44);
    EXPECT_EQ(b->generation, generation + 2);
}

TEST_F(World, HyperspaceStreaksFollowTheNotedVisibleCount)
{
    g_players[0].hyperspaceState = 2;
    g_players[0].hyperspaceTimer = 31;
    g_hyperspaceStarStreakCount = 1500;
    // Index 699 is the last streak inside the noted count of 700, so it also checks the end of the
    // copied range.
    g_hyperspaceStarStreaks[699] = {1, 2, 3, 40, 0x1234, 0, 0};
    QorSnapshot_NoteHyperspaceVisibleStreakCount(700);
    const QorSnapshot *s = capture_tick();
    EXPECT_EQ(s->hyperspace_phase, 2);
    EXPECT_EQ(s->hyperspace_ticks, 31u);
    ASSERT_EQ(s->streak_count, 700u);
    EXPECT_EQ(s->streaks[699].offset[0], 1);
    EXPECT_EQ(s->streaks[699].offset[1], 2) << "the depth is the middle axis";
    EXPECT_EQ(s->streaks[699].offset[2], 3);
    EXPECT_EQ(s->streaks[699].half_length, 40);
    EXPECT_EQ(s->streaks[699].roll, 0x1234);

    g_players[0].hyperspaceState = 0;  // leaving hyperspace forgets the note
    EXPECT_EQ(capture_tick()->streak_count, 0u);
    // This depends on the capture made while the state was 0, which forgot the noted 700. Without
    // a note the game's count of 1500 applies, cut to the table's 1024.
    g_players[0].hyperspaceState = 3;
    EXPECT_EQ(capture_tick()->streak_count, 1024u);
}

TEST_F(World, BackdropsOfTheRegionAreCappedAndTheirPolylinesCut)
{
    BackdropRecord *records = g_backdropRecordsByRegion[0];
    // A polyline of 300 segments has 301 points of three coordinates. Each number equals its
    // index, so any exported coordinate tells where it was read.
    std::vector<int32_t> points(301 * 3);
    for (int i = 0; i < 301 * 3; i++) points[i] = i;
    for (int i = 0; i < MISSION_BACKDROPS_PER_REGION; i++) records[i].backdropType = (uint16_t)(500 + i);
    records[0].dirX = 32768;
    records[0].colourG = 0.5f;
    records[0].scale256 = 7;
    records[0].halfHeight = -4;
    records[1].coords = (int32_t(*)[3])points.data();
    records[1].segmentCount = 300;
    records[3].scaleSet = 1;
    records[2].imageNumber = 2;
    g_backdropCountByRegion[0] = 40;  // more than a region holds
    g_backdropsEnabled = 0;
    g_tarnholdTunnelLaserRegions[0].enabled = 1;
    g_tarnholdTunnelLaserRegions[0].beamBackdrop = &records[2];  // not firing: hidden

    const QorSnapshot *s = capture_tick();
    ASSERT_EQ(s->backdrop_count, 32u);
    // The cut polyline and the eight records too many together raise the counter by just one.
    EXPECT_EQ(s->dropped, 1u);
    EXPECT_EQ(s->backdrops[31].type, 531);
    EXPECT_FLOAT_EQ(s->backdrops[0].direction[0], 32768.0f);
    EXPECT_FLOAT_EQ(s->backdrops[0].colour[1], 0.5f);
    EXPECT_EQ(s->backdrops[0].scale, 7);
    EXPECT_EQ(s->backdrops[0].hh, -4);
    EXPECT_EQ(s->backdrops[1].segments, 255);
    // A polyline of 255 segments needs 256 points, so point 255 is its last. Its third coordinate
    // is at index 255 * 3 + 2 = 767.
    EXPECT_FLOAT_EQ(s->backdrops[1].points[255][2], 255.0f * 3 + 2);
    // Hidden backdrops stay in the table with a flag, so the indices still match the region's
    // records. With backdrops disabled, record 0 still shows and record 3, which has scaleSet,
    // does not.
    EXPECT_EQ(s->backdrops[0].hidden, 0);
    EXPECT_EQ(s->backdrops[2].hidden, 1);
    EXPECT_EQ(s->backdrops[3].hidden, 1);

    g_missionHeader.missionKind = MISSION_KIND_BATTLE_STATION;
    EXPECT_EQ(capture_tick()->backdrop_count, 0u);
}

TEST_F(World, CameraLaserTargetCockpitAndLightPulses)
{
    PlayerRecord *p = &g_players[0];
    p->craftSlot = 5;
    p->camera.camX = 11, p->camera.camY = 12, p->camera.camZ = 13;
    p->camera.camHeading = 100, p->camera.camPitch = 200, p->camera.camRoll = 300, p->camera.camYawOffset = 400;
    p->camera.camObject = 5;
    p->camera.camExternal = 3;
    p->cockpitModelState[1] = 1;
    p->mapViewMode = 1;
    p->lookEnabled = 1, p->lookPilotAllowed = 1;
    p->eyeOffsets[1] = 1.5f;
    p->camera.hitJolt[2] = -9;
    p->eyeOffsets[3] = 0.25f;
    place(5, 4, 2, 0, 0, 0);
    CraftRecord *c = give_craft(5);
    c->modelDefIndex = 3;
    c->emitterHealth[0] = 99, c->emitterHealth[1] = 98, c->emitterHealth[2] = 97;  // engines, not seats
    g_modelDefs[3].gunner_count = 3, g_modelDefs[3].gunner_value = 7;
    place(12, 306, 8, 0, 0, 0);
    // The laser's target has type 306, and this is that type's entry in the model table. It
    // divides the beam distance: 50 / 200 gives the 0.25 of the ratio checked below, which carries
    // a minus sign.
    g_modelTypeTable[306].value = 200;
    TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[0];
    laser->enabled = 1, laser->fired = 1;
    laser->origin[0] = 77;
    laser->target = 12;
    laser->beamDistance = 50.0f;
    g_missionHeader.missionKind = MISSION_KIND_BATTLE_STATION;
    g_launchBaseZ = -300;
    g_projScaleInt = 256;
    g_flightVpWidth = 640;
    g_screenHeight = 480;
    g_camMat[1][1] = 16384;  // the integer rows, with no shadow of the precise camera
    g_camShadowValid = 0;
    g_cockpitModel = 0x8003;
    // The note ties a model handle to the path it was loaded from. The snapshot shows the bare
    // name, so the folder, with either kind of slash, and the extension are cut off.
    QorSnapshot_NoteOptLoad(0x8003, "FlightModels\\XwingCockpit.opt");
    g_exteriorModel = 0x8004;
    g_exteriorModelLoaded = 1;
    QorSnapshot_NoteOptLoad(0x8004, "FlightModels/Xwing.opt");
    g_localPlayerLightPulses[2] = {1, 40, 2.0f, 0.5f, 0.1f, 9, 1, 2, 3, 5.0f, 600.0f};
    g_localPlayerLightPulseActive = 1;

    const QorSnapshot *s = capture_tick();
    const QorSnapshotCamera *cam = &s->camera;
    EXPECT_EQ(cam->valid, 1);
    EXPECT_EQ(cam->position[2], 13);
    EXPECT_EQ(cam->yaw, 100);
    EXPECT_EQ(cam->fourth_word, 400);
    EXPECT_EQ(cam->focus_slot, 5);
    EXPECT_EQ(cam->craft_slot, 5);
    EXPECT_EQ(cam->exterior_view, 1);
    EXPECT_EQ(cam->cockpit_view, 1);
    EXPECT_EQ(cam->map_mode, 1);
    EXPECT_EQ(cam->floor, -300);
    EXPECT_EQ(cam->battle_station_mission, 1);
    EXPECT_EQ(cam->battle_station_laser, 1);
    EXPECT_EQ(cam->laser_origin[0], 77);
    EXPECT_EQ(cam->projection_scale, 256u);
    EXPECT_EQ(cam->viewport_width, 640);
    EXPECT_EQ(cam->screen_height, 480);
    // The integer rows use 32768 for 1.0, so 16384 becomes 0.5. Row 1, column 1 is element 4 of
    // the nine in a row.
    EXPECT_FLOAT_EQ(cam->rows[4], 0.5f);
    EXPECT_EQ(cam->laser_target_valid, 1);
    // The slot sits in the low 16 bits and the signature of the object in that slot, 0x10C, in the
    // high 16.
    EXPECT_EQ(cam->laser_target, 12u | 0x10Cu << 16);
    EXPECT_FLOAT_EQ(cam->laser_target_ratio, -0.25f);

    EXPECT_EQ(s->cockpit.valid, 1);
    EXPECT_STREQ(s->cockpit.model_name, "XwingCockpit");
    EXPECT_STREQ(s->cockpit.exterior_model_name, "Xwing");
    EXPECT_EQ(s->cockpit.look, 1);
    EXPECT_EQ(s->cockpit.toggle, 0);
    EXPECT_FLOAT_EQ(s->cockpit.head_position[1], 1.5f);
    EXPECT_FLOAT_EQ(s->cockpit.view_pan[2], -9.0f);
    // The eye offsets are split: the one at index 1 goes to the head position, and the one at
    // index 3 is the first of the extra values.
    EXPECT_FLOAT_EQ(s->cockpit.head_extra[0], 0.25f);

    const QorSnapshotLightPulse *pulse = &s->light_pulses[2];
    EXPECT_EQ(pulse->active, 1);
    EXPECT_EQ(pulse->start_time, 40);
    EXPECT_FLOAT_EQ(pulse->period, 2.0f);
    EXPECT_FLOAT_EQ(pulse->intensity, 5.0f);
    EXPECT_FLOAT_EQ(pulse->range, 600.0f);
    EXPECT_FLOAT_EQ(pulse->colour[0], 1.0f);
    EXPECT_FLOAT_EQ(pulse->colour[2], 3.0f);
    EXPECT_EQ(s->light_pulses_active, 1);

    // A gunner seat takes its cockpit from the craft's model definition.
    p->seat = 1;
    // The name is found in steps: seat 1 uses entry 0 of the seat types, type 40 gives the loaded
    // handle 0x8005, and the note for that handle gives the path.
    g_modelDefs[3].seat_cockpit_types[0] = 40;
    g_loadedModels[40] = 0x8005;
    QorSnapshot_NoteOptLoad(0x8005, "FlightModels\\Gunner.opt");
    s = capture_tick();
    EXPECT_EQ(s->cockpit.seat, 1);
    EXPECT_STREQ(s->cockpit.model_name, "Gunner");
    // Seat 1 has gunner positions 0 and 1, both below the model's count of 3, so both take the
    // model's gunner value.
    EXPECT_EQ(s->cockpit.seat_values[0], 7);
    EXPECT_EQ(s->cockpit.seat_values[1], 7);
    // Seat 2 has gunner positions 2 and 3, of which the model has only the first.
    p->seat = 2;
    g_modelDefs[3].seat_cockpit_types[1] = 40;
    s = capture_tick();
    EXPECT_EQ(s->cockpit.seat_values[0], 7);
    EXPECT_EQ(s->cockpit.seat_values[1], 0);
    // The model handles are globals set by this test alone, so it clears them itself to keep a
    // later capture from finding a loaded model.
    g_loadedModels[40] = 0;
    g_cockpitModel = 0;
    g_exteriorModelLoaded = 0;
}

}  // namespace
