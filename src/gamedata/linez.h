// The dictionary of keyed strings ("qor.tab") and the resolution of "!KEY!fallback"
// references in texts read from the game's files. Keys ignore case.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A dictionary file that begins with this tag holds the rest of its bytes scrambled: each byte
// exclusive-or'ed with LINEZ_SCRAMBLE_KEY.
#define LINEZ_SCRAMBLE_TAG "ENCR"
#define LINEZ_SCRAMBLE_KEY ((uint8_t)0x5A)

struct LinezEntry {
    const char *key;   // upper-cased, inside g_linezTextBuffer
    const char *text;  // inside g_linezTextBuffer; empty for a line without a tab
};

extern char *g_linezTextBuffer;
extern LinezEntry *g_linezDict;  // sorted by key, byte order
extern int32_t g_linezDictCount;

// Loads the dictionary from the game-data folder; 1 when entries were built.
int Linez_LoadDict(const char *file_name);
// The same from a file's bytes held in memory (copied).
int Linez_LoadDictFromMemory(const void *data, size_t size);
// The dictionary's text for a reference whose key it holds, else the fallback after the second
// "!" (or, without one, the text after the first); any other text comes back unchanged.
const char *Linez_ResolveString(const char *text);
void Linez_FreeDict(void);
int Linez_IsLoaded(void);
int Linez_CompareCachedEntries(const void *a, const void *b);
