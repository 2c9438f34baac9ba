// The emulation's host hooks: the joystick source behind the multimedia joystick functions and
// the rumble provider behind force feedback. Both are registered once by the game's controller
// code at port start-up.
#pragma once

#include <stdint.h>

// One joystick sample as the source fills it.
struct KelvoCompatJoystickState {
    uint32_t axes[4];  // X, Y, Z, R: 0 ... 0xFFFF
    uint32_t buttons;  // bit i for button i + 1
    uint32_t button_count;
    int32_t pov;  // -1 centred, else 0 up, 1 right, 2 down, 3 left
    int32_t has_pov;
    const char *name;  // may be null
};

// Fills the sample; non-zero when a joystick was sampled.
typedef int (*KelvoCompatJoystickSourceFn)(KelvoCompatJoystickState *state, void *context);

struct KelvoCompatRumbleProvider {
    int (*has_rumble)(void *context);
    uint32_t (*controller_instance)(void *context);
    // Strengths 0 ... 0xFFFF; a duration of 0xFFFFFFFF lasts until changed; (0, 0, 0) stops.
    int (*rumble)(uint16_t low_frequency, uint16_t high_frequency, uint32_t duration_ms, void *context);
    void *context;
};
static_assert(sizeof(KelvoCompatRumbleProvider) == 32, "the provider is four pointers");

extern KelvoCompatJoystickSourceFn g_joystick_source;
extern void *g_joystick_source_user;
extern KelvoCompatRumbleProvider g_rumble_provider;
extern int32_t g_rumble_provider_set;

// A null callback removes the source.
void KelvoCompat_SetJoystickSource(KelvoCompatJoystickSourceFn callback, void *context);
// 1 when a provider was stored, 0 when cleared (null).
int KelvoCompat_SetRumbleProvider(const KelvoCompatRumbleProvider *provider);

// ---- Graphics emulation hooks ----------------------------------------------------------------

#include "platform/window.h"

// Where a classic frame of the given size lands in the presentation, in output pixels.
typedef KelvoRect (*KelvoDx5PresentationRectFn)(void *context, int32_t width, int32_t height);
// Told of every presented classic frame; its result is passed through.
typedef int (*KelvoDx5PresentFn)(void *context, int32_t width, int32_t height);

struct KelvoDx5Config {
    void *context;
    KelvoDx5PresentationRectFn presentation_rect;  // may be null
    KelvoDx5PresentFn present;                     // may be null
};

extern KelvoDx5Config g_dx5Config;

// Copies the hooks; null clears them. Called once before the first DirectDraw object exists.
void KelvoDx5_Configure(const KelvoDx5Config *config);
// The hook's rectangle, or (0, 0, width, height) without one.
KelvoRect KelvoDx5_PresentationRect(int32_t width, int32_t height);
// The hook's result, or 0 without one.
int KelvoDx5_NotifyPresent(int32_t width, int32_t height);
// Drops the Direct3D caches, the presentation state and the retained frame, and clears the hooks.
// Objects the game still holds are left alone.
void KelvoDx5_Shutdown(void);
