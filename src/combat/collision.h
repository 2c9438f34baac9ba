// Collision against model geometry, the candidate lists of the broad phase, the pair tests, the
// per-step collision pass and the damage it deals. Game thread only: every test goes through one
// shared staging record, so a caller that runs inside another test saves and restores it.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct OptModel;
struct OptNode;

// Whether a swept test may hit targets that no one owns; a flight start turns it off.
extern int32_t g_collideSweepAllowUnownedTargets;
// Scale of the damage a ricochet does; a flight start sets 1.0.
extern float g_collideRicochetDamageScale;

// The collision pass of the active region.
void collide_collisions(void);
// The checks of a player's own craft i before its list is worked: engine wash every 30 ticks,
// target inspection, hangar and buoy prompts. 1 when the craft is skipped this step (jumping out).
int32_t collide_RunPlayerChecks(int32_t player, int32_t i);
// The last mirrored docking-point distance of the pass (65,535 at its start).
extern int32_t g_collideLastMirroredDockDistance;

extern int32_t g_flightCollisionsEnabled;

// What the last hit left: the hit point, the face's normal and its first vertex (the two
// pointers point into the plane, from the flight start on), and, for a hit found in world
// space, its segment. Damage and the glow marks read it at once.
extern float g_collisionHitPlane[9];
extern float *g_collisionHitNormal;
extern float *g_collisionHitFaceVertex;
extern int16_t g_collisionHitInWorld;  // 1 after a hit found in world space
extern int32_t g_collisionHitSegmentStart[3], g_collisionHitSegmentEnd[3];

// ---- Candidate lists ----

// The octagonal length of (dx, dy, dz): the largest absolute component plus a quarter of each
// of the other two; when the two largest are equal the third axis leads. The last result also
// stands in g_approxDist.
uint32_t collide_roughdistance3d(int32_t dx, int32_t dy, int32_t dz);
uint32_t collide_roughdistance3du(uint32_t a, uint32_t b, uint32_t c);
extern int32_t g_approxDist;
// The speed a contact-time estimate uses, in Q12.
int32_t collide_GetMobileObjectProximitySpeedQ12(int32_t slot);
// Enters (or updates) the candidate in the list owned by `slot`, sorted by ticks to contact.
void collide_InsertMobileObjectProximityCandidate(struct ProximityList *list, int32_t slot, int32_t candidate);
// The rebuild of the slot's list; some kinds also enter themselves in other objects' lists.
void collide_RefreshMobileObjectProximityCandidates(struct ProximityList *list, int32_t slot);
// A slot with mobile data gets an empty list rebuilt on the next pass; a slot without enters
// every player-flown craft's list.
void collide_ResetObjectProximityForSlot(int32_t slot);
// Resets the lists of every object in the slot's own list (taken once at the start).
void collide_ResetNeighborProximityLists(int32_t slot);

// ---- Staging record and swept model tests ----

// Inputs: the mover now (probe) and at the step's start, the other object at start and now.
extern int32_t g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY, g_collisionSegmentStartWorldZ;
extern int32_t g_collisionProbeWorldX, g_collisionProbeWorldY, g_collisionProbeWorldZ;
extern int32_t g_collisionSweepStartX, g_collisionSweepStartY, g_collisionSweepStartZ;
extern int32_t g_collisionSweepEndX, g_collisionSweepEndY, g_collisionSweepEndZ;
// Output: the hit point as an offset from the segment start.
extern int32_t g_collisionHitOffsetX, g_collisionHitOffsetY, g_collisionHitOffsetZ;
extern float g_collideSweepWalkerStart[3], g_collideSweepWalkerEnd[3];
extern float g_collideSweepLocalStart[3], g_collideSweepLocalEnd[3];
extern float g_collideSweepHitFraction;  // 2 before a test
extern int32_t g_collideSweepHitMeshOrdinal, g_collideSweepCurrentMeshOrdinal;
extern const OptNode *g_collideCurrentMeshVertsNode;
extern float g_collideCurrentMeshRotationAngle;
extern const void *g_collideCurrentRotScaleData;
extern float g_collidePlaneEpsilonPos, g_collidePlaneEpsilonNeg;
extern float g_collideSweepHitBackoff;
extern float g_collideQ15ToUnitScale;
extern float g_collideLooseSweepEdgeThreshold;
extern int32_t g_collideFaceGroupChildSelector;  // 0 all, n > 0 child n, -1 none
extern int32_t g_collisionStagedModelProbe;
extern int32_t g_collideSweepRejectNearStartHits;
extern int32_t g_collideSweepSkipSdsMeshOrdinal;
extern int32_t g_collideUpdateCollisionObjLink;
extern int32_t g_collideSweepAuxHardpointIdx;  // -1 none
extern int32_t g_collideSweepAuxHardpointWorldOffsetX, g_collideSweepAuxHardpointWorldOffsetY,
    g_collideSweepAuxHardpointWorldOffsetZ;
// The glow marks' world-segment mode (glow_mark.h) is 1 after a box-test hit, 0 after a face hit.
// What the pass copies from the glow-mark scratch after each pair test.
extern float g_collisionImpactEffectNormal[3], g_collisionImpactEffectCenter[3];

// Every value of the staging record, for callers that test inside another caller's use.
struct CollisionStaging {
    int32_t probe[3], segmentStart[3], sweepStart[3], sweepEnd[3], hitOffset[3];
    float walkerStart[3], walkerEnd[3], localStart[3], localEnd[3];
    float hitFraction;
    int32_t hitMeshOrdinal, currentMeshOrdinal;
    int32_t stagedModelProbe;
    int32_t auxIndex, auxOffset[3];
    int16_t worldSegmentMode;
};
void collide_SaveStaging(CollisionStaging *out);
void collide_RestoreStaging(const CollisionStaging *in);

// The hit mesh number (1-based; 0 none) of the mover's staged segment against the target's
// model; a hit leaves the hit offset along the unshifted segment.
int32_t collide_CheckSweptModelCollision(int32_t mover, int32_t target);
// The same for the segment from `from` to `to` against the target standing still; the staging
// is left as it was.
int32_t collide_CheckSegmentAgainstStillModel(int32_t mover, int32_t target, const int32_t from[3],
                                              const int32_t to[3]);
// Stages the segment from `from` to `to` against the live target standing still (no save).
void collide_StageSegmentAgainstStillModel(int32_t target, const int32_t from[3], const int32_t to[3]);
void collide_TransformSweepToModelLocal(int32_t target, const int32_t probe[3], const int32_t start[3]);
void collide_TestSweepAgainstModelMeshes(int32_t mover, int32_t target, OptModel *model);
// Both walkers return nonzero to stop the walk of the remaining siblings.
int32_t collide_TestSweepAgainstOptNode(OptModel *model, OptNode *node);
int32_t collide_TestSweepAgainstOptNodeLoose(OptModel *model, OptNode *node);
// 1 when the segment reaches the face plane through p; the fraction along it in `out`.
int32_t collide_IntersectSegmentWithFacePlane(const float n[3], const float p[3], const float start[3],
                                              const float end[3], float *out);
// 1 when the point lies inside the face (either winding); `face` is its four vertex indices.
int32_t collide_PointInFacePolygon(const float n[3], const float *verts, const int32_t face[4], const float point[3]);
// The hit mesh number of a segment given in the target's model frame.
int32_t collide_CheckLocalSweepAgainstObjectModel(int32_t viewer, int32_t target, const float end[3],
                                                  const float start[3], int32_t skipped_node, int32_t strict);
void collide_TransformHitIntoObjectLocalFrame(int32_t slot, int32_t *nx, int32_t *ny, int32_t *nz, int32_t *px,
                                              int32_t *py, int32_t *pz);

// ---- Pair tests ----

// Low 16 bits 0 no hit, else the 1-based hit mesh or 0xFFFF (box hit).
int32_t collide_lasercraftcollide(int32_t mover, int32_t target);
// The same for the mover's last move (from its previous position) against the other's last move,
// both staged here.
int32_t collide_TestMovesAgainstEachOther(int32_t mover, int32_t other);
int32_t static_laserstaticcollide(int32_t mover, int32_t target);
// The target's hit radius against the mover; `flag` 1 normal, 0 enlarged or replaced.
int32_t collide_GetSweptHitRadius(int32_t mover, int32_t target, int32_t *flag);
// 0, or -1 on a hit of the cube of half size h moving with the target.
int32_t collide_checkboxcollision(int32_t h);
// As collide_lasercraftcollide for a predicted shot of rack k; the staging is left as it was.
int32_t collide_targetinrange(int32_t shooter, int32_t target, int32_t rack);
extern int32_t g_asyncFlag;

// ---- Damage ----

// Source codes besides a slot.
enum {
    DAMAGE_SOURCE_NONE = 0xFFFF,  // 131,072 damage
    DAMAGE_SOURCE_COLLISION = -2,
    DAMAGE_SOURCE_AMOUNT = -3,
    DAMAGE_SOURCE_AMOUNT_X256 = -4,
};
// Damages a craft: hit mesh + 1 (0xFFFF none), source slot or code, the amount or (for a slot)
// the shield side. 1 when the caller should play the impact sound. Reseeds GameRand from the
// victim's own seed word for its duration, so the same hits give the same damage.
int32_t collide_damagecraft(int32_t victim, int32_t mesh, int32_t source, int32_t amount, int32_t direction);
void collide_laserhitcraft(int32_t projectile, int32_t victim, int32_t mesh);
// The force-feedback direction in degrees of the staged shot (probe minus segment start) on the
// victim: 0 from the front, 180 from behind, 60/120 from the left and 300/240 from the right
// when the shot comes in more across the craft than along it.
int32_t collide_ShotFeedbackDirection(int32_t victim);
void static_laserhitstatic(int32_t projectile, int32_t target);
void collide_ApplyProximityDamageFalloff(int32_t slot, int32_t damage, int32_t radius, int32_t skip);
// Radius 2 x damage / 3, within 1 .. 32,768.
void collide_ApplyDefaultProximityDamage(int32_t slot, int32_t amount, int32_t skip);
extern float g_proximityDamageFullScale;
// Volatility of each mission team's exploding craft: 0 low, 1 normal, 2 high, 3 "Kaboom!". All
// normal until the mission reader fills it.
extern uint8_t g_missionTeamVolatility[10];
extern int32_t g_craftImpactBounceEnabled;
extern const int16_t g_subsystemRepairDuration[10];
extern const uint16_t g_craftSystemBits[10];
extern const int16_t g_subsystemFailureHudMaskByRandomSlot[16];

// ---- Impact response and proximity effects ----

// Turns the object into an explosion of the type; `with_sound` 1 adds a small-explosion sound
// and a proximity rumble.
void collide_ConvertObjectToExplosion(int32_t slot, int32_t explosion_type, int32_t with_sound);
// Throws the mover off the surface object it hit, from the normal and point the pair test saved.
void collide_applySurfaceRicochet(int32_t mover, int32_t obstacle);
// Turns two craft away from each other; nothing when either slot is 0xFFFF.
void collide_applyCraftImpactBounce(int32_t mover, int32_t obstacle);
// Damages a player craft in the wash of the starship's working engines.
void collide_ApplyEngineWashDamage(int32_t player_object, int32_t starship);
// Jams the craft's lasers when it is near a hostile starship's jamming points or dock.
void collide_ApplyHostileProximityWeaponDisruption(int32_t craft, int32_t starship);
// The starship or static the craft would fly into within `factor` steps, or -1.
int32_t collide_craftstarshipcollision(int32_t craft, int32_t factor);
// The region code (16-19 or 21) of the buoy's designation 0 or 1 when it applies to the player's
// craft, else 0.
int32_t collide_GetHyperRegionDesignationForPlayer(int32_t player_object, int32_t buoy, int32_t designation);
extern const double g_engineWashMinimumIntensity;
extern const float g_engineWashFullIntensity;
