/*
 * Turns a craft type into display figures and texts, and writes the figures of the whole ship list
 * to a cache file. A craft type leads to a model type, that to a row of the model definitions, and
 * the figures are scaled or counted from that row. The texts come from a separate file, five lines
 * per craft, and stay in one shared table that has to be loaded before a lookup finds anything and
 * is freed by its own call. The cache writer runs each named craft through the same figure code,
 * using the shared current record as its buffer, so whatever that record held is lost.
 */
#include "rooms/tech_library.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "flight/fe_disk_io.h"
#include "gamedata/linez.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/ship_list.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "rooms/model_preview.h"

TechSpecTextEntry *g_techLibrarySpecTextTable;
CraftTechStats g_techLibraryCraftStats;

static const char k_specTextFile[] = "specdesc.txt";
static const char k_specCacheFile[] = "spec.rci";
static const char k_specCacheTempFile[] = "spec.rci.tmp";

// ---- Figures ----

static int32_t round_half_up(double v) { return (int32_t)(v + 0.5); }

// Shields and hull of large ships count sixteenfold, of medium ones fourfold.
static int32_t class_multiplier(int32_t model_class)
{
    if (model_class == 4 || model_class == 5) return 16;
    if (model_class == 3 || model_class == 17) return 4;
    return 1;
}

// The largest extent in metres: each extent shifted by the scale shift, 1,600 metres to 65,536 units.
static int32_t size_meters(const ModelDef *d)
{
    // 64 bits hold the extent even at a shift of 31 and times 1600. An extent of 4096 with shift 0
    // gives 4096 * 1600 / 65536 = 100 metres, and with shift 2 it gives 400.
    int64_t largest = 0;
    for (int32_t k = 0; k < 3; k++) {
        const int64_t e = (int64_t)(int16_t)d->scaledSize[k] * ((int64_t)1 << (d->scaleShift & 31));
        if (k == 0 || e > largest) largest = e;
    }
    const int64_t m = largest * 1600 / 65536;
    // Large shifts can exceed the 32-bit field, so the result is clamped instead of wrapping.
    return m > INT32_MAX ? INT32_MAX : m < INT32_MIN ? INT32_MIN : (int32_t)m;
}

// Four model types show fixed weapon figures whatever their slots say.
static void apply_fixed_weapons(int32_t model_type, CraftTechStats *s)
{
    switch (model_type) {
        case 8:
            s->warheads = 8, s->primaryGuns = 4, s->secondaryGuns = 0;
            break;
        case 13:
            s->warheads = 8, s->primaryGuns = 2, s->secondaryGuns = 0;
            break;
        // Types 14 and 15 set the guns alone, so their warheads stay as counted from the
        // launchers.
        case 14:
            s->primaryGuns = 2, s->secondaryGuns = 0;
            break;
        case 15:
            s->primaryGuns = 2, s->secondaryGuns = 2;
            break;
        default:
            break;
    }
}

// The model type of a craft type, or -1 outside the craft table.
static int32_t craft_model_type(int32_t craft_type)
{
    // The -1 fails the range test both callers make on the model type, so they need no separate
    // check for a bad craft type.
    if (craft_type < 0 || craft_type >= CRAFT_TYPE_COUNT) return -1;
    return g_objectTypeTables[craft_type];
}

int BuildCraftTechStats(CraftTechStats *s)
{
    const int32_t model_type = craft_model_type(s->craftType);
    if (model_type < 0 || model_type >= MODEL_TYPE_COUNT) return 0;
    const ModelTypeEntry *entry = &g_modelTypeTable[model_type];
    s->modelClass = entry->type_class;
    // The row is checked before it indexes the definitions. On this exit the fields after the
    // class keep what the caller put there, which is why the record has to be zeroed beforehand.
    if (entry->model_def == 0xFFFF || entry->model_def >= MODEL_DEF_COUNT) return 0;
    const ModelDef *d = &g_modelDefs[entry->model_def];
    const int32_t multiplier = class_multiplier(s->modelClass);

    s->speed = round_half_up(d->speed * 0.4444444444444444);
    s->acceleration = round_half_up(d->acceleration * 0.4444444444444444);
    // The two turn rates are added before scaling: 6000 and 4000 give 52.
    s->turnRate = round_half_up(((int32_t)d->turnRates[0] + d->turnRates[1]) * 0.005231575574725866);
    // The division drops its remainder before the multiplier applies, here and for the hull. A
    // strength of 1020 in class 4 gives 20 * 16 = 320, not 326. Without the shield flag the figure
    // is 0 whatever the strength.
    s->shield = (d->shield_flag ? d->shield_strength / 50 : 0) * multiplier;
    s->hull = (int32_t)((uint32_t)d->hull_strength / 105) * multiplier;
    s->size = size_meters(d);

    s->primaryGuns = s->secondaryGuns = 0;
    for (int32_t g = 0; g < 3; g++) {
        // A group of some other weapon type adds to neither gun figure.
        const uint16_t type = d->group_weapon_type[g];
        if (type == 280 || type == 282) s->primaryGuns += d->group_count[g];
        if (type == 284) s->secondaryGuns += d->group_count[g];
    }
    // Each launcher with a type adds racks times load, so 2 racks of 4 count as 8 warheads.
    s->warheads = 0;
    for (int32_t k = 0; k < 2; k++)
        if (d->launcherType[k]) s->warheads += d->launcherRacks[k] * d->launcherLoad[k];
    // Has to follow the counting above, which would otherwise overwrite the fixed figures.
    apply_fixed_weapons(model_type, s);

    s->combatRating = ComputeCraftCombatRating(model_type);
    return 1;
}

// Follows the same path and checks as BuildCraftTechStats, so null comes back for just those
// crafts where that returns 0.
const char *GetCraftTypeModelLongName(int32_t craft_type)
{
    const int32_t model_type = craft_model_type(craft_type);
    if (model_type < 0 || model_type >= MODEL_TYPE_COUNT) return nullptr;
    const uint16_t row = g_modelTypeTable[model_type].model_def;
    if (row == 0xFFFF || row >= MODEL_DEF_COUNT) return nullptr;
    return g_modelDefs[row].long_name ? g_modelDefs[row].long_name : "NA";
}

// ---- Craft texts ----

// Appends a finished word while the text is shorter than 63 characters, cut to fit.
static void append_word(char *out, size_t *length, size_t limit, const char *word, size_t word_length)
{
    // The limit leaves out the terminator, so the buffer needs limit + 1 bytes.
    if (*length >= limit) return;
    size_t n = word_length < limit - *length ? word_length : limit - *length;
    memcpy(out + *length, word, n);
    *length += n;
    out[*length] = 0;
}

// Collects one word at a time and appends it at the next space or the end of the line. "Class:
// Heavy" becomes code 4, "Class:", code 1, then " Heavy": 14 characters in all.
void TechLibrary_BuildClassText(const char *line, char *out, size_t capacity)
{
    if (!out || !capacity) return;
    out[0] = 0;
    if (!line) return;
    const size_t limit = capacity - 1 < TECH_SPEC_SHORT_TEXT_BYTES - 1 ? capacity - 1 : TECH_SPEC_SHORT_TEXT_BYTES - 1;
    char word[TECH_SPEC_WORD_BYTES];
    size_t word_length = 0, length = 0;
    for (const char *p = line; *p; p++) {
        if (*p == ' ') {
            append_word(out, &length, limit, word, word_length);
            // The space opens the next word instead of closing the last one, so it is kept or cut
            // along with that word. If the word ends in a colon, its space lies inside the
            // highlight.
            word[0] = ' ';
            word_length = 1;
        } else if (*p == ':') {
            // The word so far, with its colon, between the highlight and the text's own colour.
            if (word_length >= TECH_SPEC_WORD_BYTES - 3) continue;
            // Shifts the word up by one to make room for the leading code; the ranges overlap,
            // hence memmove. The longest word let through has 124 characters and grows to 127,
            // which still fits the buffer. The word is never terminated; its length travels with
            // it.
            memmove(word + 1, word, word_length);
            word[0] = 4;
            word[word_length + 1] = ':';
            word[word_length + 2] = 1;
            word_length += 3;
        } else if (word_length < TECH_SPEC_WORD_BYTES - 1) {
            word[word_length++] = *p;
        }
    }
    append_word(out, &length, limit, word, word_length);
}

// The next line not beginning with "//", cut to 255 characters, without its line end, resolved
// through the dictionary. A line longer than the read buffer is one line: its rest is skipped.
static int read_field(KelvoVfsFile *file, char *resolved, size_t capacity)
{
    char line[TECH_SPEC_LINE_BYTES];
    for (;;) {
        if (!File_ReadLine(file, line, sizeof line)) return 0;
        size_t n = strlen(line);
        // A full buffer without a line end means the line goes on. The rest is read away before
        // the "//" test, so the tail of a long remark cannot turn up as the next field.
        if (n == sizeof line - 1 && line[n - 1] != '\n') {
            char rest[TECH_SPEC_LINE_BYTES];
            while (File_ReadLine(file, rest, sizeof rest)) {
                size_t r = strlen(rest);
                if (r && rest[r - 1] == '\n') break;
            }
        }
        if (line[0] == '/' && line[1] == '/') continue;
        // Cutting comes before trimming, so a carriage return left as the last kept character is
        // still removed. A blank line is not skipped: it fills a field with whatever the
        // dictionary gives for an empty string, and a stray one shifts all later texts by one
        // field.
        if (n > TECH_SPEC_LINE_KEPT) line[n = TECH_SPEC_LINE_KEPT] = 0;
        if (n && line[n - 1] == '\n') line[--n] = 0;
        if (n && line[n - 1] == '\r') line[--n] = 0;
        Kelvo_CopyString(resolved, capacity, Linez_ResolveString(line));
        return 1;
    }
}

void TechLibrary_FreeSpecTextTable(void)
{
    free(g_techLibrarySpecTextTable);
    // Clearing the pointer makes a second call harmless and lets lookups see that no table is
    // loaded.
    g_techLibrarySpecTextTable = nullptr;
}

void TechLibrary_LoadSpecTextTable(void)
{
    KelvoVfsFile *file = File_Open(0, k_specTextFile, "r");
    if (!file) {
        Kelvo_LogError("qor.assets", "Failed to open tech library spec text table '%s'", k_specTextFile);
        return;
    }
    // Entries handed out earlier by TechLibrary_GetSpecText become invalid here. This comes after
    // the open, so a failed open leaves an already loaded table in place.
    TechLibrary_FreeSpecTextTable();
    // Zeroed memory makes each text an empty string, so the entries a short file never reaches can
    // still be read.
    g_techLibrarySpecTextTable = (TechSpecTextEntry *)calloc(TECH_SPEC_TEXT_ENTRIES, sizeof(TechSpecTextEntry));
    if (!g_techLibrarySpecTextTable) {
        Kelvo_LogError("qor.assets", "Failed to allocate tech library spec text table '%s'", k_specTextFile);
        File_Close(file);
        return;
    }
    for (int32_t i = 0; i < TECH_SPEC_TEXT_ENTRIES; i++) {
        TechSpecTextEntry *e = &g_techLibrarySpecTextTable[i];
        char *short_fields[3] = {e->title, e->firstDetail, e->secondDetail};
        for (int32_t f = 0; f < TECH_SPEC_TEXT_FIELDS; f++) {
            char text[TECH_SPEC_LINE_BYTES];
            if (!read_field(file, text, sizeof text)) {
                Kelvo_LogError("qor.assets", "Short tech library spec text table '%s' at entry %d field %d",
                               k_specTextFile, i, f);
                File_Close(file);
                return;
            }
            if (f < 3)
                Kelvo_CopyString(short_fields[f], TECH_SPEC_SHORT_TEXT_BYTES, text);
            else if (f == 3)
                Kelvo_CopyString(e->description, TECH_SPEC_DESCRIPTION_BYTES, text);
            else
                TechLibrary_BuildClassText(text, e->classText, sizeof e->classText);
        }
    }
    File_Close(file);
}

const TechSpecTextEntry *TechLibrary_GetSpecText(int32_t craft_type)
{
    // Craft type 1 gives entry 0 and 256 gives the last one, while 257 gives null. Type 0 shares
    // the first entry.
    const int32_t i = craft_type - 1 < 0 ? 0 : craft_type - 1;
    if (!g_techLibrarySpecTextTable || i >= TECH_SPEC_TEXT_ENTRIES) return nullptr;
    return &g_techLibrarySpecTextTable[i];
}

// ---- The cache file ----

static void put_le32(uint8_t *p, int32_t v)
{
    // Shifting the unsigned value gives the same byte order on every host: 300 is stored as 2C 01
    // 00 00 and -1 as four FF bytes.
    const uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u, p[1] = (uint8_t)(u >> 8), p[2] = (uint8_t)(u >> 16), p[3] = (uint8_t)(u >> 24);
}

int TechLibrary_GenerateCraftSpecCache(void)
{
    // Written beside the cache and renamed over it, so a failed write keeps the old file whole.
    KelvoVfsFile *file = File_Open(1, k_specCacheTempFile, "wb");
    if (!file) return 0;
    int ok = 1;
    // Entry 0 is left out, so entry i lies at byte 48 * (i - 1), and 60 entries make 59 records or
    // 2832 bytes. The first failed write ends the loop. Without a ship list the file is empty but
    // still replaces the old one.
    for (int32_t i = 1; g_shipList && i < g_shipCount && ok; i++) {
        const int32_t craft_type = g_shipList[i].type;
        const char *model = FeDiskIo_GetCraftModelName(craft_type);
        if (model) {
            ModelPreview_LoadModel(model, craft_type);
            // Clears the previous craft's figures, since BuildCraftTechStats may stop early. Its
            // result is not tested: a craft without a definition still takes its record, which
            // keeps later ones in position.
            memset(&g_techLibraryCraftStats, 0, sizeof g_techLibraryCraftStats);
            g_techLibraryCraftStats.craftType = craft_type;
            BuildCraftTechStats(&g_techLibraryCraftStats);
        }
        uint8_t record[CRAFT_TECH_STATS_BYTES];
        // Walks the record as twelve integers in declaration order, so reordering the fields of
        // CraftTechStats changes the file format.
        const int32_t *fields = &g_techLibraryCraftStats.craftType;
        for (int32_t k = 0; k < CRAFT_TECH_STATS_BYTES / 4; k++) put_le32(record + 4 * k, fields[k]);
        ok = File_WriteCount(file, record, sizeof record);
    }
    // An error on closing also counts as a failed write, and the file has to be closed before it
    // is renamed or removed.
    if (File_Close(file) != 0) ok = 0;
    if (ok && File_Replace(1, k_specCacheTempFile, k_specCacheFile) != 0) ok = 0;
    if (!ok) {
        File_Remove(1, k_specCacheTempFile);
        Kelvo_LogWarn("qor.assets", "Could not write the craft figures cache '%s'", k_specCacheFile);
    }
    return ok;
}
