// The front end and the world as the snapshot reads them: its clip rectangle, glyph fade,
// restore flag, lights and cursor.
#pragma once

#include <stdint.h>

void QorSnapshotCapture_InstallSources(void);
