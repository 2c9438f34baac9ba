// Feeds the frame's platform input to the front end.
#pragma once

void QorInputBridge_UpdateFrontend(void);
