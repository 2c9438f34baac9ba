// Force feedback: ten effects on the emulated force-feedback joystick, started by the flight's
// events and counted down by its steps, plus a centering spring while effects are enabled. The
// emulation turns every started effect into rumble on the selected controller. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct DInput;
struct DInputFFDevice;
struct DInputEffect;
struct DIDEVICEINSTANCEA;

enum {
    FORCE_FEEDBACK_SLOTS = 10,
    FF_SLOT_SPRING = 0,
    FF_SLOT_WARHEAD = 1,
    FF_SLOT_DIRECTIONAL = 2,
    FF_SLOT_PROXIMITY_FAR = 3,
    FF_SLOT_IMPACT = 4,
    FF_SLOT_LASER = 5,
    FF_SLOT_CRITICAL = 6,
    FF_SLOT_CRITICAL_FOLLOW_UP = 7,
    FF_SLOT_PROXIMITY_NEAR = 8,
    FF_SLOT_PROXIMITY_NEAR_FOLLOW_UP = 9,
};

#pragma pack(push, 1)
struct ForceFeedbackEffectSlot {
    uint8_t playing;
    DInputEffect *effect;     // null when not created
    int32_t countdown_ticks;  // the slot's own countdown length in game ticks
    int32_t remaining_ticks;
    uint8_t standalone;  // 1: not counted down, starts nothing; 0: hands over to the next slot
};
#pragma pack(pop)
static_assert(sizeof(ForceFeedbackEffectSlot) == 18 && offsetof(ForceFeedbackEffectSlot, countdown_ticks) == 9,
              "the slot record is packed");

extern DInput *g_directInputInterface;
extern DInputFFDevice *g_forceFeedbackDevice;
extern uint8_t g_forceFeedbackEffectsEnabled;
extern int32_t g_forceFeedbackStrength;        // 0 ... 10,000; 0 silences everything
extern int32_t g_forceFeedbackCenterStrength;  // 0 ... 10,000
extern uint8_t g_forceFeedbackSuppressEffect7RestartOnce;
extern ForceFeedbackEffectSlot g_forceFeedbackEffects[FORCE_FEEDBACK_SLOTS];

// 1 when a device is ready with at least one effect (also when it was already open).
int ForceFeedback_Init(void);
// Releases the effects, the device and this module's DirectInput object; playing flags stay.
void ForceFeedback_ShutdownDevice(void);
// After a controller or rumble change: shuts down and, with `ff_enabled`, initialises again.
void ForceFeedback_Reconfigure(void);
// Overall strength 0 ... 10,000; 1 when the device took the new gain.
int ForceFeedback_SetStrength(int32_t strength);
int32_t ForceFeedback_GetStrength(void);
// Centering strength 0 ... 10,000; applied (1) only with a device, effects enabled and a
// non-zero strength, else nothing is stored (0).
int ForceFeedback_SetCenteringStrength(int32_t strength);
int32_t ForceFeedback_GetCenteringStrength(void);
void ForceFeedback_StopAllEffects(void);
void ForceFeedback_EnableEffects(void);
// The local craft's speed at the last two steps that the speed effects compare; cleared when a
// player binds a craft.
extern int32_t g_forceFeedbackLocalSpeedSnapshot[2];
// Once per flight step with the step's elapsed game ticks.
void ForceFeedback_UpdateActiveEffects(int32_t ticks);

void ForceFeedback_PlayLaserFireEffect(void);
void ForceFeedback_PlayWarheadFireEffect(void);
void ForceFeedback_PlayLongDirectionalDamageEffect(int32_t angle_degrees);
void ForceFeedback_PlayShortDirectionalDamageEffect(int32_t angle_degrees);
void ForceFeedback_PlayBoardOrPickupReleaseEffect(void);
// Mode 1 an explosion or hit of another object, 0 a nearby explosion; 0xFFFF is no object.
void ForceFeedback_PlayProximityEffectForObject(int32_t mode, uint16_t object);
// The duration is 244 us per unit of the magnitude's size, at least one second.
void ForceFeedback_PlayImpactEffect(int32_t angle_degrees, int16_t magnitude);
void ForceFeedback_PlayHyperspaceOutboundEffect(void);
void ForceFeedback_PlayHyperspaceInboundEffect(void);
void ForceFeedback_PlayCriticalDamageEffect(void *context);
void ForceFeedback_PlayCraftDestructionEffect(void);

// 1 when a force-feedback device is present.
int ForceFeedback_CheckDevice(void);
void ForceFeedback_ReportError(int32_t result);
int32_t ForceFeedback_EnumDeviceCallback(const DIDEVICEINSTANCEA *instance, void *context);
int32_t ForceFeedback_EnumEffectsNoopCallback(const void *info, void *context);
