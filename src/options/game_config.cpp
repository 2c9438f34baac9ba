#include "options/game_config.h"

#include "options/modern_input_options.h"

void Config_ApplyModernInputOptions(const QorModernInputOptions *) {}

GameConfig g_gameConfig;

// Until config.cfg is read, the record keeps what it holds (the controller actions copied in).
void Config_Load(void) {}

// The default sound-effect volume until the options datapad is built.
int32_t GameConfig_GetSfxDatapadVolume(void) { return 10; }
