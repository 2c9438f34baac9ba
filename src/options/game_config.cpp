/*
 * Keeps the game's settings in g_gameConfig and moves them between that record and config.cfg.
 * Config_Load fills in defaults, then passes each line through read_line, which finds the key in
 * g_configKeywords and stores the value at the offset given there. Config_Write goes the other
 * way: each_written_key lists the keys in file order, and write_key looks each up in the same
 * table. config_read carries the outcome of the last load to the next write, so a file that read
 * badly is set aside before it is replaced. Controller settings take another path, through
 * Config_ApplyModernInputOptions, which also tells force feedback about changes.
 */
#include "options/game_config.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "options/controller_mapping.h"
#include "options/force_feedback.h"
#include "options/joystick.h"
#include "options/modern_input_options.h"
#include "options/options_datapad.h"
#include "rooms/room_strings.h"

// Holds zeros until Config_Load has run, so the load has to come before any Config_Write;
// otherwise the zeros would be written out as the settings.
GameConfig g_gameConfig;

#define CONFIG_FILE "config.cfg"
#define CONFIG_TEMP_FILE "config.cfg.tmp"
#define CONFIG_BAD_FILE "config.cfg.bad"

enum {
    CONFIG_ROOT_USER = 1,
    CONFIG_LINE_BYTES = 256,  // 255 characters and the terminator
    CONFIG_PRINTF_BYTES = 512,
    PRESET_SETTING_MAX = 4,
    // Factor from the rumble strength of the input options to the value handed to force feedback:
    // a strength of 4 is sent as 5000.
    FF_STRENGTH_UNIT = 1250,
};
enum { GAME_CONFIG_STRINGS(ROOM_STRING_NAME) };

// Capacity stays 0 because a numeric kind fixes its own width. The kind must match the field's
// size: CONFIG_VALUE_U16 on a one-byte field would also overwrite the byte after it.
#define FIELD(name, kind, field)                             \
    {                                                        \
        name, kind, (uint32_t)offsetof(GameConfig, field), 0 \
    }
#define U8(name, field) FIELD(name, CONFIG_VALUE_U8, field)
// Capacity is the whole array with its terminator, so the 16-byte password keeps at most 15
// characters.
#define TEXT(name, field)                                                                         \
    {                                                                                             \
        name, CONFIG_VALUE_TEXT, (uint32_t)offsetof(GameConfig, field), sizeof(GameConfig::field) \
    }
#define TAUNT(name, n)                                                                             \
    {                                                                                              \
        name, CONFIG_VALUE_TEXT, (uint32_t)offsetof(GameConfig, taunt[n]), GAME_CONFIG_TAUNT_BYTES \
    }
// The key is known, so a line carrying it does not count as damaged, but store_value leaves the
// record alone for this kind. The offset of 0 is never used for storing.
#define IGNORED(name)                    \
    {                                    \
        name, CONFIG_VALUE_IGNORED, 0, 0 \
    }

// Reader and writer both depend on this table. An entry's position is also its index in the `seen`
// array of Config_Load, so that array is sized by the same constant. The empty key must stay last,
// since it is what stops find_keyword. A new setting that is to be saved needs an entry here and a
// place in one of the key lists further down.
const GameConfigKeyword g_configKeywords[GAME_CONFIG_KEYWORDS] = {
    TEXT("lastpilot", lastpilot),
    U8("backdrop1", backdrop[0]),
    U8("stardensity1", stardensity[0]),
    U8("debris1", debris[0]),
    U8("locallights1", locallights[0]),
    U8("specular1", specular[0]),
    U8("diffuse1", diffuse[0]),
    U8("dither1", dither[0]),
    U8("textureres1", textureres[0]),
    U8("mipmap1", mipmap[0]),
    U8("lod1", lod[0]),
    U8("yard_lod1", yard_lod[0]),
    U8("screenres1", screenres[0]),
    U8("bpp1", bpp[0]),
    U8("brightness1", brightness[0]),
    U8("backdrop2", backdrop[1]),
    U8("stardensity2", stardensity[1]),
    U8("debris2", debris[1]),
    U8("locallights2", locallights[1]),
    U8("specular2", specular[1]),
    U8("diffuse2", diffuse[1]),
    U8("dither2", dither[1]),
    U8("textureres2", textureres[1]),
    U8("mipmap2", mipmap[1]),
    U8("lod2", lod[1]),
    U8("yard_lod2", yard_lod[1]),
    U8("screenres2", screenres[1]),
    U8("bpp2", bpp[1]),
    U8("brightness2", brightness[1]),
    U8("networktype", networktype),
    TEXT("phonenumber", phonenumber),
    TEXT("ipaddress", ipaddress),
    U8("sfx_exterior", sfx_exterior),
    U8("sfx_interior", sfx_interior),
    U8("sfx_engine", sfx_engine),
    U8("sfx_datapad", sfx_datapad),
    U8("voice_pilot", voice_pilot),
    U8("voice_tactical_officer", voice_tactical_officer),
    U8("voice_commander", voice_commander),
    U8("voice_special", voice_special),
    U8("music", music),
    U8("sfx_datapad_volume", sfx_datapad_volume),
    U8("sfx_exterior_volume", sfx_exterior_volume),
    U8("sfx_interior_volume", sfx_interior_volume),
    U8("sfx_engine_volume", sfx_engine_volume),
    U8("voice_volume", voice_volume),
    U8("music_volume", music_volume),
    U8("datapad_music_volume", datapad_music_volume),
    IGNORED("joybutton1"),
    IGNORED("joybutton2"),
    IGNORED("joybutton3"),
    IGNORED("joybutton4"),
    IGNORED("joybutton5"),
    IGNORED("joybutton6"),
    IGNORED("joybutton7"),
    IGNORED("joybutton8"),
    IGNORED("joybutton9"),
    IGNORED("joybutton10"),
    IGNORED("joybutton11"),
    IGNORED("joybutton12"),
    IGNORED("joybutton13"),
    IGNORED("joybutton14"),
    IGNORED("joybutton15"),
    IGNORED("joybutton16"),
    IGNORED("joybutton17"),
    IGNORED("joybutton18"),
    IGNORED("joybutton19"),
    IGNORED("joybutton20"),
    IGNORED("joybutton21"),
    IGNORED("joybutton22"),
    IGNORED("joybutton23"),
    IGNORED("joybutton24"),
    IGNORED("joybutton25"),
    IGNORED("joybutton26"),
    IGNORED("joybutton27"),
    IGNORED("joybutton28"),
    IGNORED("joybutton29"),
    IGNORED("joybutton30"),
    IGNORED("joybutton31"),
    IGNORED("joybutton32"),
    U8("difficulty", difficulty),
    U8("collisions", collisions),
    U8("tour_difficulty", tour_difficulty),
    U8("tour_collisions", tour_collisions),
    U8("craft_jumping", craft_jumping),
    U8("require_password", require_password),
    U8("in_progress_join", in_progress_join),
    U8("craft_selection", craft_selection),
    U8("locate_players", locate_players),
    U8("last_team_time_limit", last_team_time_limit),
    FIELD("random_seed", CONFIG_VALUE_I32, random_seed),
    TEXT("password", password),
    U8("async_flag", async_flag),
    U8("each_team_own_region", each_team_own_region),
    U8("number_of_teams", number_of_teams),
    U8("environment", environment),
    U8("ai_opponents", ai_opponents),
    U8("max_points", max_points),
    U8("initial_distance", initial_distance),
    U8("help_on", help_on),
    U8("datapad_music", datapad_music),
    U8("server_update_rate", server_update_rate),
    TAUNT("taunt1", 0),
    TAUNT("taunt2", 1),
    TAUNT("taunt3", 2),
    TAUNT("taunt4", 3),
    U8("use_3d_hardware1", use_3d_hardware[0]),
    U8("bilinear1", bilinear[0]),
    U8("use_3d_hardware2", use_3d_hardware[1]),
    U8("bilinear2", bilinear[1]),
    IGNORED("rudder_enabled"),
    IGNORED("flip_rudder"),
    IGNORED("ff_strength"),
    IGNORED("ff_center"),
    IGNORED("ff_enabled"),
    IGNORED("flip_y"),
    U8("3d_sound_enabled", threed_sound_enabled),
    U8("number_of_sfx", number_of_sfx),
    U8("hit_effects1", hit_effects[0]),
    U8("engine_glow1", engine_glow[0]),
    U8("lensflare1", lensflare[0]),
    U8("hit_effects2", hit_effects[1]),
    U8("engine_glow2", engine_glow[1]),
    U8("lensflare2", lensflare[1]),
    U8("threed_device1", threed_device[0]),
    U8("threed_device2", threed_device[1]),
    U8("team_goal1", team_goal[0]),
    U8("team_goal2", team_goal[1]),
    U8("team_goal3", team_goal[2]),
    U8("team_goal4", team_goal[3]),
    U8("team_goal5", team_goal[4]),
    U8("team_goal6", team_goal[5]),
    U8("team_goal7", team_goal[6]),
    U8("team_goal8", team_goal[7]),
    U8("hud_color1", hud_color[0]),
    U8("hud_color2", hud_color[1]),
    U8("preset_throttle1", preset_throttle[0]),
    U8("preset_laser1", preset_laser[0]),
    U8("preset_shield1", preset_shield[0]),
    U8("preset_beam1", preset_beam[0]),
    U8("preset_throttle2", preset_throttle[1]),
    U8("preset_laser2", preset_laser[1]),
    U8("preset_shield2", preset_shield[1]),
    U8("preset_beam2", preset_beam[1]),
    U8("invulnerable", invulnerable),
    U8("unlimited_ammo", unlimited_ammo),
    U8("tour_invulnerable", tour_invulnerable),
    U8("tour_unlimited_ammo", tour_unlimited_ammo),
    U8("sfx_quality", sfx_quality),
    U8("hardware_mipmap1", hardware_mipmap[0]),
    U8("hardware_mipmap2", hardware_mipmap[1]),
    U8("palettized_textures1", palettized_textures[0]),
    U8("palettized_textures2", palettized_textures[1]),
    U8("debris_density1", debris_density[0]),
    U8("debris_density2", debris_density[1]),
    U8("firewall", firewall),
    FIELD("port_number", CONFIG_VALUE_U16, port_number),
    U8("com_port", com_port),
    U8("baud_rate", baud_rate),
    U8("stop_bits", stop_bits),
    U8("parity", parity),
    U8("flow_control", flow_control),
    U8("cur_modem", cur_modem),
    U8("particle_effects1", particle_effects[0]),
    U8("particle_effects2", particle_effects[1]),
    U8("trails1", trails[0]),
    U8("trails2", trails[1]),
    U8("explosion_res1", explosion_res[0]),
    U8("explosion_res2", explosion_res[1]),
    U8("laps", laps),
    U8("performance", performance),
    U8("goaltype", goaltype),
    U8("time_limit", time_limit),
    {"", CONFIG_VALUE_END, 0, 0},
};

// The loop ends on the empty key before comparing it, so an empty `key`, as from a line that
// starts with a space, gives null and not the end entry.
static const GameConfigKeyword *find_keyword(const char *key)
{
    for (const GameConfigKeyword *k = g_configKeywords; k->key[0]; ++k)
        if (strcmp(k->key, key) == 0) return k;
    return nullptr;
}

static void set_pair(uint8_t *pair, uint8_t single, uint8_t multi)
{
    pair[0] = single;
    pair[1] = multi;
}

// A text value's length: up to `most` bytes, ending at the first control byte. A line cannot
// carry those (a line break ends it, a carriage return before it is dropped), so neither the
// reader nor the writer keeps them, and every text reads back as it was written.
static size_t text_length(const char *src, size_t most)
{
    // The terminating zero is itself below 0x20, so the same test ends the count at the end of the
    // string. Bytes are compared unsigned, so characters from 0x80 up count as text.
    size_t length = 0;
    while (length < most && (unsigned char)src[length] >= 0x20) ++length;
    return length;
}

// Copies at most `most` bytes and never more than capacity - 1, so a zero always follows the text.
// With capacity 14 and most 12, twelve characters are kept; with most 14 or more, thirteen. The
// destination is cleared before the source is read, so the two must not overlap, and no remains of
// a longer old text stay behind.
static void copy_text(char *dest, size_t capacity, const char *src, size_t most)
{
    memset(dest, 0, capacity);
    memcpy(dest, src, text_length(src, most < capacity ? most : capacity - 1));
}

static void store_base_values(GameConfig *c)
{
    set_pair(c->backdrop, 1, 1);
    set_pair(c->stardensity, 2, 2);
    set_pair(c->debris, 1, 1);
    set_pair(c->locallights, 2, 2);
    set_pair(c->specular, 1, 1);
    set_pair(c->diffuse, 1, 1);
    set_pair(c->dither, 1, 1);
    set_pair(c->textureres, 1, 1);
    set_pair(c->mipmap, 10, 10);
    set_pair(c->lod, 10, 10);
    set_pair(c->screenres, 2, 2);
    set_pair(c->use_3d_hardware, 1, 1);
    set_pair(c->bilinear, 1, 1);
    set_pair(c->hit_effects, 1, 1);
    set_pair(c->engine_glow, 1, 1);
    set_pair(c->lensflare, 1, 1);
    set_pair(c->hardware_mipmap, 2, 2);
    set_pair(c->palettized_textures, 1, 1);
    set_pair(c->debris_density, 4, 4);
    set_pair(c->particle_effects, 1, 1);
    set_pair(c->trails, 1, 1);
    set_pair(c->explosion_res, 1, 1);
    // The sound fields, sfx_exterior to datapad_music_volume, lie together in record order.
    static const uint8_t sound[] = {1, 1, 1, 2, 2, 1, 1, 9, 9, 9, 5, 9, 1, 5, 1, 5};
    static_assert(offsetof(GameConfig, datapad_music_volume) - offsetof(GameConfig, sfx_exterior) + 1 == sizeof sound,
                  "sixteen sound fields");
    // The copy runs on from the first field over the fifteen after it, so the field order in
    // GameConfig decides what each byte sets: the eighth, 9, is sfx_datapad_volume and the
    // eleventh, 5, is sfx_engine_volume. The assertion checks only the span; swapping two fields
    // inside it would swap their defaults unnoticed.
    memcpy(&c->sfx_exterior, sound, sizeof sound);
    c->tour_difficulty = 1;
    c->tour_collisions = 1;
    c->difficulty = 1;
    c->craft_jumping = 1;
    c->craft_selection = 1;
    c->locate_players = 1;
    c->laps = 3;
    c->last_team_time_limit = 1;
    c->number_of_teams = 2;
    c->initial_distance = 3;
    c->max_points = 10;
    c->time_limit = 10;
    // This switch lies outside the run of sound fields copied above, so it is set on its own.
    c->sfx_datapad = 1;
    c->help_on = 1;
    c->baud_rate = 12;
    c->server_update_rate = 8;
    c->number_of_sfx = 8;
    // Here the two slots are preset 1 and preset 2, not single-player and multiplayer: preset 1 is
    // throttle 100, laser 3, shield 2, beam 2, and preset 2 is throttle 33, laser 2, shield 2,
    // beam 2.
    set_pair(c->preset_throttle, 100, 33);
    set_pair(c->preset_laser, 3, 2);
    set_pair(c->preset_shield, 2, 2);
    set_pair(c->preset_beam, 2, 2);
}

// `c` has to be &g_gameConfig, because two of the calls below write that record directly. The
// order matters too: clearing comes first, and the detail presets come last so that what they set
// stands over the base values.
static void store_defaults(GameConfig *c)
{
    memset(c, 0, sizeof *c);
    store_base_values(c);
    QorModernInputOptions input;
    QorModernInputOptions_Get(&input);
    // Comes after the memset, which has just wiped the controller fields and button actions.
    // last_applied is not wiped, so loading again with unchanged options does not disturb force
    // feedback.
    Config_ApplyModernInputOptions(&input);
    c->goaltype = 0;
    for (int i = 0; i < GAME_CONFIG_TAUNTS; ++i)
        copy_text(c->taunt[i], sizeof c->taunt[i], FrontendString_Get(FIRST_TAUNT_STRING + i),
                  GAME_CONFIG_TAUNT_BYTES - 1);
    Config_SetDetailDefaultsHigh(DETAIL_GROUP_ALL);  // the presets write g_gameConfig, which c is
}

// The runtime library's decimal conversion (blanks, a sign, digits up to the first other
// character), kept to its low 32 bits so that no value can overflow.
static uint32_t decimal_value(const char *text)
{
    while (isspace((unsigned char)*text)) text++;
    // The sign is applied at the end by unsigned subtraction: "-1" becomes 0xFFFFFFFF, which
    // store_value turns into -1 for a 32-bit field and 255 for a byte. Text without leading digits
    // gives 0, and "12abc" gives 12.
    int negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + (uint32_t)(*text - '0');
    return negative ? 0u - value : value;
}

// Numbers are cut to the width of the field, so 300 for a byte setting is stored as 44. Ranges are
// not checked here; read_line calls clamp_ranges afterwards.
static void store_value(GameConfig *c, const GameConfigKeyword *k, const char *value)
{
    uint8_t *field = (uint8_t *)c + k->offset;
    uint32_t number = decimal_value(value);
    switch (k->kind) {
        case CONFIG_VALUE_U8:
            *field = (uint8_t)number;
            break;
        case CONFIG_VALUE_U16: {
            uint16_t word = (uint16_t)number;
            // memcpy writes the wider value through the byte pointer without treating that pointer
            // as another type.
            memcpy(field, &word, sizeof word);
            break;
        }
        case CONFIG_VALUE_I32: {
            int32_t dword = (int32_t)number;
            memcpy(field, &dword, sizeof dword);
            break;
        }
        case CONFIG_VALUE_TEXT:
            copy_text((char *)field, k->capacity, value, k->capacity - 1);
            break;
        default:
            break;
    }
}

// Values past their ranges are held to them: the flight indexes tables and scales throttles by them.
static void clamp_ranges(GameConfig *c)
{
    // Both slots of each pair are checked, whichever key was just read. The fields are unsigned,
    // so an upper limit is enough: hud_color1 read as 9 becomes 4.
    for (int i = 0; i < 2; ++i) {
        if (c->hud_color[i] > GAME_CONFIG_HUD_COLOR_MAX) c->hud_color[i] = GAME_CONFIG_HUD_COLOR_MAX;
        if (c->preset_throttle[i] > GAME_CONFIG_PRESET_THROTTLE_MAX)
            c->preset_throttle[i] = GAME_CONFIG_PRESET_THROTTLE_MAX;
        if (c->preset_laser[i] > PRESET_SETTING_MAX) c->preset_laser[i] = PRESET_SETTING_MAX;
        if (c->preset_shield[i] > PRESET_SETTING_MAX) c->preset_shield[i] = PRESET_SETTING_MAX;
        if (c->preset_beam[i] > PRESET_SETTING_MAX) c->preset_beam[i] = PRESET_SETTING_MAX;
    }
}

// The reading of the file now on disk: its first damaged line (0 none) and whether it lacks
// lines the writer always writes. A file that did not read cleanly is kept as CONFIG_BAD_FILE
// before the next write replaces it, so nothing the user had is lost unseen.
static struct {
    int32_t damaged_line;
    int32_t incomplete;
} config_read;

// Stricter than decimal_value: an optional minus and then digits only. An empty text, "-", "+5"
// and "12 " all fail, which marks the line as damaged even though decimal_value still gets a
// number from it.
static int is_number(const char *text)
{
    if (*text == '-') text++;
    if (!*text) return 0;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return 0;
    return 1;
}

// Stores the line's setting; 0 when the line is not one the writer could have written (cut,
// over-long, without a known key, a number that is not one, control bytes).
static int read_line(GameConfig *c, char *line, uint8_t *seen)
{
    size_t length = strlen(line);
    // A line without its line break was cut short or did not fit the buffer. It counts as damaged,
    // but whatever can be read from it is still stored below.
    int whole = length && line[length - 1] == '\n';
    if (length && line[length - 1] == '\n') line[--length] = 0;
    // One carriage return before the line break is dropped, so files with either line ending read
    // alike. A second one stays and fails the control byte test.
    if (length && line[length - 1] == '\r') line[--length] = 0;
    int clean = whole;
    for (size_t i = 0; i < length; ++i)
        if ((unsigned char)line[i] < 0x20) clean = 0;
    // Only the first space divides key from value, so a text value may contain spaces or start
    // with one. A line without a space is accepted only when it is empty; an empty text setting
    // still has the space after its key.
    char *space = strchr(line, ' ');
    if (!space) return clean && length == 0;
    *space = 0;
    const GameConfigKeyword *k = find_keyword(line);
    if (!k) return 0;
    if (k->kind != CONFIG_VALUE_TEXT && k->kind != CONFIG_VALUE_IGNORED && !is_number(space + 1)) clean = 0;
    // Marked even when the value is bad, since the key itself was present. A repeated key just
    // sets the mark again, and the later line's value wins.
    seen[k - g_configKeywords] = 1;
    store_value(c, k, space + 1);
    clamp_ranges(c);
    return clean;
}

// Declared early because the definition needs the key lists, which come after the loader.
static int written_keys_present(const uint8_t *seen);

int Config_Load(void)
{
    store_defaults(&g_gameConfig);
    // Reset before the file is opened, so a missing file leaves no fault on record and the next
    // write has nothing to set aside.
    config_read.damaged_line = 0;
    config_read.incomplete = 0;
    KelvoVfsFile *file = File_Open(CONFIG_ROOT_USER, CONFIG_FILE, "r");
    if (!file) return 0;
    char line[CONFIG_LINE_BYTES];
    uint8_t seen[GAME_CONFIG_KEYWORDS] = {0};
    // read_line stands first in the condition so that it runs for every line; the other way round,
    // the settings after the first damaged line would be lost. Only the first damaged line's
    // number is kept, counted from 1.
    for (int32_t number = 1; File_ReadLine(file, line, sizeof line); ++number)
        if (!read_line(&g_gameConfig, line, seen) && !config_read.damaged_line) config_read.damaged_line = number;
    // Has to wait until all lines are read. An empty file has no damaged line but ends up
    // incomplete here.
    config_read.incomplete = !written_keys_present(seen);
    // Placed after the loop so that it overrides whatever the file said for these two keys.
    set_pair(g_gameConfig.use_3d_hardware, 1, 1);
    if (config_read.damaged_line)
        Kelvo_LogWarn("qor.config", "%s is damaged from line %d; its readable settings are kept", CONFIG_FILE,
                      (int)config_read.damaged_line);
    else if (config_read.incomplete)
        Kelvo_LogWarn("qor.config", "%s is incomplete; the missing settings take their defaults", CONFIG_FILE);
    return File_Close(file);
}

int Config_Printf(KelvoVfsFile *file, const char *format, ...)
{
    char line[CONFIG_PRINTF_BYTES];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0 || !file) return 0;
    // vsnprintf returns the length the whole text would have had, even when it was cut. The count
    // is therefore held to what is in the buffer: a text of 600 bytes is written as its first 511.
    uint32_t length = (uint32_t)n < sizeof line ? (uint32_t)n : (uint32_t)sizeof line - 1;
    return File_WriteCount(file, line, length);
}

// One "key value" line in the value's own form; 0 when it could not be written.
static int write_key(KelvoVfsFile *file, const char *key)
{
    const GameConfigKeyword *k = find_keyword(key);
    if (!k) return 0;
    // The field is found by the table's offset, as in store_value, so a key is written from the
    // place it is read into.
    const uint8_t *field = (const uint8_t *)&g_gameConfig + k->offset;
    switch (k->kind) {
        case CONFIG_VALUE_U8:
            return Config_Printf(file, "%s %u\n", key, (unsigned)*field);
        case CONFIG_VALUE_U16: {
            uint16_t word;
            memcpy(&word, field, sizeof word);
            return Config_Printf(file, "%s %u\n", key, (unsigned)word);
        }
        case CONFIG_VALUE_I32: {
            int32_t dword;
            memcpy(&dword, field, sizeof dword);
            return Config_Printf(file, "%s %d\n", key, (int)dword);
        }
        case CONFIG_VALUE_TEXT:
            // The precision stops the text at its first control byte or at capacity - 1, so a
            // value can never break the line in two. The longest text line, a taunt, is 7 + 69 + 1
            // = 77 bytes, well within the reader's 256-byte buffer.
            return Config_Printf(file, "%s %.*s\n", key, (int)text_length((const char *)field, k->capacity - 1),
                                 (const char *)field);
        // Ignored keys end up here. Since a 0 stops the whole write, such a key must not be put
        // into the lists below, or no settings could be saved.
        default:
            return 0;
    }
}

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

// Each stem is written twice, with 1 and with 2 appended, and both resulting keys must be in
// g_configKeywords.
static const char *const paired_stems[] = {
    "backdrop",
    "stardensity",
    "debris",
    "locallights",
    "specular",
    "diffuse",
    "dither",
    "textureres",
    "mipmap",
    "lod",
    "yard_lod",
    "screenres",
    "bpp",
    "brightness",
    "use_3d_hardware",
    "bilinear",
    "hit_effects",
    "engine_glow",
    "lensflare",
    "threed_device",
    "hud_color",
    "hardware_mipmap",
    "palettized_textures",
    "debris_density",
    "particle_effects",
    "trails",
    "explosion_res",
};
static_assert(sizeof paired_stems / sizeof paired_stems[0] == 27, "27 paired fields");

// Keys written as they stand. A key added to any of these lists is also expected by the reader, so
// existing files without it read as incomplete and are kept as CONFIG_BAD_FILE at the next write.
static const char *const keys_after_pairs[] = {
    "cur_modem",
    "firewall",
    "port_number",
    "com_port",
    "baud_rate",
    "stop_bits",
    "parity",
    "flow_control",
    "networktype",
    "phonenumber",
    "ipaddress",
    "server_update_rate",
    "sfx_exterior",
    "sfx_interior",
    "sfx_engine",
    "sfx_datapad",
    "voice_pilot",
    "voice_tactical_officer",
    "voice_commander",
    "voice_special",
    "music",
    "sfx_datapad_volume",
    "sfx_exterior_volume",
    "sfx_interior_volume",
    "sfx_engine_volume",
    "voice_volume",
    "music_volume",
    "datapad_music_volume",
    "datapad_music",
    "difficulty",
    "collisions",
    "tour_difficulty",
    "tour_collisions",
    "craft_jumping",
    "require_password",
    "in_progress_join",
    "craft_selection",
    "locate_players",
    "last_team_time_limit",
    "random_seed",
    "async_flag",
    "each_team_own_region",
    "number_of_teams",
    "environment",
    "ai_opponents",
    "max_points",
    "initial_distance",
    "help_on",
    "taunt1",
    "taunt2",
    "taunt3",
    "taunt4",
    "3d_sound_enabled",
    "number_of_sfx",
    "goaltype",
    "team_goal1",
    "team_goal2",
    "team_goal3",
    "team_goal4",
    "team_goal5",
    "team_goal6",
    "team_goal7",
    "team_goal8",
};

static const char *const preset_stems[] = {"preset_throttle", "preset_laser", "preset_shield", "preset_beam"};

static const char *const closing_keys[] = {
    "invulnerable", "unlimited_ammo", "tour_invulnerable", "tour_unlimited_ammo",
    "sfx_quality",  "laps",           "performance",       "time_limit",
};

// Every key the writer writes, in its order; stops at the first key `visit` refuses.
static int each_written_key(int (*visit)(void *context, const char *key), void *context)
{
    // The order of the groups is the order in the file: all single-player values of the paired
    // fields, then all multiplayer ones. The same stems with another digit lead to the other slot,
    // as "lod" with 2 gives "lod2", stored in lod[1].
    const struct {
        const char *const *keys;
        size_t count;
        int digit;  // 0: the keys as they stand; 1, 2: each stem with the digit
    } groups[] = {
        {paired_stems, COUNT(paired_stems), 1},         {paired_stems, COUNT(paired_stems), 2},
        {keys_after_pairs, COUNT(keys_after_pairs), 0}, {preset_stems, COUNT(preset_stems), 1},
        {preset_stems, COUNT(preset_stems), 2},         {closing_keys, COUNT(closing_keys), 0},
    };
    if (!visit(context, "lastpilot")) return 0;
    // Reused for every composed key, so `visit` may use the pointer only during its call.
    char key[64];
    for (const auto &group : groups)
        for (size_t i = 0; i < group.count; ++i) {
            if (group.digit) snprintf(key, sizeof key, "%s%d", group.keys[i], group.digit);
            if (!visit(context, group.digit ? key : group.keys[i])) return 0;
        }
    return 1;
}

static int write_one(void *file, const char *key) { return write_key((KelvoVfsFile *)file, key); }

static int write_lines(KelvoVfsFile *file) { return each_written_key(write_one, file); }

static int key_seen(void *seen, const char *key)
{
    const GameConfigKeyword *k = find_keyword(key);
    // The distance from the start of the table is the index read_line marked. An unknown key
    // counts as not seen.
    return k && ((const uint8_t *)seen)[k - g_configKeywords];
}

static int written_keys_present(const uint8_t *seen) { return each_written_key(key_seen, (void *)seen); }

// The file that did not read cleanly goes beside, in place of an older copy, before it is
// replaced; 0 when it could not be kept (it then is not replaced either).
static int keep_damaged_file(void)
{
    if (!config_read.damaged_line && !config_read.incomplete) return 1;
    // Gone since it was read (the player removed it): there is nothing left to keep, and refusing
    // would leave every later write of the settings failing.
    if (!File_Exists(CONFIG_ROOT_USER, CONFIG_FILE)) {
        config_read.damaged_line = 0;
        config_read.incomplete = 0;
        return 1;
    }
    // Clears the way for the rename. The result is not checked, because usually there is no older
    // copy to remove.
    File_Remove(CONFIG_ROOT_USER, CONFIG_BAD_FILE);
    if (File_Rename(CONFIG_ROOT_USER, CONFIG_FILE, CONFIG_BAD_FILE) != 0) {
        Kelvo_LogWarn("qor.config", "%s did not read cleanly and could not be kept as %s", CONFIG_FILE,
                      CONFIG_BAD_FILE);
        return 0;
    }
    Kelvo_LogWarn("qor.config", "%s did not read cleanly; it is kept as %s", CONFIG_FILE, CONFIG_BAD_FILE);
    // The fault is settled once the file has been moved. If the marks stayed, the next write would
    // move the new, good file over the copy just kept.
    config_read.damaged_line = 0;
    config_read.incomplete = 0;
    return 1;
}

// Builds the whole file under the temporary name first, so a failure while writing lines never
// touches config.cfg.
int Config_Write(void)
{
    // The pilot's name is cut to 12 characters, one fewer than the reader keeps.
    copy_text(g_gameConfig.lastpilot, sizeof g_gameConfig.lastpilot, (const char *)g_pilotData.bytes, 12);
    KelvoVfsFile *file = File_Open(CONFIG_ROOT_USER, CONFIG_TEMP_FILE, "w");
    if (!file) {
        Kelvo_LogWarn("qor.config", "could not create %s", CONFIG_TEMP_FILE);
        return 0;
    }
    int written = write_lines(file);
    // Closed even when a line failed, so that the temporary file is no longer open when it is
    // removed below. A failed close counts as a failed write.
    int closed = File_Close(file) == 0;
    // The old file is replaced only by a complete new one, and a damaged one only once kept.
    if (!written || !closed || !keep_damaged_file() ||
        File_Replace(CONFIG_ROOT_USER, CONFIG_TEMP_FILE, CONFIG_FILE) != 0) {
        // Reached by a failure at any of the four steps. They are tried in order and stop at the
        // first failure, so a damaged file is not moved aside unless the new one was written and
        // closed properly.
        Kelvo_LogWarn("qor.config", "could not write %s; the previous settings are kept", CONFIG_FILE);
        File_Remove(CONFIG_ROOT_USER, CONFIG_TEMP_FILE);
        return 0;
    }
    return 1;
}

int Config_GetSinglePlayerHardware3D(void) { return g_gameConfig.use_3d_hardware[0]; }

// Lasts only until the next Config_Load, which sets both slots to 1 again.
int Config_SetSinglePlayerHardware3D(int value)
{
    g_gameConfig.use_3d_hardware[0] = (uint8_t)value;
    return 1;
}

// Any non-zero variant selects the multiplayer slot.
int Config_GetDisplayDriverIndex(int variant) { return g_gameConfig.threed_device[variant ? 1 : 0]; }

// What the modern input options last gave force feedback.
static struct {
    int32_t applied;
    KelvoControllerSelector device;
    int32_t rumble_enabled;
    int32_t rumble_strength;
} last_applied;

void Config_ApplyModernInputOptions(const QorModernInputOptions *options)
{
    if (!options) return;
    const QorControllerOptions *c = &options->controller;
    // A different controller, by guid, path or ordinal, or a switched rumble setting. It stays 0
    // on the first call, when there is nothing to compare with, so that call fills the record
    // without contacting force feedback.
    int changed =
        last_applied.applied &&
        (c->rumble_enabled != last_applied.rumble_enabled || strcmp(c->device.guid, last_applied.device.guid) != 0 ||
         strcmp(c->device.path, last_applied.device.path) != 0 || c->device.ordinal != last_applied.device.ordinal);
    g_gameConfig.rudder_enabled = (uint8_t)c->roll_enabled;
    g_gameConfig.ff_strength = (uint8_t)c->rumble_strength;
    g_gameConfig.ff_enabled = (uint8_t)c->rumble_enabled;
    // These three have no counterpart in the options read here and are held at 0.
    g_gameConfig.flip_rudder = 0;
    g_gameConfig.ff_center = 0;
    g_gameConfig.flip_y = 0;
    // Copied on every call, changed or not, so the actions come back after
    // Config_ResetFlightControls has cleared them.
    QorControllerMapping_CopySelectedActions(g_gameConfig.button_actions);
    // Worked out before last_applied is overwritten below, as the comparison needs the old
    // strength. When the device or switch changed as well, the full reconfiguration is made
    // instead of the strength call.
    int strength_only = last_applied.applied && !changed && c->rumble_strength != last_applied.rumble_strength;
    // The new state is recorded before force feedback is called, so both this and g_gameConfig are
    // up to date by then.
    last_applied.applied = 1;
    last_applied.device = c->device;
    last_applied.rumble_enabled = c->rumble_enabled;
    last_applied.rumble_strength = c->rumble_strength;
    if (changed)
        ForceFeedback_Reconfigure();
    else if (strength_only)
        ForceFeedback_SetStrength(c->rumble_strength * FF_STRENGTH_UNIT);
}

int32_t GameConfig_GetSfxDatapadVolume(void) { return g_gameConfig.sfx_datapad_volume; }

// Leaves the other controller fields and last_applied as they are, so the next
// Config_ApplyModernInputOptions still compares with the options applied last.
void Config_ResetFlightControls(void)
{
    memset(g_gameConfig.button_actions, 0, sizeof g_gameConfig.button_actions);
    Config_ResetOptionsDatapad();
}
