// The multiplayer session's packet pump.
#pragma once

// No packets ever arrive yet: 0.
int Net_PumpIncomingPackets(void);
