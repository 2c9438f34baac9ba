// The flight's part of the frame snapshot.
#pragma once

void QorSnapshot_CaptureFlight(void);
