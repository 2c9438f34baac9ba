#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#define FSR_FP16
#include "fsr3_accumulate.glsl"
