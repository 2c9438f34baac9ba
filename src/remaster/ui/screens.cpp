/*
 * Init reports success without reading its argument; Shutdown does nothing.
 */
#include "remaster/ui/screens.h"

int QorRemasterHud_Init(KelvoVfs *) { return 1; }
void QorRemasterHud_Shutdown(void) {}
