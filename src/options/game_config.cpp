#include "options/game_config.h"

#include "options/modern_input_options.h"

void Config_ApplyModernInputOptions(const QorModernInputOptions *) {}

GameConfig g_gameConfig;

// Until config.cfg is read, the record keeps what it holds (the controller actions copied in).
void Config_Load(void) {}

// The default sound-effect volume until the options datapad is built.
int32_t GameConfig_GetSfxDatapadVolume(void) { return 10; }

int32_t Config_GetSinglePlayerHardware3D(void) { return g_gameConfig.hardware_3d[0]; }
void Config_SetSinglePlayerHardware3D(int32_t value) { g_gameConfig.hardware_3d[0] = value; }
