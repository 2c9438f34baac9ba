#include "platform/numeric.h"

#include <errno.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A "C" numeric locale made once and used per call through uselocale, so no thread's
// global locale is ever changed.
static locale_t c_numeric_locale(void)
{
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    return loc;
}

int Kelvo_ParseAsciiDouble(const char *text, size_t length, double *out_value)
{
    if (!text || !out_value || length == SIZE_MAX) return 0;
    locale_t loc = c_numeric_locale();
    if (!loc) return 0;
    char local[128];
    char *copy = local;
    if (length > 127) {
        copy = (char *)malloc(length + 1);
        if (!copy) return 0;
    }
    memcpy(copy, text, length);
    copy[length] = 0;

    locale_t previous = uselocale(loc);
    errno = 0;
    char *end = nullptr;
    double value = strtod(copy, &end);
    int range_error = errno == ERANGE;
    uselocale(previous);

    size_t consumed = (size_t)(end - copy);
    if (copy != local) free(copy);
    if (consumed == 0 || consumed != length || range_error) return 0;
    *out_value = value;
    return 1;
}

int Kelvo_FormatAsciiDouble(char *buffer, size_t size, double value, int precision)
{
    if (!buffer || size == 0 || !isfinite(value) || precision < 1 || precision > 17) return 0;
    locale_t loc = c_numeric_locale();
    if (!loc) {
        buffer[0] = 0;
        return 0;
    }
    locale_t previous = uselocale(loc);
    int n = snprintf(buffer, size, "%.*g", precision, value);
    uselocale(previous);
    if (n < 0 || (size_t)n >= size) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}
