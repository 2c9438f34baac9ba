// The log: every line goes to SDL's application log as "channel: text". Callable from any thread.
#pragma once

#include <stdarg.h>

enum KelvoLogLevel {
    KELVO_LOG_TRACE = 0,
    KELVO_LOG_VERBOSE = 1,
    KELVO_LOG_DEBUG = 2,
    KELVO_LOG_INFO = 3,
    KELVO_LOG_WARN = 4,
    KELVO_LOG_ERROR = 5,
    KELVO_LOG_CRITICAL = 6,
};

#define KELVO_PRINTF(fmt_index, first_arg) __attribute__((format(__printf__, fmt_index, first_arg)))

void Kelvo_LogMessageV(int level, const char *channel, const char *format, va_list args);
void Kelvo_LogMessage(int level, const char *channel, const char *format, ...) KELVO_PRINTF(3, 4);
void Kelvo_LogVerbose(const char *channel, const char *format, ...) KELVO_PRINTF(2, 3);
void Kelvo_LogInfo(const char *channel, const char *format, ...) KELVO_PRINTF(2, 3);
void Kelvo_LogWarn(const char *channel, const char *format, ...) KELVO_PRINTF(2, 3);
void Kelvo_LogError(const char *channel, const char *format, ...) KELVO_PRINTF(2, 3);
void Kelvo_LogCritical(const char *channel, const char *format, ...) KELVO_PRINTF(2, 3);
