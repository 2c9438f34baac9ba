// The log: every line goes to SDL's application log as "channel: text". Callable from any thread.
#pragma once

#include <stdarg.h>
#include <stddef.h>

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

// The log file of a run, beside SDL's own output (Windows' program has no console). Starting
// keeps the file a previous run left as `path` + ".1", then writes every line to a new `path`,
// flushed as it goes, while the output the log had goes on. 1/0 with the reason in `reason`.
int Kelvo_StartLogFile(const char *path, char *reason, size_t reason_size);
// The same in the user folder of `organisation` and `application` (SDL's folder for the user's
// files, made when missing), named `file_name`.
int Kelvo_StartUserLogFile(const char *organisation, const char *application, const char *file_name, char *reason,
                           size_t reason_size);
// Closes the file and gives the log its earlier output back.
void Kelvo_StopLogFile(void);
// The path of the open log file, or an empty text.
const char *Kelvo_LogFilePath(void);
