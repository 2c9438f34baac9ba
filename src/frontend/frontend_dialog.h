// The front end's modal dialogs.
#pragma once

#include <stdint.h>

int FrontendDialog_HasNetworkDismissPacket(void);
