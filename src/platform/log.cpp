#include "platform/log.h"

#include <SDL3/SDL_log.h>
#include <stdio.h>

static SDL_LogPriority log_priority(int level)
{
    if (level < KELVO_LOG_TRACE || level > KELVO_LOG_CRITICAL) return SDL_LOG_PRIORITY_INFO;
    return (SDL_LogPriority)(level + 1);
}

void Kelvo_LogMessageV(int level, const char *channel, const char *format, va_list args)
{
    char text[1024];
    text[0] = 0;
    if (format) vsnprintf(text, sizeof text, format, args);
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, log_priority(level), "%s: %s", channel ? channel : "kelvo", text);
}

void Kelvo_LogMessage(int level, const char *channel, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    Kelvo_LogMessageV(level, channel, format, args);
    va_end(args);
}

#define KELVO_FIXED_LEVEL_LOG(name, level)                  \
    void name(const char *channel, const char *format, ...) \
    {                                                       \
        va_list args;                                       \
        va_start(args, format);                             \
        Kelvo_LogMessageV(level, channel, format, args);    \
        va_end(args);                                       \
    }

KELVO_FIXED_LEVEL_LOG(Kelvo_LogVerbose, KELVO_LOG_VERBOSE)
KELVO_FIXED_LEVEL_LOG(Kelvo_LogInfo, KELVO_LOG_INFO)
KELVO_FIXED_LEVEL_LOG(Kelvo_LogWarn, KELVO_LOG_WARN)
KELVO_FIXED_LEVEL_LOG(Kelvo_LogError, KELVO_LOG_ERROR)
KELVO_FIXED_LEVEL_LOG(Kelvo_LogCritical, KELVO_LOG_CRITICAL)
