// Which controller the game uses and how its controls map to the game's.
#pragma once

struct QorControllerOptions;

void QorControllerMapping_SetOptions(const QorControllerOptions *options);
