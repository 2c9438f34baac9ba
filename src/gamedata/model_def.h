// The model definitions: each craft kind's names and fixed figures, completed from its model.
#pragma once

#include <stdint.h>

enum { MODEL_DEF_COUNT = 265 };

struct ModelReticleHardpoint {
    uint32_t value_a;
    uint16_t value_b, value_c;
    uint32_t value_d;
};

struct ModelDef {
    char model_name[40];
    uint8_t shield_flag;
    int32_t shield_strength;
    int32_t hull_strength;
    uint16_t speed;
    uint16_t seat_cockpit_types[2];  // object types of the gunner seats' cockpits, 0 none
    uint16_t hud_value_a;
    uint8_t hud_value_b;
    uint16_t hud_values_c[3];
    ModelReticleHardpoint reticle_hardpoints[8];
};

extern ModelDef g_modelDefs[MODEL_DEF_COUNT];
