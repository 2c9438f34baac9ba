/*
 * Reads and writes doubles with '.' as the decimal point, whatever locale the user has. The two
 * public functions check arguments and handle buffers, while strtod_c and format_c, with one pair
 * for Windows and one for other systems, do the conversion. The "C" locale object is made on first
 * use and kept; without it both public functions fail.
 */
#include "platform/numeric.h"

#include <errno.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
// Windows' C runtime has no uselocale: reading takes a "C" locale object directly, and writing
// puts '.' where the thread's locale put its decimal point ("%g" never groups digits).
static _locale_t c_numeric_locale(void)
{
    static _locale_t loc = _create_locale(LC_NUMERIC, "C");
    return loc;
}

static double strtod_c(const char *text, char **end, int *range_error)
{
    // strtod sets errno only on an error, so an ERANGE left by an earlier call would look like
    // this one's.
    errno = 0;
    double value = _strtod_l(text, end, c_numeric_locale());
    *range_error = errno == ERANGE;
    return value;
}

static int format_c(char *buffer, size_t size, double value, int precision)
{
    int n = snprintf(buffer, size, "%.*g", precision, value);
    // Failed or cut output goes back as it is; the caller rejects it by the same test.
    if (n < 0 || (size_t)n >= size) return n;
    const char *point = localeconv()->decimal_point;
    size_t point_length = point ? strlen(point) : 0;
    if (point_length == 0 || (point_length == 1 && point[0] == '.')) return n;
    char *at = strstr(buffer, point);
    if (at) {
        *at = '.';
        // Closes the gap after a point of several bytes, terminator included; a two-byte point
        // makes the text one byte shorter.
        memmove(at + 1, at + point_length, strlen(at + point_length) + 1);
        n -= (int)point_length - 1;
    }
    return n;
}
#else
// A "C" numeric locale made once and used per call through uselocale, so no thread's
// global locale is ever changed.
static locale_t c_numeric_locale(void)
{
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    return loc;
}

static double strtod_c(const char *text, char **end, int *range_error)
{
    locale_t previous = uselocale(c_numeric_locale());
    errno = 0;
    double value = strtod(text, end);
    *range_error = errno == ERANGE;
    uselocale(previous);
    return value;
}

static int format_c(char *buffer, size_t size, double value, int precision)
{
    locale_t previous = uselocale(c_numeric_locale());
    int n = snprintf(buffer, size, "%.*g", precision, value);
    uselocale(previous);
    return n;
}
#endif

int Kelvo_ParseAsciiDouble(const char *text, size_t length, double *out_value)
{
    // SIZE_MAX would make length + 1 wrap to zero in the allocation.
    if (!text || !out_value || length == SIZE_MAX) return 0;
    if (!c_numeric_locale()) return 0;
    char local[128];
    char *copy = local;
    if (length > 127) {
        copy = (char *)malloc(length + 1);
        if (!copy) return 0;
    }
    // The input need not be terminated, but strtod needs a terminator, so it works on a copy.
    memcpy(copy, text, length);
    copy[length] = 0;

    char *end = nullptr;
    int range_error = 0;
    double value = strtod_c(copy, &end, &range_error);

    size_t consumed = (size_t)(end - copy);
    if (copy != local) free(copy);
    // "1.5x" consumes 3 of 4 bytes and fails. Empty text needs the test for zero, as there
    // consumed equals length. The output stays untouched on failure.
    if (consumed == 0 || consumed != length || range_error) return 0;
    *out_value = value;
    return 1;
}

int Kelvo_FormatAsciiDouble(char *buffer, size_t size, double value, int precision)
{
    if (!buffer || size == 0 || !isfinite(value) || precision < 1 || precision > 17) return 0;
    if (!c_numeric_locale()) {
        buffer[0] = 0;
        return 0;
    }
    int n = format_c(buffer, size, value, precision);
    // A cut number would read as another number, so the buffer is emptied instead.
    if (n < 0 || (size_t)n >= size) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}
