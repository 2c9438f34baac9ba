// The sinks of the game's own diagnostic messages: they accept the message and discard it.
#pragma once

#include <stdint.h>

int DebugPrintf(const char *format, ...);
typedef int (*DebugPrintfChannelFn)(uint32_t channel_mask, const char *format, ...);
extern DebugPrintfChannelFn DebugPrintfChannel;
int DebugPrintfChannel_NoOp(uint32_t channel_mask, const char *format, ...);
