/*
 * Holds a dictionary of keys and texts and resolves strings of the form "!key!fallback" through
 * it. A loader hands a heap block to build_dict, which cuts it into strings in place and sorts the
 * entries by key; Linez_ResolveString then finds them by binary search. Entries point into the one
 * text block, so block and array are freed together, and resolved texts last only as long as the
 * dictionary.
 */
#include "gamedata/linez.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/data_file.h"
#include "platform/log.h"

char *g_linezTextBuffer;
LinezEntry *g_linezDict;
int32_t g_linezDictCount;

void Linez_FreeDict(void)
{
    free(g_linezTextBuffer);
    free(g_linezDict);
    g_linezTextBuffer = nullptr;
    g_linezDict = nullptr;
    g_linezDictCount = 0;
}

int Linez_IsLoaded(void) { return g_linezTextBuffer != nullptr; }

int Linez_CompareCachedEntries(const void *a, const void *b)
{
    return strcmp(((const LinezEntry *)a)->key, ((const LinezEntry *)b)->key);
}

static int is_break(char c) { return c == '\r' || c == '\n'; }

// What the last build found wrong with its text, for the loader's warning.
static struct {
    int32_t untabbed_lines;
    int32_t ends_inside_line;
    int32_t unreadable_keys;  // keys are plain names: a byte outside printable ASCII is damage
} dict_damage;

// Takes ownership of `block`, `size` file bytes plus one spare byte.
static int build_dict(char *block, size_t size)
{
    dict_damage.untabbed_lines = 0;
    dict_damage.ends_inside_line = 0;
    dict_damage.unreadable_keys = 0;
    Linez_FreeDict();
    g_linezTextBuffer = block;
    char *text = block;
    if (size >= 4 && memcmp(block, LINEZ_SCRAMBLE_TAG, 4) == 0) {
        size -= 4;
        // Decoding moves the text down over the tag. Reading four bytes ahead of the write makes
        // the forward order necessary, since no byte is overwritten before it is used.
        for (size_t i = 0; i < size; ++i) text[i] = (char)((uint8_t)block[i + 4] ^ LINEZ_SCRAMBLE_KEY);
    }
    // This uses the spare byte when there was no tag, and ends a last line that has no line break.
    text[size] = 0;
    if (size == 0) return 0;
    dict_damage.ends_inside_line = !is_break(text[size - 1]);

    // Counts non-empty lines by the same rules as the filling loop below, so the array has exactly
    // one entry per line.
    int32_t lines = 0;
    for (size_t i = 0; i < size;) {
        while (i < size && is_break(text[i])) ++i;
        if (i >= size) break;
        ++lines;
        while (i < size && !is_break(text[i])) ++i;
    }
    if (lines == 0) return 0;
    g_linezDict = (LinezEntry *)malloc(sizeof(LinezEntry) * (size_t)lines);
    if (!g_linezDict) return 0;

    for (size_t i = 0; i < size;) {
        while (i < size && is_break(text[i])) text[i++] = 0;
        if (i >= size) break;
        char *key = text + i;
        const char *value = "";  // a line without a tab has no text
        int cut = 0, unreadable = 0;
        // Only the first tab splits a line; later ones stay in the text. "Start<tab>New game"
        // becomes key "START" and text "New game", whose end is set when the next round zeroes the
        // line break.
        for (; i < size && !is_break(text[i]); ++i) {
            if (cut) continue;
            if (text[i] == '\t') {
                text[i] = 0;
                value = text + i + 1;
                cut = 1;
            } else {
                const unsigned char c = (unsigned char)text[i];
                unreadable |= c < 0x20 || c >= 0x7F;
                text[i] = (char)toupper(c);
            }
        }
        if (!cut) dict_damage.untabbed_lines++;
        if (unreadable) dict_damage.unreadable_keys++;
        g_linezDict[g_linezDictCount++] = {key, value};
    }
    // The search in Linez_ResolveString relies on this strcmp order. Among duplicate keys, which
    // one it finds is not defined.
    qsort(g_linezDict, (size_t)g_linezDictCount, sizeof(LinezEntry), Linez_CompareCachedEntries);
    return 1;
}

// Works on a copy, so the caller keeps its data. The old dictionary is gone afterwards even when
// the allocation fails.
int Linez_LoadDictFromMemory(const void *data, size_t size)
{
    char *block = (char *)malloc(size + 1);
    if (!block) {
        Linez_FreeDict();
        return 0;
    }
    if (size) memcpy(block, data, size);
    return build_dict(block, size);
}

int Linez_LoadDict(const char *file_name)
{
    Linez_FreeDict();
    size_t size = 0;
    // The limit is one below the largest size_t, so the extra byte DataFile_Load allocates cannot
    // wrap the size; that byte is the spare one build_dict needs.
    uint8_t *block = DataFile_Load(file_name, (size_t)-1 - 1, &size);
    if (!block) return 0;
    int built = build_dict((char *)block, size);
    if (built && dict_damage.ends_inside_line)
        Kelvo_LogWarn("qor.assets", "Dictionary '%s' ends inside a line; it may be cut short", file_name);
    if (built && dict_damage.untabbed_lines)
        Kelvo_LogWarn("qor.assets", "Dictionary '%s' is damaged: %d lines have no text", file_name,
                      (int)dict_damage.untabbed_lines);
    if (built && dict_damage.unreadable_keys)
        Kelvo_LogWarn("qor.assets", "Dictionary '%s' is damaged: %d keys hold bytes that are not text", file_name,
                      (int)dict_damage.unreadable_keys);
    return built;
}

// "!Start!Begin" looks up START and gives "Begin" when it is not found. Text without a leading "!"
// comes back as the same pointer, null included, so the result may point into the argument.
const char *Linez_ResolveString(const char *text)
{
    if (!text || text[0] != '!') return text;
    const char *second = strchr(text + 1, '!');
    // Without a second "!" there is no fallback: the text after the first one stands for it.
    const char *fallback = second ? second + 1 : text + 1;
    if (!g_linezTextBuffer || g_linezDictCount <= 0) return fallback;

    char key[255];
    size_t n = 0;
    // Upper-casing matches what build_dict did to the keys, which makes the lookup ignore case.
    // Key characters after the 254th are dropped.
    for (const char *p = text + 1; *p && *p != '!' && n < sizeof key - 1; ++p)
        key[n++] = (char)toupper((unsigned char)*p);
    key[n] = 0;
    int32_t lo = 0, hi = g_linezDictCount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int c = strcmp(key, g_linezDict[mid].key);
        if (c == 0) return g_linezDict[mid].text;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return fallback;
}
