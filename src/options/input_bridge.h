// Feeds the frame's platform input to the front end.
#pragma once

#include <stdint.h>

void QorInputBridge_UpdateFrontend(void);

int32_t DInput_Init(void);
void DInput_Shutdown(void);
