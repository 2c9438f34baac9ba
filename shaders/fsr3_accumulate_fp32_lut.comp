#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#define WRITE_OUTPUT
#include "fsr3_accumulate.glsl"
