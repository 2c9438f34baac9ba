// Fixed-point helpers of the game: 16-bit fractions (0xFFFF stands for exactly 1.0), scaled
// quotients and the cockpit radar's blip placement. Results must match the game bit for bit.
#pragma once

#include <stdint.h>

extern int16_t radarx, radary;
extern uint8_t g_radarEllipseClampTable[37][2];
// What the radar projection reads: the flight view's perspective shift and the HUD's radar radius.
extern int32_t perspShift;
extern uint16_t g_radarEllipseClampRadius;

uint32_t MATH2_fraction(uint32_t a, uint32_t f);
uint32_t MATH2_longfraction(uint32_t a, uint32_t f);
uint32_t MATH2_divide(uint32_t a, uint32_t b);
uint32_t MATH2_percentage(uint32_t a, uint32_t b);
int32_t MATH2_ABoverC32(int32_t a, int32_t b, int32_t c);
uint32_t MATH2_mphconvert(int16_t speed, uint32_t divisor);
int16_t MATH2_getradarcoord(int32_t x, int32_t y, int32_t distance);
