#include "frontend/frontend_dialog.h"

// No network packet dismisses a dialog until multiplayer is built.
int FrontendDialog_HasNetworkDismissPacket(void) { return 0; }
