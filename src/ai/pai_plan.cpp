/*
 * Compiles named plans into byte code held in one shared area and finds that code again by name or
 * by id. A plan's id is its row index in the table. Loading first tries the binary cache; if that
 * is refused, the text is read token by token, each token becomes a byte, and a new cache is
 * written. Table, code area, pointers and count are globals that change together, so one load must
 * finish before lookups use them. The built-in id cache is not refreshed by loading, so
 * pai_cacheBuiltinPlanIds has to run after the plans are in place.
 */
#include "ai/pai_plan.h"

#include <stdio.h>
#include <string.h>

#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "platform/log.h"

AiPlan g_planTable[PAI_MAX_PLANS];
uint8_t g_planOrderData[PAI_PLAN_CODE_BYTES];
// Derived from codeOffset and never stored in the cache file, so read_cache and compile_plan each
// rebuild it.
uint8_t *g_planDataPtrs[PAI_MAX_PLANS];
int32_t g_planCount;
uint8_t g_builtinPlanIdByNameIndex[256];

// lookup narrows the codes to a byte, so NOTARGET's -1 is written as 255, the same byte as
// NULLTARGET. "0x80" is matched as literal text; no other number is accepted as a target.
const PlanNameCode g_planTargetNameTable[PAI_TARGET_NAMES] = {
    {"LOCATARGET", 249}, {"LOCBTARGET", 250}, {"ABORTTARGET", 251}, {"NORMALTARGET", 252}, {"PRIMARYTARGET", 253},
    {"HOMETARGET", 254}, {"NULLTARGET", 255}, {"NOTARGET", -1},     {"0x80", 128},
};

// Codes run from 0 without gaps, so code_is_sound can use the table's size as the upper bound. A
// new entry must take the next number and raise PAI_MANEUVER_NAMES.
const PlanNameCode g_maneuverNameTable[PAI_MANEUVER_NAMES] = {
    {"NULLMANR", 0},
    {"TURNINSIDEMANR", 1},
    {"SPLITSMANR", 2},
    {"IMMELMANNMANR", 3},
    {"SCISSORSMANR", 4},
    {"RENDEZVOUSMANR", 5},
    {"CRUISEMANR", 6},
    {"HEADTOWARDFULLMANR", 7},
    {"RUNAWAYMANR", 8},
    {"HEADONATTACKMANR", 9},
    {"FOLLOWLEADERMANR", 10},
    {"SETUPATTACKMANR", 11},
    {"ATTACKMANR", 12},
    {"ZOOMMANR", 13},
    {"DIVEMANR", 14},
    {"SPLITSDIVEMANR", 15},
    {"SPEEDAWAYMANR", 16},
    {"ESCORTMANR", 17},
    {"BOARDMANR", 18},
    {"AWAITBOARDMANR", 19},
    {"HEADTOWARDMANR", 20},
    {"INTOHYPERSPACEMANR", 21},
    {"OUTOFHYPERSPACEMANR", 22},
    {"ROCKETATTACKMANR", 23},
    {"TURNAWAYMANR", 24},
    {"STOPMANR", 25},
    {"OUTOFHANGARMANR", 26},
    {"EVASIVEMANR", 27},
    {"AVOIDSTARSHIPMANR", 28},
    {"WAITMANR", 29},
    {"DROPOFFMANR", 30},
    {"KAMIKAZEMANR", 31},
    {"AVOIDATTACKERMANR", 32},
    {"DODGEMANR", 33},
    {"ORBITMANR", 34},
    {"RELEASEMANR", 35},
    {"BACKUPMANR", 36},
    {"PARKMANR", 37},
    {"WORKONMANR", 38},
    {"TARNHOLDFOLLOWMANR", 39},
    {"FOLLOWTARGETMANR", 40},
};

// Code 0 ends a plan's transitions both here and in the byte code, so no other order may use it.
// The codes run without gaps up to 65, which code_is_sound relies on.
const PlanNameCode g_orderNameTable[PAI_ORDER_NAMES] = {
    {"NULLORDR", 0},
    {"UPDATECOURSEORDR", 1},
    {"UNDERATTACKORDR", 2},
    {"STILLATTACKORDR", 3},
    {"FLYHOMEORDR", 4},
    {"FIGHTERSHOOTORDR", 5},
    {"GUNNERSELFDEFENSEORDR", 6},
    {"GUNNEROFFENSEORDR", 7},
    {"MISSILEDEFENSEORDR", 8},
    {"SCANFORTARGETORDR", 9},
    {"WAITRUNORDR", 10},
    {"BREAKOFFORDR", 11},
    {"LEADERDEADORDR", 12},
    {"COVERLEADERORDR", 13},
    {"FOLLOWLEADATKORDR", 14},
    {"ABORTMISSIONORDR", 15},
    {"ONTAILORDR", 16},
    {"ALWAYSORDR", 17},
    {"CHECKESCORTORDR", 18},
    {"LEADERGOHOMEORDR", 19},
    {"HYPERSPACEORDR", 20},
    {"ENTERHANGARORDR", 21},
    {"MOTHERSHIPORDR", 22},
    {"ESCORTTARGETORDR", 23},
    {"LOOKFORCRAFTTOBOARDORDR", 24},
    {"ABORTBOARDORDR", 25},
    {"RETURNBOARDORDR", 26},
    {"AWAITBOARDORDR", 27},
    {"MAKEDISABLEDORDR", 28},
    {"NEARTARGETORDR", 29},
    {"ROCKETSONBOARDORDR", 30},
    {"AVOIDHITORDR", 31},
    {"WAITFORALLRETURNORDR", 32},
    {"WAITFORALLCREATEORDR", 33},
    {"EVASIVEORDR", 34},
    {"TARGETFROMPLAYERORDR", 35},
    {"AVOIDSTARSHIPORDR", 36},
    {"CHECKHYPERORDR", 37},
    {"STOPGOHOMEORDR", 38},
    {"COMPLETEGOHOMEORDR", 39},
    {"COMPLETEGOOTHERORDR", 40},
    {"COMPLETEFOLLOWORDR", 41},
    {"WAITGOOTHERORDR", 42},
    {"ORDERSWITCHORDR", 43},
    {"KILLSELFORDR", 44},
    {"DROPOFFDESTORDR", 45},
    {"ABORTMOTHERWAITORDR", 46},
    {"CHECKCONDITIONALORDR", 47},
    {"TRANSFERCARGOORDR", 48},
    {"SELFCAPTUREORDR", 49},
    {"CHECKRELEASEORDR", 50},
    {"CHECKDELIVERORDR", 51},
    {"CHANGESIDESORDR", 52},
    {"STARTOVERORDR", 53},
    {"DISAPPEARORDR", 54},
    {"COMMANDFROMPLAYERORDR", 55},
    {"RESUMEMISSIONORDR", 56},
    {"SCANFORPLAYERTARGETTYPEORDR", 57},
    {"INSPECTEDORDR", 58},
    {"SCANFORPLAYERINSPECTTYPEORDR", 59},
    {"COMPONENTGONEORDR", 60},
    {"REPAIRONESELFORDR", 61},
    {"FLYHOMEOTHERREGIONORDR", 62},
    {"PICKEDUPOBJECTORDR", 63},
    {"LOOKFORPARKORDR", 64},
    {"PLAYERGONEORDR", 65},
};

// The position in this list is the index into g_builtinPlanIdByNameIndex, so inserting or
// reordering names shifts the meaning of every later index.
const char *const g_builtinPlanNameTable[PAI_BUILTIN_PLANS + 1] = {
    "nullpln",
    "stationaryldrpln",
    "stationaryflwpln",
    "formldr1pln",
    "formflw1pln",
    "formevadeldr1pln",
    "formevadeflw1pln",
    "capldr1pln",
    "capescortersldr1pln",
    "caprespondldr1pln",
    "capldr2pln",
    "capldr3pln",
    "capldr4pln",
    "capldr5pln",
    "capflw1pln",
    "capflw2pln",
    "capflw3pln",
    "capflw4pln",
    "capflw5pln",
    "disableldr1pln",
    "escortldr1pln",
    "escortldr2pln",
    "escortldr3pln",
    "escortldr4pln",
    "escortflw1pln",
    "escortflw2pln",
    "escortflw3pln",
    "escortflw4pln",
    "boardtogivepln",
    "boardtotakepln",
    "boardtoexchangepln",
    "boardtocapturepln",
    "boardtodestroypln",
    "boardtopickuppln",
    "boardtocontactpln",
    "board2pln",
    "board3pln",
    "dropoffldr1pln",
    "dropoffldr2pln",
    "rendezvous1pln",
    "rendezvous2pln",
    "rendezvousflw1pln",
    "disabledpln",
    "waitforboardpln",
    "craftwaitforgopln",
    "flyhomepln",
    "followhomepln",
    "flyhomeevadepln",
    "followhomeevadepln",
    "enterhangarpln",
    "exithangarpln",
    "intohyperspacepln",
    "outofhyperspacepln",
    "starshipintohyperpln",
    "starshipfollowhomepln",
    "starshipstatpln",
    "starshipformpln",
    "starshipfollowpln",
    "starshipwaitreturnpln",
    "starshipwaitcreatepln",
    "starshipprotectpln",
    "starshipescortpln",
    "starshipattackpln",
    "starshipdisablepln",
    "starshipwaitforgopln",
    "variablepln",
    "waitpln",
    "selfdestroypln",
    "boardtorepairpln",
    "capfreeldr1pln",
    "kamikaze1pln",
    "kamikaze2pln",
    "kamikaze3pln",
    "hyperspacepln",
    "transfercargopln",
    "orbitpln",
    "selfcapturepln",
    "release1pln",
    "release2pln",
    "deliverpln",
    "changesidespln",
    "startoverpln",
    "backuppln",
    "hyperbuoypln",
    "disappearpln",
    "repaironeselfpln",
    "homeviahyperspacepln",
    "inspectldr1pln",
    "inspectldr2pln",
    "inspectldr3pln",
    "playercapldr1pln",
    "playercapldr2pln",
    "playercapldr3pln",
    "playercapldr4pln",
    "playercapldr5pln",
    "playerfollowpln",
    "playerinspectldr1pln",
    "playerinspectldr2pln",
    "playerinspectldr3pln",
    "playerdisableldr2pln",
    "playerboardtorepairpln",
    "playerboardtocapturepln",
    "playerboardtopickuppln",
    "playerboardtodestroypln",
    "playerboardtodefusepln",
    "playerboard2pln",
    "playerboard3pln",
    "resumemissionpln",
    "homing1pln",
    "homing2pln",
    "park1pln",
    "park2pln",
    "workon1pln",
    "workon2pln",
    "workon3pln",
    "tarnholdfollowpln",
    "followtarget1pln",
    "followtarget2pln",
    "followtarget3pln",
    "",
};

// What a row without byte code runs: no target change, no manoeuvre change, no transitions.
static const uint8_t k_noCode[3] = {PAI_NULL_TARGET, PAI_NO_MANEUVER, 0};

// fail and compile_text write up to this many bytes through the reason pointer, so each buffer
// passed down must be this large.
enum { REASON_BYTES = 256 };

// Leaves g_builtinPlanIdByNameIndex alone; its ids stay those of the earlier table until
// pai_cacheBuiltinPlanIds runs.
static void clear_table(void)
{
    g_planCount = 0;
    memset(g_planTable, 0, sizeof g_planTable);
    memset(g_planDataPtrs, 0, sizeof g_planDataPtrs);
    memset(g_planOrderData, 0, sizeof g_planOrderData);
}

static void file_name(char *out, size_t size, const char *base, const char *extension)
{
    // With a four-character extension, a 300-byte buffer holds a base of up to 295 characters; a
    // longer result is cut.
    snprintf(out, size, "%s%s", base, extension);
}

// Checks the byte code at the offset: target, a manoeuvre 0-40 or 255, orders 1-65 each with a
// next plan, and the null order, all inside the area.
static int code_is_sound(uint32_t offset)
{
    // The first test keeps the unsigned subtraction from wrapping. The shortest code is three
    // bytes (target, manoeuvre, null order), so 65532 is the last offset that can pass.
    if (offset >= PAI_PLAN_CODE_BYTES || PAI_PLAN_CODE_BYTES - offset < 3) return 0;
    const uint8_t maneuver = g_planOrderData[offset + 1];
    if (maneuver >= PAI_MANEUVER_NAMES && maneuver != PAI_NO_MANEUVER) return 0;
    // Only bytes in order position can end the list. With 252, 12, 9, 0, 0 the loop sees order 9,
    // steps over next plan 0 and stops at the final 0. Next-plan bytes need no range check, since
    // any byte is a valid index into 256 rows.
    for (uint32_t at = offset + 2; at < PAI_PLAN_CODE_BYTES; at += 2) {
        const uint8_t order = g_planOrderData[at];
        if (order == 0) return 1;
        if (order >= PAI_ORDER_NAMES || at + 1 >= PAI_PLAN_CODE_BYTES) return 0;
    }
    // The area ended before a null order was found, so a reader following this code would run past
    // it.
    return 0;
}

// The cache's rows must end their names inside the row and their code inside the area.
static int cache_rows_are_sound(void)
{
    for (const AiPlan &row : g_planTable) {
        if (row.name[PAI_PLAN_NAME_CHARS - 1] != 0) return 0;
        // Rows that are only named as a next plan have no code, so their offset is not looked at.
        if (row.name[0] && row.defined && !code_is_sound(row.codeOffset)) return 0;
    }
    return 1;
}

// The cache is taken only while it was made from the text as it is now; without a text (a cache
// shipped alone) it is taken as it stands.
static int read_cache(const char *base)
{
    // Reads straight into the global table and code area, so a refusal at any later step leaves
    // them filled; pai_loadplans clears them before compiling.
    char name[300], text[300];
    file_name(name, sizeof name, base, ".plo");
    file_name(text, sizeof text, base, ".pln");
    KelvoVfsFile *file = File_Open(0, name, "rb");
    if (!file) return 0;
    uint32_t table_size = 0, area_size = 0, made_from = 0;
    // The && chain follows the file's layout: table size, rows, area size, code. Each size must
    // match exactly before the block behind it is read.
    int ok = File_ReadDword(file, &table_size) && table_size == PAI_PLAN_TABLE_BYTES &&
             File_ReadCount(file, g_planTable, sizeof g_planTable) && File_ReadDword(file, &area_size) &&
             area_size == PAI_PLAN_CODE_BYTES && File_ReadCount(file, g_planOrderData, sizeof g_planOrderData);
    // The trailing fingerprint is optional. A cache that ends without it counts as made from 0,
    // which matches no existing text and so is used only when there is none.
    if (ok && !File_ReadDword(file, &made_from)) made_from = 0;
    File_Close(file);
    // Must come before the pointers are built below, because they trust codeOffset.
    if (!ok || !cache_rows_are_sound()) return 0;
    const uint32_t source = File_Fingerprint(0, text);
    if (source && made_from != source) {
        Kelvo_LogInfo("qor", "plan cache %s does not match %s; compiling the text again", name, text);
        return 0;
    }
    // Rows named but not defined keep a null pointer, yet they count towards g_planCount.
    for (int32_t i = 0; i < PAI_MAX_PLANS; i++) {
        if (!g_planTable[i].name[0]) continue;
        if (g_planTable[i].defined) g_planDataPtrs[i] = g_planOrderData + g_planTable[i].codeOffset;
        g_planCount++;
    }
    return 1;
}

static int read_byte(KelvoVfsFile *file, uint8_t *c) { return File_ReadByte(file, c); }

// A comma counts as a blank, so it can stand between any two tokens without changing the result.
static int is_separator(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; }

// An empty token with result 1 means the end of the file, so callers have to test the token as
// well as the result.
int pai_ReadPlanTextToken(char *token, KelvoVfsFile *file)
{
    token[0] = 0;
    uint8_t c = 0;
    for (;;) {
        if (!read_byte(file, &c)) return 1;
        if (is_separator(c)) continue;
        // A semicolon opens a comment only where a token could start; inside a token it is an
        // ordinary character.
        if (c != ';') break;
        while (c != '\n')
            if (!read_byte(file, &c)) return 1;
    }
    int32_t length = 0, fits = 1;
    // An overlong token is still read to its end, though only 255 characters are kept, so the next
    // call starts at the following token and not in the middle of this one.
    for (;;) {
        if (length < PAI_PLAN_TOKEN_CHARS - 1)
            token[length++] = (char)c;
        else
            fits = 0;
        // The separator is consumed here. The end of the file also closes a token, and the next
        // call then returns an empty one.
        if (!read_byte(file, &c) || is_separator(c)) break;
    }
    token[length] = 0;
    return fits;
}

// The match is exact and case-sensitive. On a miss out_code is left untouched.
static int lookup(const PlanNameCode *table, int32_t count, const char *token, uint8_t *out_code)
{
    for (int32_t i = 0; i < count; i++)
        if (strcmp(table[i].name, token) == 0) {
            *out_code = (uint8_t)table[i].code;
            return 1;
        }
    return 0;
}

// The row of the name as rows keep it (cut to 79 characters), or -1.
static int32_t row_named(const char *name)
{
    // The name has to be cut the same way as the stored one, or a long name would never find its
    // own row. Names that agree in their first 79 characters therefore share a row.
    char kept[PAI_PLAN_NAME_CHARS];
    Kelvo_CopyString(kept, sizeof kept, name);
    for (int32_t i = 0; i < PAI_MAX_PLANS; i++)
        if (g_planTable[i].name[0] && strcmp(g_planTable[i].name, kept) == 0) return i;
    return -1;
}

// Takes the first empty row, so ids follow the order in which names first appear, as a definition
// or as a next plan. If plan A comes first and names B, A gets 0 and B gets 1, wherever B is
// defined.
static int32_t new_row(const char *name)
{
    for (int32_t i = 0; i < PAI_MAX_PLANS; i++)
        if (!g_planTable[i].name[0]) {
            memset(&g_planTable[i], 0, sizeof g_planTable[i]);
            Kelvo_CopyString(g_planTable[i].name, sizeof g_planTable[i].name, name);
            return i;
        }
    return -1;
}

// State of one compile. out is the offset of the next free byte in g_planOrderData; reason points
// to the caller's buffer.
struct PlanCompiler {
    KelvoVfsFile *file;
    char token[PAI_PLAN_TOKEN_CHARS];
    uint32_t out;
    char *reason;
};

// Returns 0 so that a caller can report and give up in one statement. The token shown is the last
// one read, cut to 40 characters.
static int fail(PlanCompiler *c, const char *what)
{
    snprintf(c->reason, REASON_BYTES, "%s (at \"%.40s\")", what, c->token);
    return 0;
}

// Inside the compiler the end of the file is an error, since a complete text closes with "*".
static int next_token(PlanCompiler *c)
{
    if (!pai_ReadPlanTextToken(c->token, c->file)) return fail(c, "a token is longer than 255 characters");
    if (!c->token[0]) return fail(c, "the text ends before its \"*\"");
    return 1;
}

static int emit(PlanCompiler *c, uint8_t byte)
{
    if (c->out >= PAI_PLAN_CODE_BYTES) return fail(c, "the plans' code outgrows its 65,535 bytes");
    g_planOrderData[c->out++] = byte;
    return 1;
}

// Reads one token, translates it through the table and appends its code; what is the reason given
// when the table lacks the token.
static int token_code(PlanCompiler *c, const PlanNameCode *table, int32_t count, const char *what)
{
    uint8_t code = 0;
    if (!next_token(c)) return 0;
    if (!lookup(table, count, c->token, &code)) return fail(c, what);
    return emit(c, code);
}

// One definition after its name: target kind, manoeuvre, pairs, the null order.
static int compile_plan(PlanCompiler *c)
{
    // The row may already exist because an earlier plan named this one as its next; only the
    // defined flag marks a real duplicate. Example: A NORMALTARGET ATTACKMANR SCANFORTARGETORDR B
    // NULLORDR, with A in row 0 and B new in row 1, becomes 252, 12, 9, 1, 0, and the following
    // plan starts five bytes further on.
    int32_t row = row_named(c->token);
    if (row >= 0 && g_planTable[row].defined) return fail(c, "a plan is defined twice");
    if (row < 0 && (row = new_row(c->token)) < 0) return fail(c, "more than 256 plan names");
    // Checked before the offset and pointer are stored, so both refer to a byte inside the area
    // even if the body then fails.
    if (c->out >= PAI_PLAN_CODE_BYTES) return fail(c, "the plans' code outgrows its 65,535 bytes");
    g_planTable[row].defined = 1;
    g_planTable[row].codeOffset = c->out;
    g_planDataPtrs[row] = g_planOrderData + c->out;
    if (!token_code(c, g_planTargetNameTable, PAI_TARGET_NAMES, "an unknown target kind")) return 0;
    if (!token_code(c, g_maneuverNameTable, PAI_MANEUVER_NAMES, "an unknown manoeuvre")) return 0;
    for (;;) {
        if (!token_code(c, g_orderNameTable, PAI_ORDER_NAMES, "an unknown order")) return 0;
        // token_code has just written the order at out - 1. The null order takes no next plan, so
        // the loop leaves before reading one.
        if (g_planOrderData[c->out - 1] == 0) break;
        if (!next_token(c)) return 0;
        int32_t next = row_named(c->token);
        // A name not met before gets an undefined row, which allows references to plans further
        // down the text. compile_text checks later that each was defined.
        if (next < 0 && (next = new_row(c->token)) < 0) return fail(c, "more than 256 plan names");
        // Row indexes are at most 255, so the cast loses nothing.
        if (!emit(c, (uint8_t)next)) return 0;
    }
    g_planCount++;
    return 1;
}

static int write_cache(const char *base)
{
    // Static keeps these 87,307 bytes off the stack; calls share the one buffer and must not
    // overlap.
    static uint8_t image[PAI_PLAN_CACHE_FILE_BYTES];
    const uint32_t table_size = PAI_PLAN_TABLE_BYTES, area_size = PAI_PLAN_CODE_BYTES;
    // Sizes go out lowest byte first: 21760 is 0x5500 and becomes 00 55 00 00.
    for (int i = 0; i < 4; i++) image[i] = (uint8_t)(table_size >> (8 * i));
    memcpy(image + 4, g_planTable, sizeof g_planTable);
    for (int i = 0; i < 4; i++) image[4 + PAI_PLAN_TABLE_BYTES + i] = (uint8_t)(area_size >> (8 * i));
    memcpy(image + 8 + PAI_PLAN_TABLE_BYTES, g_planOrderData, sizeof g_planOrderData);
    char name[300], text[300];
    file_name(text, sizeof text, base, ".pln");
    const uint32_t source = File_Fingerprint(0, text);
    for (int i = 0; i < 4; i++) image[PAI_PLAN_CACHE_BYTES + i] = (uint8_t)(source >> (8 * i));
    file_name(name, sizeof name, base, ".plo");
    // The whole image goes out in one atomic write. Without a file system the result is 0, which
    // compile_text only logs.
    return g_fileState.vfs && KelvoVfs_WriteAllAtomic(g_fileState.vfs, 0, name, image, sizeof image);
}

// Expects an emptied table: code is written from offset 0, and a plan still defined from an
// earlier load would be refused as a duplicate.
static int compile_text(const char *base, char *reason)
{
    char name[300];
    file_name(name, sizeof name, base, ".pln");
    PlanCompiler c = {};
    c.reason = reason;
    c.file = File_Open(0, name, "rb");
    if (!c.file) return fail(&c, "the plan text does not open");
    int ok = 1;
    for (;;) {
        if (!(ok = next_token(&c))) break;
        // Only the first character is tested, so no definition can have a name starting with "*".
        // Whatever follows this token is not read.
        if (c.token[0] == '*') break;
        if (!(ok = compile_plan(&c))) break;
    }
    // Reached on success and on failure alike, so the file is closed either way.
    File_Close(c.file);
    if (!ok) return 0;
    // Can only be decided once the whole text is read, as a plan may be named before its
    // definition.
    for (const AiPlan &row : g_planTable)
        if (row.name[0] && !row.defined) {
            snprintf(reason, REASON_BYTES, "plan \"%.*s\" is named but never defined", (int)sizeof row.name, row.name);
            return 0;
        }
    // Without a cache the next flight compiles again; the plans are loaded all the same.
    if (!write_cache(base)) Kelvo_LogInfo("qor", "plan cache %s.plo could not be written", base);
    return 1;
}

int pai_CompilePlansFromText(const char *base_name)
{
    char reason[REASON_BYTES] = "";
    // The reason is dropped here; pai_loadplans is the entry that logs it.
    return compile_text(base_name, reason);
}

int pai_loadplans(const char *base_name)
{
    // Comes before the null test, so even a call without a name leaves an empty table.
    clear_table();
    if (!base_name) return 0;
    if (read_cache(base_name)) return 1;
    // A cache cut short or of the wrong layout leaves nothing behind for the compile.
    clear_table();
    char reason[REASON_BYTES] = "";
    if (compile_text(base_name, reason)) return 1;
    clear_table();
    Kelvo_LogWarn("qor", "plans %s could not be loaded: %s; the flight starts without plans", base_name, reason);
    return 0;
}

// A result of 0 can mean row 0 or no match. Callers that need the difference must check the row's
// name, as pai_ApplyPlanReports does.
uint8_t pai_findplanbyname(const char *name)
{
    if (!name) return 0;
    // Stored names have a 0 at byte 79, so a name of 80 or more characters never matches here,
    // although row_named would cut it and find the row.
    for (int32_t i = 0; i < PAI_MAX_PLANS; i++)
        if (g_planTable[i].name[0] && strncmp(g_planTable[i].name, name, PAI_PLAN_NAME_CHARS) == 0) return (uint8_t)i;
    return 0;
}

// Searches for itself because pai_findplanbyname would turn an unknown name into row 0 and so hand
// out that plan's code.
uint8_t *pai_getplandataptrbyname(const char *name)
{
    if (!name) return nullptr;
    for (int32_t i = 0; i < PAI_MAX_PLANS; i++)
        if (g_planTable[i].name[0] && strncmp(g_planTable[i].name, name, PAI_PLAN_NAME_CHARS) == 0)
            return g_planDataPtrs[i];
    return nullptr;
}

void pai_cacheBuiltinPlanIds(void)
{
    // Entries beyond the built-in names stay 0. The ids depend on row order, so they hold only for
    // the table loaded at the time of the call.
    memset(g_builtinPlanIdByNameIndex, 0, sizeof g_builtinPlanIdByNameIndex);
    for (int32_t i = 0; g_builtinPlanNameTable[i][0]; i++)
        g_builtinPlanIdByNameIndex[i] = pai_findplanbyname(g_builtinPlanNameTable[i]);
}

void pai_ResetPlans(void)
{
    // The table has to be emptied first; the lookups that follow then find nothing and set each
    // built-in id to 0.
    clear_table();
    pai_cacheBuiltinPlanIds();
}

const uint8_t *pai_PlanCode(uint8_t plan_id)
{
    // A byte index cannot leave the 256 entries, so no range check is needed.
    const uint8_t *code = g_planDataPtrs[plan_id];
    return code ? code : k_noCode;
}
