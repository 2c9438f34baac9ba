// Trigonometry on 16-bit game angles (0x10000 a full turn) through three integer tables.
// Headings run from +y toward +x, mathematical angles from +x toward +y, pitches from +z
// (0x4000 level). The conversions leave their results in the trig2_ globals below; every call
// overwrites them, so they belong to the game thread.
#pragma once

#include <stdint.h>

extern const uint16_t g_sinTable[528];
extern const uint16_t g_arctantable[258];
extern const uint16_t g_squarerootable[272];
extern const float g_trig2AngleToRadians;
extern const double g_trig2Q15Scale;

extern int16_t trig2_signx, trig2_signy, trig2_signz;
extern int16_t trig2_signswap;
extern uint32_t trig2_divisorhilo;
extern uint16_t trig2_angleplane;
extern uint32_t trig2_polardistance;
extern uint16_t trig2_xyangle;
extern uint16_t targetPitch;
extern int32_t trig2_xoffset, trig2_yoffset, trig2_zoffset;
extern int32_t trig2_xmovedist, trig2_ymovedist, trig2_zmovedist;
extern int32_t trig2_rho;
extern uint16_t trig2_theta, trig2_phi;

// First-quadrant angle of legs a, b >= 0 from the a axis toward the b axis (0..0x4000).
void trig2_calcarctan_core(uint32_t a, uint32_t b, uint16_t *out_angle, int32_t *out_index);
uint16_t trig2_arctan(int32_t x, int32_t y);
uint16_t trig2_ctop2dim(int32_t x, int32_t y);
uint16_t trig2_ctop(int32_t x, int32_t y, int32_t z);
int32_t trig2_movexyz(uint16_t distance, uint16_t heading, uint16_t pitch);
void trig2_ptoc3dim(void);
int16_t trig2_sinewordmult(int16_t v, uint16_t angle);
int16_t trig2_cosinewordmult(int16_t v, uint16_t angle);
int32_t trig2_sinedwordmult(int32_t v, uint16_t angle);
int32_t trig2_cosinedwordmult(int32_t v, uint16_t angle);
// Angle whose cosine is s / 32768, 0..0x8000, in the low 16 bits.
int32_t trig2_arcsin(int16_t s);
uint16_t trig2_w_arcsin(int16_t s);
int32_t trig2_getsignedsin(int16_t angle);
int32_t trig2_getsignedcos(int16_t angle);
uint16_t trig2_calcsineofangle(uint16_t angle);
