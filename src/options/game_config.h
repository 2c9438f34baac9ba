// The game's own settings record, kept in config.cfg.
#pragma once

struct QorModernInputOptions;

// Copies the controller part of the modern input options into the game settings.
void Config_ApplyModernInputOptions(const QorModernInputOptions *options);
