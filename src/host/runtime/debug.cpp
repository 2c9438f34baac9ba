/*
 * Both sinks return 0 without reading their arguments, and DebugPrintfChannel starts out pointing
 * at one.
 */
#include "host/runtime/debug.h"

int DebugPrintf(const char *, ...) { return 0; }
int DebugPrintfChannel_NoOp(uint32_t, const char *, ...) { return 0; }
DebugPrintfChannelFn DebugPrintfChannel = DebugPrintfChannel_NoOp;
