#include "options/game_config.h"

#include "options/modern_input_options.h"

void Config_ApplyModernInputOptions(const QorModernInputOptions *) {}

GameConfig g_gameConfig;

// Until config.cfg is read, the record keeps what it holds (the controller actions copied in).
void Config_Load(void) {}
