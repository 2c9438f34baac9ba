// The object world: the object table of one mission with its object, mobile-object, craft,
// guidance and character records, and the slot ranges that split the table into regions.
// Films store the craft, guidance and character records byte for byte: those are packed.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct MobileObject;
struct CraftRecord;
struct WarheadGuidance;
struct MobileObjectCharData;
struct ModelDef;

constexpr int32_t OBJECT_SLOT_NONE = 0xFFFF;

// The genus of an object (the slot's genus byte and the model type's): it picks the slot range
// the object lives in and most of how the flight treats it. The names say what the game puts
// there as far as the flight code tells; the classes below are the sets its rules use.
enum ObjectGenus : uint8_t {
    OBJECT_GENUS_STARFIGHTER = 0,
    OBJECT_GENUS_SMALL_CRAFT = 1,    // a small craft that is not a fighter; its decoys are not targetable
    OBJECT_GENUS_UTILITY_CRAFT = 2,  // a small craft that does not evade
    OBJECT_GENUS_LARGE_CRAFT = 3,
    OBJECT_GENUS_STARSHIP = 4,
    OBJECT_GENUS_STATION = 5,
    OBJECT_GENUS_PLAYER_PROJECTILE = 6,  // the players' own and shared projectiles
    OBJECT_GENUS_PROJECTILE = 7,
    OBJECT_GENUS_MINE = 8,    // laid as a square grid
    OBJECT_GENUS_BUOY = 9,    // hyperspace buoys
    OBJECT_GENUS_FIELD = 10,  // a random field
    OBJECT_GENUS_DEBRIS = 11,
    OBJECT_GENUS_MARKER = 12,
    OBJECT_GENUS_EXPLOSION = 13,  // explosions, sparks and special effects
    OBJECT_GENUS_OBSTACLE = 14,
    OBJECT_GENUS_POWER_NODE = 15,  // a battle-station node
    OBJECT_GENUS_CHARACTER_DATA = 16,
    OBJECT_GENUS_CONTAINER = 17,
    OBJECT_GENUS_COURSE_OBJECT = 18,  // in the obstacle course treated like a power node
    OBJECT_GENUS_PLATFORM = 19,
    OBJECT_GENUS_BATTLE_STATION = 20,  // the battle station's main object
    OBJECT_GENUS_SALVAGE_JUNK = 21,
};

// Genus 6 and 7.
constexpr int Object_GenusIsProjectile(int32_t genus)
{
    return genus == OBJECT_GENUS_PLAYER_PROJECTILE || genus == OBJECT_GENUS_PROJECTILE;
}
// Genus 0, 1, 2, 18 and 19: the craft that collide and bounce as small craft.
constexpr int Object_GenusIsSmallCraft(int32_t genus)
{
    return genus <= OBJECT_GENUS_UTILITY_CRAFT || genus == OBJECT_GENUS_COURSE_OBJECT || genus == OBJECT_GENUS_PLATFORM;
}
// Genus 3, 4, 5, 17 and 20: the capital ships, which keep a full proximity list of their own.
constexpr int Object_GenusIsCapitalShip(int32_t genus)
{
    return (genus >= OBJECT_GENUS_LARGE_CRAFT && genus <= OBJECT_GENUS_STATION) || genus == OBJECT_GENUS_CONTAINER ||
           genus == OBJECT_GENUS_BATTLE_STATION;
}
// Genus 0-5, 9, 14 and 17-20: the genera that live in the craft slots.
constexpr int Object_GenusInCraftRange(int32_t genus)
{
    return (genus >= OBJECT_GENUS_STARFIGHTER && genus <= OBJECT_GENUS_STATION) || genus == OBJECT_GENUS_BUOY ||
           genus == OBJECT_GENUS_OBSTACLE || (genus >= OBJECT_GENUS_CONTAINER && genus <= OBJECT_GENUS_BATTLE_STATION);
}

// One slot of the object table; a slot whose objectType is 0 is free.
struct ObjectSlot {
    uint16_t signature;  // with the slot index, identifies an object across ticks
    uint16_t objectType;
    uint8_t genus;
    uint8_t flightGroup;  // 255 none
    uint8_t region;
    int32_t worldX, worldY, worldZ;
    uint16_t yaw, pitch, roll;
    uint16_t spin;
    uint16_t strength;      // display size, remaining hits or light intensity, by object
    uint8_t visualVariant;  // explosion frame (subtype), fragment flag, component index × 2
    uint8_t visualVariant2;
    int32_t ownerPlayer;         // -1 for computer-flown
    MobileObject *mobileObject;  // null for static slots
};
static_assert(sizeof(ObjectSlot) == 48 && offsetof(ObjectSlot, worldX) == 8 && offsetof(ObjectSlot, yaw) == 20,
              "object slot layout");

#pragma pack(push, 1)
// The AI state every craft carries; creation fills it, the craft AI runs it. Order slots are
// indexed region × 4 + slot. Timers count game ticks.
enum { AI_ORDER_SLOTS = 16 };
struct AiController {
    uint8_t orderSlot;                       // 0-3 of the current region's orders
    uint8_t orderSlotState[AI_ORDER_SLOTS];  // 0 open, 1 done, 3 and 4 done and reset by start-over
    // The craft's second target slot (0xFFFF none) and the mission seconds it stays set; the
    // flight timers count it down and clear it at 0. Craft fields, not the AI's: the craft record
    // has no four free bytes of its own, and the AI leaves these four unused.
    uint16_t secondTarget;
    uint16_t secondTargetSeconds;
    uint8_t orderSlotRepeatCount[AI_ORDER_SLOTS];
    // A general countdown in ticks that the damage code sets (a course ring's re-arm time); the
    // record had no four free bytes of its own left for it.
    int32_t eventTimer;
    uint8_t orderSlotRevisited;
    uint8_t planId, orderPlanId;
    uint8_t waypointIndex;  // 0-7 of the current order
    uint8_t savedPlanId;    // resumed when a craft waiting for the go command is released
    int32_t thinkInterval;
    int32_t thinkCountdown;  // the plan runs at 0 or below; the step lowers it and may take it below 0
    uint16_t randomSeed;
    uint16_t target;  // object slot, 0x8000 and up a mission point, 0xFFFF none
    uint16_t targetSignature;
    int16_t targetComponent;  // -1 the whole object
    uint8_t targetPicked;     // 1 from a player command or a scan, 0 from the plan or the order
    int32_t aimX, aimY, aimZ;
    int32_t maneuverRange, maneuverRadius;
    int16_t playerTarget;  // -1 none; 251 the go/evade command
    uint8_t escortGroup;   // 255 none
    // What the steering turns toward.
    uint16_t goalPitch, goalRoll, goalHeading;
    uint8_t maneuver, maneuverPhase;
    int32_t maneuverTimer, maneuverTicks;  // the step lowers them, not below 0
};
static_assert(sizeof(AiController) == 102 && offsetof(AiController, secondTarget) == 17 &&
                  offsetof(AiController, secondTargetSeconds) == 19 && offsetof(AiController, eventTimer) == 37 &&
                  offsetof(AiController, planId) == 42 && offsetof(AiController, thinkInterval) == 46 &&
                  offsetof(AiController, randomSeed) == 54 && offsetof(AiController, target) == 56 &&
                  offsetof(AiController, aimX) == 63 && offsetof(AiController, playerTarget) == 83 &&
                  offsetof(AiController, goalPitch) == 86 && offsetof(AiController, maneuver) == 92 &&
                  offsetof(AiController, maneuverTicks) == 98,
              "AI controller layout");

// A controlling object's AI record; the pool is never allocated.
struct MobileObjectCharData {
    uint16_t skill;
    uint8_t bytes2[2];
    AiController ai;
};

// One weapon or hardpoint of a craft: the AI's weapon mount. The AI reads the fields as the
// mount's weapon type, mount kind (kind: below 3 lasers, 3 a warhead launcher, 4 a point-defence
// turret, 5 a heavy turret), range class (group), laser charge (byte4), warheads left or a
// turret's disable-only flag (ammunition), fire delay (rackReload), last launch point (lastMesh, lastVertex), target
// (turretTarget) and retarget cool-down (rackTargetTime).
struct CraftWeapon {
    uint16_t weaponType;
    uint8_t kind;  // above 3: a turret
    uint8_t group;
    uint8_t byte4;
    uint8_t ammunition;
    int16_t rackReload;      // ticks, counted down by the step
    uint8_t lastMesh;        // of the last launch: the mesh or float hardpoint
    uint8_t lastVertex;      // and the vertex or hardpoint index; large objects spread their launches
    int16_t turretTarget;    // -1 none
    int16_t rackTargetTime;  // ticks, counted down by the step
};

constexpr int32_t CRAFT_TEAMS = 10;
constexpr int32_t CRAFT_DAMAGE_SYSTEMS = 10;
constexpr int32_t CRAFT_COMPONENT_STATES = 50;
constexpr int32_t CRAFT_COMPONENT_HP = 48;
constexpr int32_t CRAFT_WEAPONS = 16;
constexpr int32_t CRAFT_GUNNER_SLOTS = 16;
constexpr int32_t CRAFT_ENGINE_EMITTERS = 16;  // one per engine glow of the model, at most 16
constexpr int32_t CRAFT_BEAM_DECOY = 3;        // the beam that hides the craft from targeting while on
constexpr int32_t CRAFT_COMPONENT_KNOCKED_OUT = 4;
constexpr int32_t CRAFT_RECORD_SAVED_BYTES = 1017;  // saved form: controllingObject as slot + 1

struct CraftRecord {
    int32_t displayNumber;
    uint16_t modelDefIndex;    // 0xFFFF none
    int32_t leaderSlot;        // -1 for the leader
    uint8_t aiRecursionGuard;  // set while the controller chain of this craft is followed
    uint8_t state;
    uint8_t outcomeRecorded;
    uint16_t aiSkill;
    int16_t pitchRate;
    int16_t yawRate;
    // The engine output: the share of the model's engine emitters still working (0xFFFF all).
    // Creation sets it full (Craft_SetFullSteeringScales), the emitter damage lowers it, the
    // await-board repair sets it full again (Craft_RestoreEngineEmitters); the steering step, the
    // engine wash and the engine glows read it. Beside it the agility scale (0xFFFF while nothing
    // is towed).
    uint16_t engineOutput;
    uint16_t loadFactor;  // Q16 factor on turn rates and speed
    int16_t fixedSpeed;   // the speed at full throttle when non-zero
    int16_t speedBoost;   // doubles the throttle speed and triples acceleration while non-zero
    uint8_t steerBlock;
    uint8_t steerBlockRelease;
    uint16_t pulseDisabledTicks;  // the craft fires nothing while non-zero
    uint16_t countermeasureCooldown;
    uint16_t turnRateYaw, turnRatePitch;
    uint16_t equipmentFlags;  // the fitted systems as creation leaves systemFlags; bit 0x001 shields
    uint8_t wingState;        // bit 0 a wing movement runs, bit 1 second position; lasers fire only at 0
    AiController ai;
    // The tow, carry and release links.
    int16_t pairSlot, pairOwnerSlot, aiLinkSlot;
    uint16_t aiWord;
    int16_t attachedSlot;
    uint16_t carrierSlot;  // 0xFFFF free
    uint16_t linkPosition;
    int16_t lastAttacker;       // the object that last threatened the craft, -1 none
    uint16_t lastHitSecond;     // mission second of a player's laser hit that set lastAttacker
    uint16_t lastHitBySlot;     // the last object whose laser hit the craft, 0xFFFF none
    int16_t lastCollisionSlot;  // the object last bounced against, -1 none
    uint8_t hitCount;
    uint8_t abortedFlag;
    uint8_t leftEarlyFlag;  // the departure state: 1 departing
    uint8_t missionComplete;
    uint8_t followedPlayer;      // the player a craft following a player's command keeps to
    uint8_t playerCommandState;  // 2 a player's command waits, 1 one is in effect, 0 none
    uint16_t warheadsFired;      // warheads launched since the manoeuvre started
    uint8_t laserHitsTaken;      // laser hits taken since the attack run started (the hit code counts them)
    uint8_t timesBoarded;
    uint8_t convergenceMode;  // the lasers' aim: 0-3, or bit 2 parallel
    uint8_t boardingsMade;
    // The computer pilot's manoeuvres that the steering pass carries out.
    uint8_t rollManeuver;  // 1-3 running, 4 done
    uint16_t rollAccel, rollRamp, rollLoopRate;
    uint8_t pitchManeuver;  // 1 nose down, 2 nose up, 3 done
    uint8_t pitchManeuverRepeat;
    uint16_t pitchLoopRate, pitchScale, pitchFactor;
    uint8_t headingTurn;  // 1 or 2 running, 3 done
    uint16_t headingAccel;
    uint8_t diveCheck, divePullout;
    uint16_t maxSpeed;
    int16_t word198;
    uint8_t bytes200[2];
    uint16_t perfB;
    int16_t control204;
    uint8_t bytes206[4];
    uint16_t perfA;
    int16_t control212;
    uint8_t bytes214[3];
    uint16_t perfC;
    int16_t control219;
    uint8_t departureStamp[3];  // the mission clock's hours, minutes and seconds when departing began
    uint8_t formation, formationSpacing;
    uint8_t craftNumber;
    uint8_t byte227;
    int32_t displacement[3];
    uint16_t throttle;  // Q16 fraction of maxSpeed
    uint8_t bytes242[6];
    int32_t hullDamage;
    int32_t hullValueB;
    int32_t hullStrength;
    int16_t ionLevel;         // ion damage taken
    int32_t lastHullHitTime;  // game time of the last hull hit
    uint8_t abandonShipFlag;  // set: the crew leaves while escape pods remain
    int32_t totalDamage;
    int32_t playerDamage;
    int32_t damageByCause[3];
    int32_t attackerDamage[8];
    uint8_t attackerFlightGroup[8];
    int32_t damageByPlayer[8];
    int32_t otherDamage[6];
    uint16_t componentFlags, componentFlagsWorking;
    uint16_t systemFlags, systemFlagsWorking;
    uint16_t playerCommandCode;
    uint8_t byte393;
    uint8_t disabledFlag, capturedFlag;
    uint8_t teamMark[CRAFT_TEAMS];
    int8_t teamInspection[CRAFT_TEAMS];  // below 0 never identified, 0 identified, 1 and up inspected
    uint8_t cargoIndex;
    uint8_t cargoState;     // 2 or 3 once a boarding craft has loaded, contacted or repaired it
    int32_t shieldBank[2];  // front, rear
    uint8_t shieldRate, shieldMode, laserGroups, laserRate, weaponCount, laserLink;
    uint16_t weaponTypes[3];
    uint8_t fireLink[3];
    uint8_t burstShots[3];  // shots left in a computer pilot's burst, per laser system
    uint8_t groupFirstHardpoint[3];
    int16_t turretAngleB[2];
    int16_t turretRateA[2], turretRateB[2];
    uint8_t warheadShots;
    uint8_t sentHome;  // 1 once a player sent the craft home (its group counts it once)
    uint8_t bytes461[4];
    uint8_t launcherGroups;
    uint16_t warheadTypes[2];
    uint8_t weaponSet[2];
    uint16_t warheadCooldown[2];  // ticks, per warhead system
    int16_t lockTimer;            // warhead lock-on time gathered, ticks
    uint8_t beamKind, beamRate;
    int16_t beamEnergy;
    uint8_t beamActive;
    int16_t beamCharge;
    uint8_t bytes485[2];
    uint8_t countermeasureType, countermeasureCount;
    uint16_t headingRamp, headingFactor;
    uint16_t carriedObject;  // 0xFFFF none
    uint16_t linkParent;     // 0xFFFF none: the craft leads its chain
    uint16_t linkNext;       // 0xFFFF none
    int16_t turretAngleA[2];
    // The ten damage systems: repair priority (lowest first), health (0 knocked out, 100
    // working) and the seconds of repair left.
    uint8_t systemRepairOrder[CRAFT_DAMAGE_SYSTEMS];
    uint8_t waveNumber;  // the group's wave that brought the craft (FlightGroup::lastWave then)
    int16_t systemHealth[CRAFT_DAMAGE_SYSTEMS];
    int16_t systemRepairTime[CRAFT_DAMAGE_SYSTEMS];
    uint8_t bytes554[2];
    // A burning craft: mode 1 with a non-zero counter gives off smoke from its underside.
    uint8_t emissionMode, emissionCounter;
    uint8_t componentState[CRAFT_COMPONENT_STATES];  // per mesh; non-zero hidden, 4 = knocked out
    uint8_t meshRotation[CRAFT_COMPONENT_STATES];    // per mesh; the turn of a turning mesh in 1/256, 0 still
    uint8_t componentHp[CRAFT_COMPONENT_HP];         // per component mesh; 255 = not damageable
    uint8_t bytes706[2];                             // the word after the hit points: -1 at creation, read by nothing
    int16_t ignoredTarget;
    int16_t laserCooldown[3];       // ticks, per laser system
    int16_t countermeasureSeconds;  // seconds a kind-1 countermeasure stays active
    uint8_t damageBillboard;        // billboard over a burning wreck's fuselage, 0 none
    // The health of each engine emitter, one per engine glow of the model in the model's glow
    // order (255 not tracked, 0 knocked out). These are the 16 bytes that creation fills from a
    // model count of at most 16 and one model value: the glows and the emitter strength. Creation
    // sets all 16 to the strength (Craft_InitEngineEmitters), the emitter damage lowers them, the
    // await-board repair restores the model's glows; the targeting computer and the engine wash
    // read them. Nothing reads or writes an entry at or past the model's glow count.
    uint8_t emitterHealth[CRAFT_ENGINE_EMITTERS];
    CraftWeapon weapon[CRAFT_WEAPONS];
    int16_t controllerLinkSignature;  // the signature controllingObject's slot must still carry
    int32_t beamLoad[5];              // enemy beams acting on the craft this step, by beam kind; a nonzero kind 2 jams
    int16_t laserShots, ionShots;
    char cargoText[16];
    int32_t laserFireClock[3];  // the player's input clock until which each laser system cools down
    ObjectSlot *controllingObject;
};

// A projectile's homing state.
struct WarheadGuidance {
    uint8_t byte0;
    uint8_t homingLevel;  // 0 none, 1-6 the homing profile
    uint16_t targetMesh;  // 0xFFFF the whole object
    uint16_t targetSlot;  // 0xFFFF none
    uint16_t targetSignature;
    uint16_t maxSpeed;
};
#pragma pack(pop)

static_assert(offsetof(CraftRecord, pairSlot) == 142 && offsetof(CraftRecord, attachedSlot) == 150 &&
                  offsetof(CraftRecord, lastAttacker) == 156 && offsetof(CraftRecord, lastHitBySlot) == 160 &&
                  offsetof(CraftRecord, aiRecursionGuard) == 10 && offsetof(CraftRecord, capturedFlag) == 395 &&
                  offsetof(CraftRecord, missionComplete) == 167 && offsetof(CraftRecord, followedPlayer) == 168 &&
                  offsetof(CraftRecord, playerCommandState) == 169 && offsetof(CraftRecord, departureStamp) == 221 &&
                  offsetof(CraftRecord, playerCommandCode) == 391 &&
                  offsetof(CraftRecord, controllerLinkSignature) == 959,
              "craft record links and the AI's fields");
static_assert(sizeof(MobileObjectCharData) == 106 && sizeof(CraftWeapon) == 14 && sizeof(WarheadGuidance) == 10,
              "character, weapon and guidance layouts");
typedef CraftWeapon WeaponMount;
static_assert(sizeof(WeaponMount) == 14 && offsetof(WeaponMount, kind) == 2 && offsetof(WeaponMount, group) == 3 &&
                  offsetof(WeaponMount, ammunition) == 5 && offsetof(WeaponMount, rackReload) == 6 &&
                  offsetof(WeaponMount, lastMesh) == 8 && offsetof(WeaponMount, turretTarget) == 10 &&
                  offsetof(WeaponMount, rackTargetTime) == 12,
              "weapon mount layout");
static_assert(offsetof(CraftRecord, warheadsFired) == 170 && offsetof(CraftRecord, laserHitsTaken) == 172,
              "craft record attack counters");
static_assert(sizeof(CraftRecord) == 1021 && offsetof(CraftRecord, controllingObject) == 1013,
              "craft record layout (8-byte pointers)");
static_assert(offsetof(CraftRecord, leaderSlot) == 6 && offsetof(CraftRecord, state) == 11 &&
                  offsetof(CraftRecord, aiSkill) == 13 && offsetof(CraftRecord, yawRate) == 17 &&
                  offsetof(CraftRecord, wingState) == 39 && offsetof(CraftRecord, ai) == 40 &&
                  offsetof(CraftRecord, carrierSlot) == 152 && offsetof(CraftRecord, lastCollisionSlot) == 162 &&
                  offsetof(CraftRecord, abortedFlag) == 165 && offsetof(CraftRecord, timesBoarded) == 173 &&
                  offsetof(CraftRecord, boardingsMade) == 175 && offsetof(CraftRecord, maxSpeed) == 196 &&
                  offsetof(CraftRecord, perfB) == 202 && offsetof(CraftRecord, control204) == 204 &&
                  offsetof(CraftRecord, perfA) == 210 && offsetof(CraftRecord, control212) == 212 &&
                  offsetof(CraftRecord, perfC) == 217 && offsetof(CraftRecord, control219) == 219 &&
                  offsetof(CraftRecord, formation) == 224 && offsetof(CraftRecord, craftNumber) == 226 &&
                  offsetof(CraftRecord, displacement) == 228 && offsetof(CraftRecord, throttle) == 240,
              "craft record fields to the throttle");
static_assert(offsetof(CraftRecord, ionLevel) == 260 && offsetof(CraftRecord, lastHullHitTime) == 262 &&
                  offsetof(CraftRecord, abandonShipFlag) == 266 && offsetof(CraftRecord, lastCollisionSlot) == 162 &&
                  offsetof(CraftRecord, hitCount) == 164,
              "craft record hull and collision fields");
static_assert(offsetof(CraftRecord, hullDamage) == 248 && offsetof(CraftRecord, hullStrength) == 256 &&
                  offsetof(CraftRecord, totalDamage) == 267 && offsetof(CraftRecord, damageByCause) == 275 &&
                  offsetof(CraftRecord, attackerDamage) == 287 && offsetof(CraftRecord, attackerFlightGroup) == 319 &&
                  offsetof(CraftRecord, damageByPlayer) == 327 && offsetof(CraftRecord, otherDamage) == 359 &&
                  offsetof(CraftRecord, componentFlags) == 383 && offsetof(CraftRecord, systemFlagsWorking) == 389 &&
                  offsetof(CraftRecord, disabledFlag) == 394 && offsetof(CraftRecord, teamMark) == 396 &&
                  offsetof(CraftRecord, teamInspection) == 406 && offsetof(CraftRecord, cargoIndex) == 416 &&
                  offsetof(CraftRecord, shieldBank) == 418 && offsetof(CraftRecord, laserLink) == 431 &&
                  offsetof(CraftRecord, weaponTypes) == 432 && offsetof(CraftRecord, fireLink) == 438 &&
                  offsetof(CraftRecord, groupFirstHardpoint) == 444 && offsetof(CraftRecord, launcherGroups) == 465,
              "craft record damage, systems and weapons");
static_assert(offsetof(CraftRecord, warheadTypes) == 466 && offsetof(CraftRecord, weaponSet) == 470 &&
                  offsetof(CraftRecord, lockTimer) == 476 && offsetof(CraftRecord, beamKind) == 478 &&
                  offsetof(CraftRecord, beamEnergy) == 480 && offsetof(CraftRecord, beamActive) == 482 &&
                  offsetof(CraftRecord, beamCharge) == 483 && offsetof(CraftRecord, countermeasureType) == 487 &&
                  offsetof(CraftRecord, systemRepairOrder) == 503 && offsetof(CraftRecord, waveNumber) == 513 &&
                  offsetof(CraftRecord, sentHome) == 460 && offsetof(CraftRecord, systemHealth) == 514 &&
                  offsetof(CraftRecord, systemRepairTime) == 534 && offsetof(CraftRecord, componentState) == 558 &&
                  offsetof(CraftRecord, meshRotation) == 608 && offsetof(CraftRecord, componentHp) == 658 &&
                  offsetof(CraftRecord, ignoredTarget) == 708 && offsetof(CraftRecord, emitterHealth) == 719 &&
                  offsetof(CraftRecord, weapon) == 735 && offsetof(CraftRecord, cargoText) == 985,
              "craft record from the warheads on");
static_assert(offsetof(CraftRecord, burstShots) == 441 && offsetof(CraftRecord, warheadShots) == 459 &&
                  offsetof(CraftRecord, warheadCooldown) == 472 && offsetof(CraftRecord, lockTimer) == 476 &&
                  offsetof(CraftRecord, bytes706) == 706 && offsetof(CraftRecord, laserCooldown) == 710 &&
                  offsetof(CraftRecord, countermeasureSeconds) == 716 &&
                  offsetof(CraftRecord, damageBillboard) == 718 && offsetof(CraftRecord, beamLoad) == 961 &&
                  offsetof(CraftRecord, ionShots) == 983 && offsetof(CraftRecord, laserFireClock) == 1001,
              "craft record weapon-step fields");
static_assert(offsetof(CraftRecord, engineOutput) == 19 && offsetof(CraftRecord, equipmentFlags) == 37 &&
                  offsetof(CraftRecord, rollManeuver) == 176 && offsetof(CraftRecord, divePullout) == 195 &&
                  offsetof(CraftRecord, headingRamp) == 489 && offsetof(CraftRecord, turretAngleA) == 499 &&
                  offsetof(CraftRecord, turretAngleB) == 447 && offsetof(CraftRecord, turretRateB) == 455 &&
                  offsetof(CraftWeapon, rackReload) == 6 && offsetof(CraftWeapon, rackTargetTime) == 12,
              "craft record steering, countdown and turret fields");

enum { OBJECT_AXIS_FORWARD = 0, OBJECT_AXIS_SIDE = 1, OBJECT_AXIS_UP = 2 };

// The objects a mover may touch soon, nearest contact first (equal times in insertion order).
enum { PROXIMITY_LIST_CAPACITY = 16 };
struct ProximityList {
    uint8_t count;
    int32_t contactTicks[PROXIMITY_LIST_CAPACITY];  // may be 0 or below: overlap, expired, a bonus
    uint16_t slots[PROXIMITY_LIST_CAPACITY];
    int32_t refreshCountdown;  // ticks until the list is rebuilt
};
static_assert(sizeof(ProximityList) == 104 && offsetof(ProximityList, contactTicks) == 4 &&
                  offsetof(ProximityList, slots) == 68 && offsetof(ProximityList, refreshCountdown) == 100,
              "proximity list layout");

// Everything that moves; saved field by field, so it keeps natural alignment.
struct MobileObject {
    uint8_t motionClass;  // 0 craft, 1 live projectile, 5 effect  // 0 normal flight, 3 detached component, 5 effect or
                          // marker
    int32_t modelSize;
    int32_t lastUpdateTime;
    int32_t prevWorldPos[3];
    ProximityList proximity;
    int16_t rollRate;
    int16_t spinRate;
    uint16_t spinRateRemainder;
    uint16_t spinRateDecay;
    int16_t spinAngle;
    uint16_t speed;
    uint16_t speedFraction;  // Q16 part of a speed unit carried between steps
    uint8_t flags;           // bit 0 reversing
    int16_t spawnWord;
    uint32_t strength;
    uint32_t lifetime;   // ticks left, 0 unlimited; an explosion's age
    uint16_t link;       // whole game seconds since the object appeared
    uint16_t ownerSlot;  // 0xFFFF none
    uint16_t originType;
    uint8_t iff;  // 255 none
    uint8_t team;
    uint8_t nodeSwitchIndex;  // which child a switch node of the model draws
    uint16_t flightClass;
    int32_t containingObject;
    uint8_t driftActive;
    uint16_t driftSpeed, driftRemainder, driftDecay;
    int16_t driftDir[3];
    int16_t spinPivot[3];  // cleared when a death spin starts
    float spinAxis[3];
    uint8_t moveDirDirty;
    int16_t moveDir[3];
    uint8_t orientDirty;
    int16_t axes[3][3];  // Q15 rows: forward, side, up (OBJECT_AXIS_*)
    WarheadGuidance *warheadGuidance;
    CraftRecord *craft;
    MobileObjectCharData *charData;  // null unless a restored world state carries one
};

// Allocated at mission start; null and 0 between missions. Each pointer comes from the locked
// tagged handle beside it.
extern ObjectSlot *g_objectTable;
extern uint16_t g_objectTableHandle;
extern int32_t g_objectTableSlotCount;
extern MobileObject *g_mobileObjectPoolBase;
extern uint16_t g_mobileObjectPoolHandle;
extern CraftRecord *g_craftDataPoolBase;
extern uint16_t g_craftDataPoolHandle;
extern WarheadGuidance *g_warheadGuidancePoolBase;
extern uint16_t g_warheadGuidancePoolHandle;
extern MobileObjectCharData *g_mobileObjectCharDataPool;
extern uint16_t g_mobileObjectCharDataHandle;  // never allocated
extern uint16_t g_nextObjectSignature;
// Counts the writes that may give a slot an owning player or its craft a controller link while
// the AI steps (a slot's state copied over another's, a craft made for or taken by a player):
// the AI's list of such slots, made once a step, is made again after one. Writes between steps
// (a restored world, a film's rollback) need no count: each step makes its list afresh.
extern uint32_t g_objectLinkOrOwnerWrites;
// Counts the writes while the AI steps that may change the use, place or controller aim of a slot
// other than the thinking craft's own (a slot cleared, copied over or made, a boarder's think run
// from the boarded craft's): the AI's check of the craft slots, which otherwise reads again only
// the slots of the craft that thought since its last check, reads every slot after one. A writer
// that changes another slot's use, position, records, target or manoeuvre while a step runs must
// count it.
extern uint32_t g_objectPlaceOrAimWrites;
// Records each pool holds, set with the pool (mission start-up, Object_UsePools), 0 without it:
// a saved world's references are checked against them.
extern int32_t g_mobileObjectPoolRecords, g_craftDataPoolRecords, g_warheadGuidancePoolRecords;
// The caller's arrays as the mobile-object, craft and guidance pools (null and 0 for none).
void Object_UsePools(MobileObject *mobiles, int32_t mobile_records, CraftRecord *crafts, int32_t craft_records,
                     WarheadGuidance *guidance, int32_t guidance_records);

#define OBJECT_TABLE_TAG "OBJECTSHANDLE"
#define OBJECT_MOBILE_TAG "MOBILEOBJHANDLE"
#define OBJECT_CHARS_TAG "CHARSHANDLE"
#define OBJECT_CRAFTS_TAG "CRAFTSHANDLE"
#define OBJECT_WARHEADS_TAG "WARHEADSHANDLE"

enum {
    OBJECT_GENUS_COUNT = 22,
    OBJECT_LOCAL_DEBRIS_SLOTS = 8,
    OBJECT_LOCAL_EFFECT_SLOTS = 24,
    OBJECT_STATIC_SLOTS_PER_REGION = 128,
    // The most slots a table can have: five regions with the training junk, eight players'
    // projectiles and the static slots each, and the local transient slots.
    OBJECT_MAX_TABLE_SLOTS = 5 * (96 + 224 + 12 * 8 + 96 + 64 + OBJECT_STATIC_SLOTS_PER_REGION) +
                             OBJECT_LOCAL_DEBRIS_SLOTS + OBJECT_LOCAL_EFFECT_SLOTS,
};

// Whether the flight view drew the slot's object in its last frame: the hardware path marks the
// objects it draws, the software path none. The simulation shows hit sparks and debris bursts
// only on a drawn craft and asks here, never the renderer; 0 outside the table.
int Object_DrawnThisFrame(int32_t slot);
void Object_SetDrawnThisFrame(int32_t slot, int drawn);
// No slot drawn: with each new table and each flight's render records.
void Object_ClearDrawnThisFrame(void);

// Pool sizes of the mission (G regions, P flight players); set by mission start-up.
extern int32_t g_craftObjectSlotsPerRegion;
extern int32_t g_craftObjectSlotsTotal;
extern int32_t g_salvageJunkObjectSlotsPerRegion;
extern int32_t g_salvageJunkObjectSlotsTotal;
extern int32_t g_playerProjectileSlotsTotal;
extern int32_t g_sharedPlayerProjectileSlotsPerRegion;
extern int32_t g_projectileObjectSlotsPerRegion;
extern int32_t g_projectileObjectSlotsTotal;
extern int32_t g_debrisObjectSlotsTotal;
extern int32_t g_explosionObjectSlotsTotal;
extern int32_t g_mobileObjectCharDataCount;
extern int32_t g_regionMainObjectSlotsTotal;
extern int32_t g_regionStaticObjectSlotsTotal;
extern int32_t g_localDebrisObjectSlotsTotal;
extern int32_t g_localEffectObjectSlotsTotal;
extern int32_t g_localDebrisSlotEnd;
extern int32_t g_localEffectSlotStart;
extern int32_t g_missionRegionCount;
extern int32_t g_activeMissionRegionCount;  // regions less one
extern int32_t g_objectSlotsPerRegion;
extern int32_t g_mainObjectSlotsPerRegion;
extern int32_t g_regionObjectSlotEnd;  // end of the last region's block
extern int32_t g_localTransientSlotStart;
extern int32_t g_localTransientSlotEnd;
extern int32_t g_localDebrisRecycleSlotCursor;  // the next local debris slot to reuse

// Slot ranges of the current region ("end" is one past the last slot).
extern int32_t regionIdx;
extern int32_t g_regionMainObjectSlotStart;
extern int32_t g_activeRegionObjectSlotStart;
extern int32_t g_activeRegionCraftObjectSlotEnd;
extern int32_t g_projectileObjectSlotStart, g_projectileObjectSlotEnd;
extern int32_t g_salvageJunkObjectSlotStart, g_salvageJunkObjectSlotEnd;
extern int32_t g_debrisObjectSlotStart, g_debrisObjectSlotEnd;
extern int32_t g_explosionObjectSlotStart, g_explosionObjectSlotEnd;
extern int32_t g_mobileObjectCharDataSlotStart, g_mobileObjectCharDataSlotEnd;
extern int32_t g_regionMainObjectSlotEnd;
extern int32_t g_objScanStart;
extern int32_t g_regionStaticObjectSlotEnd;

struct ObjectSlotRange {
    uint32_t first, end;
};
extern ObjectSlotRange g_objectSlotRangeByGenus[OBJECT_GENUS_COUNT];

// Sizes every pool for G regions and P players (training: the obstacle course's pools).
void Object_SizePools(int32_t regions, int32_t players, int32_t training);
// Makes the region current: its slot ranges and the per-genus ranges; the end of genus 6.
int32_t Mission_SetActiveRegionObjectRanges(int32_t region);
// No object table and no pools: every handle, pool size and slot range 0, the table as it is
// before a mission's start-up sizes and links it.
void Object_ResetTable(void);
// The caller's table of `slots` slots as one region (at least 8): the first three quarters main
// slots (craft the first half, then projectiles, debris and explosions 2:1:1), the rest static;
// the local transient range empty, the genus ranges not yet set.
void Object_UseOneRegionTable(ObjectSlot *table, int32_t slots);

// The slot when it is inside the table and holds an object, else null (asked of every slot of
// the searches' walks, so defined here).
inline ObjectSlot *Object_LiveSlot(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    ObjectSlot *o = &g_objectTable[slot];
    return o->objectType ? o : nullptr;
}
// The craft record of a live slot, else null.
inline CraftRecord *Object_LiveCraft(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}
// The craft record behind a slot of the table, free or live; null for a slot without one.
CraftRecord *Object_SlotCraft(int32_t slot);
// The next object signature; after 0xFFFF the counter goes on at 2.
uint16_t Object_TakeNextSignature(void);

// Slot allocation: each returns the slot, or all ones (0xFFFF) when the range is full and then
// changes nothing. Slots of shared ranges carry signature 1 while several players fly or a film
// records or plays, until their creator stamps the real one.
uint16_t Object_FindFreeMissionSlot(void);
// A free slot of the genus range of the active region: owner none, model size 0, proximity
// list empty. Only for genera whose slots have a mobile object.
uint16_t Object_AllocSlotForGenus(int32_t genus);
// A free local transient slot (never synchronised); only while the local player's region is the
// one being processed.
uint16_t Object_AllocLocalTransientSlot(void);
// The source's records onto the destination; each slot keeps its own record pointers.
void Object_CopyStatePreservingStorage(int32_t dst, int32_t src);
// Frees the slot: its entry, the mobile object up to the spin axis, the craft record's first 937
// bytes, the guidance and character records. 0xFFFF does nothing.
void Object_ClearSlotState(int32_t slot);

// Objects spawned from others; the slot, or 0xFFFF (-1) when none was made.
uint16_t FlightObject_SpawnEscapePodOrPilot(int32_t craft_slot);
uint16_t Object_SpawnDetachedComponent(int32_t parent, int32_t component);
int32_t Object_SpawnEffectFragment(int32_t parent);
// Draws on GameRand2 only, so it never disturbs the synchronised generator.
uint16_t Object_SpawnLocalEffectFragment(int32_t parent);
// 1-6 explosion sprites along the object; a full effects range gives up its first effect that
// is not a sprite.
void Object_SpawnExplosionSpriteCloud(ObjectSlot *object);
void MobileObject_SetRandomSpinAxis(int32_t slot);
// The three values times 1/32768 made unit length; all zero gives (0, 0, 1).
void Object_UnitSpinAxis(const int16_t values[3], float axis[3]);
// Adds trig2_xmovedist, trig2_ymovedist, trig2_zmovedist, each axis kept within ±16,777,216.
void Object_AddTrigMoveDeltaAndClampWorldPosition(ObjectSlot *object);
// Heading and pitch into trig2_xyangle and targetPitch toward the centre of the target's
// component mesh; the rough distance.
uint32_t Object_DirectionAndDistanceToMeshCenter(int32_t from_slot, int32_t to_slot, int32_t mesh);

// Nonzero for a player-flown craft below the end of the active region's craft range whose
// working beam of the hiding kind is on and charged.
int32_t Object_HasActiveDecoyBeam(int32_t slot);
// The object's team (its mobile object's, else its flight group's) differs from the team and
// the team's relation toward it is hostile; teams outside 0-9 have no relations.
int32_t Object_IsHostileToTeam(int32_t slot, int32_t team);
// The object's team is the team or the team's relation toward it is allied.
int32_t Object_IsFriendlyToTeam(int32_t slot, int32_t team);
// The object's team (its mobile object's, else its flight group's); -1 for a free slot.
int32_t Object_GetTeam(int32_t slot);

// The loadout tables: warhead object type and Q16 share of launcher capacity by the group's
// warhead code, hit points by component mesh type, components a platform's beam setting knocks
// out (object types 153-157).
enum { CRAFT_WARHEAD_CODES = 12, CRAFT_RECORD_CLEARED_BYTES = 937 };
extern const uint16_t g_warheadTypeIds[CRAFT_WARHEAD_CODES];
extern const uint16_t g_warheadAmmoCounts[16];
extern const uint8_t g_meshTypeComponentMaxHp[32];
extern const uint8_t g_platformBeamDisabledComponentIds[5][12];
// Creation defaults shared by every craft record: component hit points for the meshes (0-47)
// the test passes, the AI controller with its seed from GameRand, the counted block after it.
void Craft_InitComponentHitPoints(CraftRecord *craft, uint16_t type, int32_t (*damageable)(int32_t, int32_t));
void Craft_InitAiController(CraftRecord *craft, int32_t think_interval);
void Craft_InitCreationBlock(CraftRecord *craft);
// A new craft's engines all work, it tows nothing and its nose answers the pitch requests at
// once: the engine output share, the agility scale and the pitch ramp at full. The loadout clears
// the scales and nothing grows the pitch ramp, so without this a computer craft would neither
// speed up, nor turn, nor pitch.
void Craft_SetFullSteeringScales(CraftRecord *craft);
// The engine emitters of a model: its glow count, at most CRAFT_ENGINE_EMITTERS (0 without a
// model); and their full health, the model's emitter strength (255, not tracked, when it has none).
int32_t Craft_EngineEmitterCount(const ModelDef *def);
uint8_t Craft_EngineEmitterFullHealth(const ModelDef *def);
// A new craft: all CRAFT_ENGINE_EMITTERS emitters at the model's full health (its glows may not
// be counted yet when the craft is made).
void Craft_InitEngineEmitters(CraftRecord *craft, const ModelDef *def);
// A repaired craft: the emitters of the model's glows back to full health, the engine output full.
void Craft_RestoreEngineEmitters(CraftRecord *craft, const ModelDef *def);
// The model's speed and performance words into a new craft: perfA is the roll rate, perfB the
// pitch rate and perfC the turn rate, which the steering reads as rollAccel, pitchLoopRate and
// headingAccel; nothing else sets those, and a craft without them never turns.
void Craft_SetModelPerformance(CraftRecord *craft, const ModelDef *def);
// The objects a craft has boarded: boardingsMade counts them (at most 9 counted) and up to ten
// signatures are kept in spare cells of the record; entries outside 0-9 read 0.
constexpr int32_t CRAFT_BOARDED_SIGNATURES = 10;
uint16_t Craft_GetBoardedSignature(const CraftRecord *craft, int32_t index);
void Craft_SetBoardedSignature(CraftRecord *craft, int32_t index, uint16_t signature);
// The object type and team a player's type scan names (u16 each, in spare cells of the record).
uint16_t Craft_GetPlayerTargetType(const CraftRecord *craft);
uint16_t Craft_GetPlayerTargetTeam(const CraftRecord *craft);
void Craft_SetPlayerTargetTypeAndTeam(CraftRecord *craft, uint16_t type, uint16_t team);
// The reload countdown of warhead system 0 or 1 (warheadCooldown, ticks); other systems read 0.
int16_t Craft_GetWarheadReload(const CraftRecord *craft, int32_t system);
void Craft_SetWarheadReload(CraftRecord *craft, int32_t system, int16_t ticks);
// A hostile disruption jams the craft's weapons while its kind-2 beam load is nonzero.
int32_t Craft_WeaponsDisrupted(const CraftRecord *craft);
// Twice the shield strength of the model definition of the slot's craft; 0 without one.
int32_t Craft_GetObjectMaxShield(int32_t slot);

// Puts `next` where its own point (model axes) meets the carrier's point, both turned by their
// objects' orientations; each axis kept within ±16,777,216.
void Object_HangOnPoint(int32_t carrier, const int32_t carrier_point[3], int32_t next, const int32_t own_point[3]);

// Projectile object types 280-306: homing profiles by type and the speed change and turn rate
// per game second of each profile (base of the type + homing level).
enum { PROJECTILE_FIRST_TYPE = 280, PROJECTILE_TYPE_COUNT = 27 };
extern const uint8_t g_projectileHomingProfileBaseByObjectType[PROJECTILE_TYPE_COUNT];
extern const uint16_t g_projectileHomingSpeedAdjustRateByProfile[48];
extern const uint16_t g_projectileHomingTurnRateByProfile[48];
int32_t Projectile_HomingProfileBase(int32_t object_type);
// Types whose end of life removes them without a burst: 280-285, 290, 300 and 306.
int32_t Projectile_VanishesAtEnd(int32_t object_type);

// Ages, finishes, turns and moves every main slot of the active region in ascending order, or
// only g_singleObjectUpdateOverrideIdx when it is not -1 (its prevWorldPos then stays). Objects
// with their own clock (lastUpdateTime) move by the ticks since their last update.
void Object_UpdateLifetimeAndMovement(void);
