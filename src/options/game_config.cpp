#include "options/game_config.h"

#include "options/modern_input_options.h"

void Config_ApplyModernInputOptions(const QorModernInputOptions *) {}

GameConfig g_gameConfig;

void Config_Load(void) { g_gameConfig = GameConfig{}; }
