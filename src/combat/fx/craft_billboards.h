// The drawing half of craft damage (combat/damage.h keeps the damage itself).
#pragma once

#include <stdint.h>

// Before a craft's model is drawn: the flames of its `damageBillboard` frame over each intact
// fuselage mesh, projected at the craft's view position (craft of the active region only).
void Damage_QueueCraftBillboards(int32_t slot);
