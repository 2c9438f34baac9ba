// Decimal numbers that read and write the same under every user locale (configuration files
// must mean the same everywhere).
#pragma once

#include <stddef.h>

// Parses exactly `length` bytes; succeeds only when every byte is consumed and no range error arose.
int Kelvo_ParseAsciiDouble(const char *text, size_t length, double *out_value);
// "%.*g" in the "C" locale; precision 1..17; finite values only.
int Kelvo_FormatAsciiDouble(char *buffer, size_t size, double value, int precision);
