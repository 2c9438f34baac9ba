#include "net/net.h"

int Net_PumpIncomingPackets(void) { return 0; }
