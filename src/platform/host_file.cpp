#include "platform/host_file.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#include <wchar.h>
// Windows refuses paths of more than this many UTF-16 units unless its long paths are turned on.
static const size_t kWindowsPathUnits = 259;
#endif

int Kelvo_IsValidUtf8(const char *text)
{
    if (!text) return 0;
    const uint8_t *s = (const uint8_t *)text;
    while (*s) {
        uint32_t c = *s;
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) return 0;
        uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int i = 1; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) return 0;
            code = (code << 6) | (s[i] & 0x3F);
        }
        static const uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
        s += extra + 1;
    }
    return 1;
}

static FILE *refuse(int error, char *reason, size_t reason_size, SDL_PRINTF_FORMAT_STRING const char *format, ...)
    SDL_PRINTF_VARARG_FUNC(4);
static FILE *refuse(int error, char *reason, size_t reason_size, const char *format, ...)
{
    if (reason && reason_size) {
        va_list args;
        va_start(args, format);
        SDL_vsnprintf(reason, reason_size, format, args);
        va_end(args);
    }
    errno = error;
    return nullptr;
}

#if defined(_WIN32)
// The text as UTF-16 from SDL's heap (free with SDL_free), or null.
static wchar_t *wide(const char *text)
{
    return (wchar_t *)SDL_iconv_string("UTF-16LE", "UTF-8", text, strlen(text) + 1);
}
#endif

FILE *Kelvo_OpenHostFile(const char *path, const char *mode, char *reason, size_t reason_size)
{
    if (reason && reason_size) reason[0] = 0;
    if (!path || !path[0] || !mode || !mode[0]) return refuse(EINVAL, reason, reason_size, "no file path given");
    // An invalid path is not repeated in the reason, which would carry its broken bytes on.
    if (!Kelvo_IsValidUtf8(path)) return refuse(EILSEQ, reason, reason_size, "the file path is not valid UTF-8");
    if (strlen(path) >= KELVO_HOST_PATH_MAX)
        return refuse(ENAMETOOLONG, reason, reason_size, "the file path is too long (at most %d bytes): %.64s...",
                      KELVO_HOST_PATH_MAX - 1, path);
    SDL_PathInfo info;
    if (SDL_GetPathInfo(path, &info) && info.type == SDL_PATHTYPE_DIRECTORY)
        return refuse(EISDIR, reason, reason_size, "%s: is a folder, not a file", path);
#if defined(_WIN32)
    wchar_t *wide_path = wide(path);
    wchar_t *wide_mode = wide(mode);
    FILE *file = nullptr;
    int error = ENOMEM;
    size_t units = 0;
    if (wide_path && wide_mode) {
        units = wcslen(wide_path);
        file = _wfopen(wide_path, wide_mode);
        error = errno;
    }
    SDL_free(wide_path);
    SDL_free(wide_mode);
    if (file) return file;
    // Windows without its long paths turned on refuses a longer path as if it were missing: the
    // reason says so, the error stays the system's.
    if (units > kWindowsPathUnits)
        return refuse(error, reason, reason_size,
                      "%s: %s (longer than the 259 letters Windows takes without its long paths)", path,
                      strerror(error));
#else
    FILE *file = fopen(path, mode);
    if (file) return file;
    int error = errno;
#endif
    return refuse(error, reason, reason_size, "%s: %s", path, strerror(error));
}

int Kelvo_RemoveHostFile(const char *path) { return path && SDL_RemovePath(path) ? 1 : 0; }

int Kelvo_ReplaceHostFile(const char *from, const char *to) { return from && to && SDL_RenamePath(from, to) ? 1 : 0; }
