// Every integer math entry point on arbitrary operands: none may trap (division by zero, the
// least value divided by -1) or read outside its tables, whatever the game hands it.
#include <stdint.h>
#include <string.h>

#include "flight/flight_view.h"
#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int32_t v[4] = {0, 0, 0, 0};
    if (size) memcpy(v, data, size < sizeof v ? size : sizeof v);
    uint16_t a = (uint16_t)v[1], b = (uint16_t)v[2];
    trig2_arctan(v[0], v[1]);
    trig2_ctop2dim(v[1], v[2]);
    trig2_ctop(v[0], v[1], v[2]);
    trig2_movexyz(a, b, (uint16_t)v[3]);
    trig2_rho = v[0];
    trig2_theta = a;
    trig2_phi = b;
    trig2_ptoc3dim();
    trig2_sinewordmult((int16_t)v[0], a);
    trig2_cosinedwordmult(v[0], b);
    trig2_arcsin((int16_t)v[3]);
    trig2_calcsineofangle(a);
    MATH2_fraction((uint32_t)v[0], (uint32_t)v[1]);
    MATH2_longfraction((uint32_t)v[0], (uint32_t)v[1]);
    MATH2_divide((uint32_t)v[0], (uint32_t)v[1]);
    MATH2_percentage((uint32_t)v[0], (uint32_t)v[1]);
    MATH2_ABoverC32(v[0], v[1], v[2]);
    MATH2_mphconvert((int16_t)v[0], (uint32_t)v[3]);
    g_radarEllipseClampRadius = (uint16_t)v[3];
    perspShift = v[3] >> 16;
    MATH2_getradarcoord(v[0], v[1], v[2]);
    perspShift = 9;
    return 0;
}
