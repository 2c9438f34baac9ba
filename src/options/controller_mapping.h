// Which controller the game uses and how its controls map to the game's.
#pragma once

#include <stdint.h>

struct QorControllerOptions;

void QorControllerMapping_SetOptions(const QorControllerOptions *options);
// 1 once after the selected controller changed.
int QorControllerMapping_ConsumeSelectionChange(void);
void QorControllerMapping_CopySelectedActions(uint8_t out_actions[40]);
void QorModernControllerOptionsScreen_ResetCapture(void);
