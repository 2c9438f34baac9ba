// The craft turn of the player's input, free of gimbal lock at vertical attitudes.
#pragma once

#include <stdint.h>

// Turns heading, pitch and roll (16-bit angles in the object conventions) by the pitch change
// about the craft's own side axis and then by the yaw change about its own up axis.
void QorOrientation_ApplyPitchYaw(int16_t *out_heading, int16_t *out_pitch, int16_t *out_roll, int16_t heading,
                                  int16_t pitch, int16_t roll, int16_t dpitch, int16_t dyaw);
