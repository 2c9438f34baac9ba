/*
 * Formats each message into one bounded line for SDL's log and can put a file writer in front of
 * the output SDL had. Logging calls pass through Kelvo_LogMessageV to SDL_LogMessage; while a file
 * is open, SDL hands the line to file_output, which writes it and passes it on to the saved
 * earlier output. The file handle and that saved output change under log_file_lock, but the calls
 * that swap or run SDL's output are made with the lock released.
 */
#include "platform/log.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "platform/host_file.h"

// SDL keeps 0 for an invalid priority and starts trace at 1, so each level moves up by one:
// KELVO_LOG_WARN is 4 and SDL's warn is 5. A level outside the range logs as info.
static SDL_LogPriority log_priority(int level)
{
    if (level < KELVO_LOG_TRACE || level > KELVO_LOG_CRITICAL) return SDL_LOG_PRIORITY_INFO;
    return (SDL_LogPriority)(level + 1);
}

void Kelvo_LogMessageV(int level, const char *channel, const char *format, va_list args)
{
    char text[1024];
    // Leaves an empty text when the format is null; longer messages are cut to 1023 characters.
    text[0] = 0;
    if (format) vsnprintf(text, sizeof text, format, args);
    // The finished text goes in as an argument, so a percent sign in it is not read as a format
    // again.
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

// ---- The log file -----------------------------------------------------------------------------

// Any thread may log while the main thread starts or stops the file: both under the lock.
static std::mutex log_file_lock;
static FILE *log_file;
static char log_file_path[KELVO_HOST_PATH_MAX];
// The output SDL had before file_output: called after each file line, and put back by
// Kelvo_StopLogFile.
static SDL_LogOutputFunction earlier_output;
static void *earlier_userdata;

static const char *priority_name(SDL_LogPriority priority)
{
    static const char *const names[] = {"", "TRACE", "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL"};
    return priority > SDL_LOG_PRIORITY_INVALID && priority < SDL_LOG_PRIORITY_COUNT ? names[priority] : "INFO";
}

static void file_output(void *, int category, SDL_LogPriority priority, const char *message)
{
    SDL_LogOutputFunction earlier = nullptr;
    void *userdata = nullptr;
    {
        std::lock_guard<std::mutex> hold(log_file_lock);
        if (log_file) {
            // Time since SDL started: 12345 ms is written as "12.345".
            uint64_t ms = SDL_GetTicks();
            fprintf(log_file, "%llu.%03llu %s: %s\n", (unsigned long long)(ms / 1000), (unsigned long long)(ms % 1000),
                    priority_name(priority), message ? message : "");
            fflush(log_file);
        }
        earlier = earlier_output;
        userdata = earlier_userdata;
    }
    // Called with the lock released, since an output that logs or stops the file would otherwise
    // wait for a mutex its own thread holds.
    if (earlier) earlier(userdata, category, priority, message);
}

int Kelvo_StartLogFile(const char *path, char *reason, size_t reason_size)
{
    if (reason && reason_size) reason[0] = 0;
    // Stopping first puts the earlier output back. Otherwise SDL_GetLogOutputFunction below could
    // return file_output itself, which would then call itself without end.
    Kelvo_StopLogFile();
    // The 3 covers ".1" and the terminator of the name the last log gets.
    if (!path || strlen(path) + 3 > sizeof log_file_path) {
        if (reason && reason_size) SDL_snprintf(reason, reason_size, "the log file path is too long or missing");
        return 0;
    }
    char previous[KELVO_HOST_PATH_MAX + 2];
    SDL_snprintf(previous, sizeof previous, "%s.1", path);
    SDL_PathInfo info;
    // An older ".1" is replaced. When the rename fails the start fails too, because opening with
    // "w" would erase the last log.
    if (SDL_GetPathInfo(path, &info) && info.type == SDL_PATHTYPE_FILE && !SDL_RenamePath(path, previous)) {
        if (reason && reason_size)
            SDL_snprintf(reason, reason_size, "the last log %s could not be kept as %s: %s", path, previous,
                         SDL_GetError());
        return 0;
    }
    FILE *file = Kelvo_OpenHostFile(path, "w", reason, reason_size);
    if (!file) return 0;
    // SDL calls the output under a lock of its own: its functions are called outside this one.
    SDL_LogOutputFunction earlier = nullptr;
    void *userdata = nullptr;
    SDL_GetLogOutputFunction(&earlier, &userdata);
    {
        std::lock_guard<std::mutex> hold(log_file_lock);
        log_file = file;
        SDL_strlcpy(log_file_path, path, sizeof log_file_path);
        earlier_output = earlier;
        earlier_userdata = userdata;
    }
    // Installed last, so the first line to reach file_output finds both the file and the earlier
    // output set.
    SDL_SetLogOutputFunction(file_output, nullptr);
    return 1;
}

int Kelvo_StartUserLogFile(const char *organisation, const char *application, const char *file_name, char *reason,
                           size_t reason_size)
{
    char *folder = SDL_GetPrefPath(organisation, application);
    if (!folder) {
        if (reason && reason_size) SDL_snprintf(reason, reason_size, "no user folder for the log: %s", SDL_GetError());
        return 0;
    }
    char path[KELVO_HOST_PATH_MAX];
    // SDL's folder already ends in a separator. A result of the buffer's size or more means the
    // path was cut.
    int fits = SDL_snprintf(path, sizeof path, "%s%s", folder, file_name ? file_name : "") < (int)sizeof path;
    SDL_free(folder);
    if (!fits) {
        if (reason && reason_size) SDL_snprintf(reason, reason_size, "the log file path is too long");
        return 0;
    }
    return Kelvo_StartLogFile(path, reason, reason_size);
}

void Kelvo_StopLogFile(void)
{
    SDL_LogOutputFunction earlier = nullptr;
    void *userdata = nullptr;
    {
        std::lock_guard<std::mutex> hold(log_file_lock);
        if (!log_file) return;
        earlier = earlier_output;
        userdata = earlier_userdata;
    }
    // Done before the file closes, so new lines stop coming here, and without log_file_lock:
    // file_output takes that lock while SDL holds its own, and taking the two in the opposite
    // order could deadlock.
    SDL_SetLogOutputFunction(earlier, userdata);
    std::lock_guard<std::mutex> hold(log_file_lock);
    fclose(log_file);
    log_file = nullptr;
    log_file_path[0] = 0;
    earlier_output = nullptr;
    earlier_userdata = nullptr;
}

const char *Kelvo_LogFilePath(void) { return log_file_path; }
