#include "combat/collision.h"

int32_t g_collideSweepAllowUnownedTargets;
float g_collideRicochetDamageScale = 1.0f;
