// The game's string tables, read from strings.txt at start-up.
#pragma once

#include <stdint.h>

// 0 on success, 2 on failure.
int StringTable_LoadGameStrings(void);
// Front-end text n, "No text." past the end.
const char *FrontendString_Get(int32_t n);
