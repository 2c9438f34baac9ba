// The remastered HUD layers.
#pragma once

#include <stdint.h>

struct KelvoVfs;

// Stand-ins until the HUD is built: nothing to load, success; nothing to release.
int QorRemasterHud_Init(KelvoVfs *vfs);
void QorRemasterHud_Shutdown(void);
