// The radio voice queue: wingmen's and the tactical officer's lines, one at a time.
#include <string.h>
#include <strings.h>

#include "audio/fsfx.h"
#include "audio/sound.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "host/runtime/random.h"
#include "host/runtime/string.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

// Number of waiting entries. The six arrays below run in parallel: entries 0 to count - 1 are live
// and entry 0 plays next, so a change to one array has to be made in all of them. The line being
// heard is not in here, because fsfx_UpdateVoiceQueue takes an entry out before it starts the
// sound.
int32_t g_fsfxVoiceQueueCount;
int32_t g_fsfxVoiceQueueSfxSlot[FSFX_VOICE_QUEUE_CAPACITY];
uint8_t g_fsfxVoiceQueueSpeakerType[FSFX_VOICE_QUEUE_CAPACITY];
uint8_t g_fsfxVoiceQueueCategory[FSFX_VOICE_QUEUE_CAPACITY];
// 1 ties an entry to the one before it. Removing the leader takes the tied entries with it, while
// playback still takes them one at a time.
uint8_t g_fsfxVoiceQueueChainFlag[FSFX_VOICE_QUEUE_CAPACITY];
// Low 16 bits of the object's signature. With the index alone, a new object in the same table slot
// would pass for the one the line was about.
int16_t g_fsfxVoiceQueueObjectSerial[FSFX_VOICE_QUEUE_CAPACITY];
int32_t g_fsfxVoiceQueueObjIdx[FSFX_VOICE_QUEUE_CAPACITY];
// Slot of the line last started. 0 means none, so a sound in slot 0 would not be waited for.
int32_t g_fsfxCurrentVoiceSfxSlot;
// One row per generic wingman block. The counts stop at 255 and are compared with the repeat limit
// of a line's category.
uint8_t g_fsfxVoiceLinePlayCounts[FSFX_WINGMAN_BLOCKS][FSFX_VOICE_BLOCK_LINES];
// Mission time in seconds of the last report on each object; 0 reads as "not reported yet".
int32_t g_fsfxTacOfficerLastSpeakSecondsByObj[FSFX_OFFICER_OBJECT_TIMES];

static int slot_loaded(int32_t slot) { return slot >= 0 && slot < FSFX_SLOT_COUNT && g_sfxIds[slot] >= 0; }

// Tells the first half of a report on an object, as fsfx_SpeakTacticalOfficerEvent queues it, from
// its chained second half. This first half is what fsfx_UpdateVoiceQueue tests for staleness.
static int is_officer_report(int32_t i)
{
    return g_fsfxVoiceQueueSpeakerType[i] == 2 && g_fsfxVoiceQueueCategory[i] == 4 && !g_fsfxVoiceQueueChainFlag[i];
}

// Returns 1 when the line was added and 0 when it was refused. A full queue refuses the new line
// and keeps the older ones.
int32_t fsfx_QueueVoiceSfx(int32_t slot, int32_t speaker_type, int32_t category, int32_t chained, int32_t sync_word,
                           int32_t object)
{
    // Out-of-range slots are refused: a wingman number from a craft record indexes this table.
    if (g_flightSimSideEffectsSuppressed || !g_flightConfVoiceEnabled || !slot_loaded(slot) ||
        !g_gameConfig.voice_volume || g_fsfxVoiceQueueCount >= FSFX_VOICE_QUEUE_CAPACITY || !g_flightSideEffectsEnabled)
        return 0;
    int32_t n = g_fsfxVoiceQueueCount;
    // Refuses a second report on the same object while the first is the very last entry. Once a
    // chained line stands behind it, the last entry no longer counts as a report and the new one
    // is accepted. The cast matters: 0xFFFF is stored as -1, and an uncast comparison would not
    // match it.
    if (speaker_type == 2 && category == 4 && !chained && n > 0 && is_officer_report(n - 1) &&
        g_fsfxVoiceQueueObjIdx[n - 1] == object && g_fsfxVoiceQueueObjectSerial[n - 1] == (int16_t)sync_word)
        return 0;
    g_fsfxVoiceQueueSfxSlot[n] = slot;
    g_fsfxVoiceQueueSpeakerType[n] = (uint8_t)speaker_type;
    g_fsfxVoiceQueueCategory[n] = (uint8_t)category;
    g_fsfxVoiceQueueChainFlag[n] = (uint8_t)(chained != 0);
    g_fsfxVoiceQueueObjectSerial[n] = (int16_t)sync_word;
    g_fsfxVoiceQueueObjIdx[n] = object;
    g_fsfxVoiceQueueCount = n + 1;
    return 1;
}

// Closes the gap in all six arrays; at + count must not exceed the queue count. With 5 entries, at
// 1 and count 2, rest is 2: entries 3 and 4 move to 1 and 2, and 3 remain. The ranges can overlap,
// hence memmove.
static void remove_entries(int32_t at, int32_t count)
{
    int32_t rest = g_fsfxVoiceQueueCount - at - count;
    if (rest > 0) {
        memmove(&g_fsfxVoiceQueueSfxSlot[at], &g_fsfxVoiceQueueSfxSlot[at + count], (size_t)rest * sizeof(int32_t));
        memmove(&g_fsfxVoiceQueueSpeakerType[at], &g_fsfxVoiceQueueSpeakerType[at + count], (size_t)rest);
        memmove(&g_fsfxVoiceQueueCategory[at], &g_fsfxVoiceQueueCategory[at + count], (size_t)rest);
        memmove(&g_fsfxVoiceQueueChainFlag[at], &g_fsfxVoiceQueueChainFlag[at + count], (size_t)rest);
        memmove(&g_fsfxVoiceQueueObjectSerial[at], &g_fsfxVoiceQueueObjectSerial[at + count],
                (size_t)rest * sizeof(int16_t));
        memmove(&g_fsfxVoiceQueueObjIdx[at], &g_fsfxVoiceQueueObjIdx[at + count], (size_t)rest * sizeof(int32_t));
    }
    g_fsfxVoiceQueueCount -= count;
}

// Takes the entry at index, whatever its own flag, and the chained ones right after it. With flags
// 0, 1, 1, 0 and index 0 the count reaches 3 and the last entry moves to the front. An index
// outside the queue is ignored.
void fsfx_RemoveVoiceQueueEntryChain(int32_t index)
{
    if (index < 0 || index >= g_fsfxVoiceQueueCount) return;
    int32_t count = 1;
    while (index + count < g_fsfxVoiceQueueCount && g_fsfxVoiceQueueChainFlag[index + count]) count++;
    remove_entries(index, count);
}

// Each pass removes at least one entry, so the loop ends. A line that is already playing goes on,
// and g_fsfxCurrentVoiceSfxSlot keeps its slot.
void fsfx_ClearVoiceQueue(void)
{
    while (g_fsfxVoiceQueueCount > 0) fsfx_RemoveVoiceQueueEntryChain(0);
}

// Says nothing about the line being played: the queue can be empty while a voice is still heard.
int32_t fsfx_IsVoiceQueueEmpty(void) { return g_fsfxVoiceQueueCount == 0; }

// True when the slot no longer holds the craft the report was about. The index is checked before
// the table is read, and the signature is compared in 16 bits because that is all the queue keeps.
// Craft states 3 and 4 count as gone although the record is still there.
static int object_gone(int32_t object, int16_t sync_word)
{
    if (!g_objectTable || object < 0 || object >= g_objectTableSlotCount) return 1;
    const ObjectSlot *o = &g_objectTable[object];
    if ((int16_t)o->signature != sync_word || o->objectType == 0 || !o->mobileObject || !o->mobileObject->craft)
        return 1;
    uint8_t state = o->mobileObject->craft->state;
    return state == 3 || state == 4;
}

// Looks at the entry behind a report: these officer lines are still worth hearing after the object
// is gone, so they keep the whole pair in the queue.
static int survives_its_object(int32_t next_slot)
{
    return (next_slot >= FSFX_OFFICER_SLOT + 89 && next_slot <= FSFX_OFFICER_SLOT + 92) ||
           next_slot == FSFX_OFFICER_SLOT + 103;
}

// Maps the option to a volume of at most 127. Each step is worth 13, so 9 gives 117; 10 steps
// would give 130, which is why 10 and above are set to 127 directly.
static int32_t voice_volume(void) { return g_gameConfig.voice_volume >= 10 ? 127 : g_gameConfig.voice_volume * 13; }

// Drops stale reports, then waits for the current line to end, then starts at most one new line.
// Stale reports go even while a voice is playing.
void fsfx_UpdateVoiceQueue(void)
{
    FlightTrace_Note("fsfx_UpdateVoiceQueue");  // the step's tests watch its place in the order
    if (!g_fsfxLoaded) return;
    // i stays put after a removal, because the next entry has moved into its place.
    for (int32_t i = 0; i < g_fsfxVoiceQueueCount;) {
        int last = i + 1 >= g_fsfxVoiceQueueCount;
        // last is tested first so that entry i + 1 is read only when it exists.
        if (is_officer_report(i) && (last || !survives_its_object(g_fsfxVoiceQueueSfxSlot[i + 1])) &&
            object_gone(g_fsfxVoiceQueueObjIdx[i], g_fsfxVoiceQueueObjectSerial[i])) {
            fsfx_RemoveVoiceQueueEntryChain(i);
            continue;
        }
        i++;
    }
    if (g_fsfxCurrentVoiceSfxSlot > 0 && g_fsfxCurrentVoiceSfxSlot < FSFX_SLOT_COUNT &&
        Sound_CountPlayingInstances(g_sfxIds[g_fsfxCurrentVoiceSfxSlot]) > 0)
        return;
    g_fsfxCurrentVoiceSfxSlot = 0;
    if (g_fsfxVoiceQueueCount == 0) return;
    int32_t slot = g_fsfxVoiceQueueSfxSlot[0];
    // Only the one entry goes, not its chain: a chained follow-up moves to the front and is played
    // by a later call. Taking it out before the checks below keeps a line that cannot be played
    // from blocking the queue.
    remove_entries(0, 1);
    if (!slot_loaded(slot)) return;
    // The option may have been turned to 0 since the line was queued; the line is then dropped
    // without a sound.
    if (g_gameConfig.voice_volume) {
        Sound_QueueEffect(g_sfxIds[slot], 1, 0, 126, voice_volume(), 64, -1, SOUND_NO_SOURCE);
        g_fsfxCurrentVoiceSfxSlot = slot;
    }
}

// ---- Wingman callouts ----------------------------------------------------------------------------

static CraftRecord *craft_of(int32_t slot)
{
    // Null covers a bad index, an empty slot and an object without a craft, so callers also use
    // this as their validity test.
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    const ObjectSlot *o = &g_objectTable[slot];
    return o->objectType && o->mobileObject ? o->mobileObject->craft : nullptr;
}

static int in_active_craft_slots(int32_t slot)
{
    return slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd && craft_of(slot);
}

// The slot must already be known to be good, since the table is read without a check. A flight
// group outside the mission table gives -1.
static int squadron_of(int32_t slot)
{
    uint8_t g = g_objectTable[slot].flightGroup;
    return g < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[g].unitTag : -1;
}

// Collects up to 12 fit craft of the player's squadron in slot order, leaving out those the player
// owns, and draws one. Returns -1 when there is none, or when the only one is the subject itself.
static int32_t random_wingman(int32_t player, int32_t own_craft, int32_t subject)
{
    int32_t list[12], n = 0;
    int squadron = squadron_of(own_craft);
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && n < 12; s++) {
        CraftRecord *c = craft_of(s);
        if (!c || squadron_of(s) != squadron || g_objectTable[s].ownerPlayer == player) continue;
        // Damage equal to the hull strength still counts as fit; only more than that rules a craft
        // out.
        if (g_objectTable[s].mobileObject->motionClass != 0 || (uint32_t)c->hullDamage > (uint32_t)c->hullStrength)
            continue;
        list[n++] = s;
    }
    if (n == 0 || (n == 1 && list[0] == subject)) return -1;
    int32_t k = (int32_t)(GameRand2() % (uint32_t)n);
    // Keeps a wingman from speaking about himself by moving on to the next. With list 5, 8, 9 and
    // subject 8, k goes from 1 to 2 and 9 speaks. At least two candidates exist at this point.
    if (list[k] == subject) k = (k + 1) % n;
    return list[k];
}

// Who speaks and about whom, filled by find_block and fsfx_speakorderack. Line numbers are offsets
// that serve both the sound block and the play-count row, but the two can differ: a mission voice
// has its own block and still counts in a generic row.
struct Speech {
    int32_t block;      // first slot of the speaker's voice block
    int32_t generic;    // play-count row
    int32_t callsign;   // 1-12 or 0
    int32_t character;  // a character speaker
    int32_t subject;
    int32_t subjectSync;
    int32_t subjectNumber;  // 1-12 or 0
};

// The queue's answer is ignored, so a line that is refused is lost and the caller goes on as if it
// had been spoken.
static void say(const Speech *sp, int32_t line, int32_t category, int32_t chained)
{
    fsfx_QueueVoiceSfx(sp->block + line, 1, category, chained, sp->subjectSync, sp->subject);
}

static uint8_t *play_count(const Speech *sp, int32_t line) { return &g_fsfxVoiceLinePlayCounts[sp->generic][line]; }
static void count(const Speech *sp, int32_t line)
{
    // Stops at 255; a wrap to 0 would make a worn-out line look unspoken.
    if (*play_count(sp, line) < 255) ++*play_count(sp, line);
}

// The speaker must have a craft, since c is used unchecked. Number 2 gets the first voice: with 3
// voices, number 4 gives (4 - 2) % 3 = 2. The subtraction is unsigned, so number 1 wraps to a
// large value and the remainder is still not negative.
static void find_block(int32_t speaker, Speech *sp)
{
    CraftRecord *c = craft_of(speaker);
    uint32_t n = (uint32_t)c->displayNumber;
    uint32_t wingmen = (uint32_t)(g_fsfxLoadedWingmanVoiceCount > 0 ? g_fsfxLoadedWingmanVoiceCount : 1);
    sp->generic = n == 0 ? 0 : (int32_t)((n - 2) % wingmen);
    if (sp->generic >= FSFX_WINGMAN_BLOCKS) sp->generic %= FSFX_WINGMAN_BLOCKS;
    sp->callsign = n <= 12 ? (int32_t)n : 0;
    sp->block = FSFX_WINGMAN_VOICE_SLOT + FSFX_VOICE_BLOCK_LINES * sp->generic;
    sp->character = 0;
    uint8_t group = g_objectTable[speaker].flightGroup;
    for (int e = 0; e < FSFX_MISSION_VOICE_SETS; e++) {
        // The first voice set that names the speaker's flight group replaces the generic block,
        // with craftNumber choosing the block inside the set. Sets 0 to 3 mark a character
        // speaker.
        if (g_fsfxMissionVoiceFgSlots[e] != group) continue;
        sp->block = g_fsfxMissionVoiceBaseSfxSlot[e] + FSFX_VOICE_BLOCK_LINES * c->craftNumber;
        sp->character = e < 4;
        break;
    }
}

// A random line of the category that may still be spoken; -1 none.
static int32_t draw_line(const Speech *sp, int32_t k, int avoid_enemy_lines)
{
    // Categories are runs of consecutive lines. The number of lines is a divisor below and must
    // not be 0.
    int32_t first = g_fsfxVoiceCategoryBaseOffset[k], lines = g_fsfxVoiceCategoryVariantCount[k];
    int32_t limit = g_fsfxVoiceCategoryRepeatThreshold[k];
    int32_t avoided = !avoid_enemy_lines ? -1 : k == 19 ? 93 : k == 20 ? 100 : -1;
    int32_t line;
    do line = first + (int32_t)(GameRand2() % (uint32_t)lines);
    while (line == avoided);
    // For a friendly subject, category 20 is held to one use per line, whatever its table limit.
    if (avoided >= 0 && k == 20) limit = 1;
    if (!limit || *play_count(sp, line) < limit) return line;
    int32_t tries = k == 19 ? 5 : lines;
    for (int32_t i = 1; i <= tries; i++) {
        // Walks on from the drawn line and wraps inside the category: with first 100, 4 lines and
        // 102 drawn, it tries 103, 100, 101 and 102. When a line is being avoided, only lines not
        // yet spoken qualify.
        int32_t l = first + (line - first + i) % lines;
        if (avoided >= 0 ? (*play_count(sp, l) == 0 && l != avoided) : *play_count(sp, l) < limit) return l;
    }
    return -1;
}

// Speaks variant v of category k. A result of 1 does not promise a sound: a line that has reached
// its limit also returns 1. Likewise 0 may follow after a lead-in has been queued, as in
// categories 1 and 40.
static int32_t speak_explicit(const Speech *sp, int32_t s, int32_t k, int32_t v)
{
    int32_t line = g_fsfxVoiceCategoryBaseOffset[k] + v;
    if (line >= FSFX_VOICE_BLOCK_LINES) return 0;
    int32_t limit = g_fsfxVoiceCategoryRepeatThreshold[k];
    if (limit && *play_count(sp, line) >= limit) return 1;
    switch (k) {
        case 1:
            if (sp->callsign && s != -2) say(sp, sp->callsign - 1, 0, 0);
            if (v > 1 && GameRand2() < 0x5555) {
                say(sp, 12, 1, 1);
                if (v > 18) return 0;
            }
            say(sp, line, 1, 1);
            return 1;
        case 7:
            if (g_fsfxVoiceQueueCount > 2) return 0;
            count(sp, line);
            if (sp->callsign) say(sp, sp->callsign + 30, 2, 0);
            say(sp, line, 7, 0);
            return 1;
        case 25:
            if (g_fsfxVoiceQueueCount) return 1;
            count(sp, line);
            if (sp->character)
                say(sp, 121, 24, 0);
            else if (sp->subjectNumber)
                say(sp, 105 + sp->subjectNumber, 24, 0);
            say(sp, 122 + v, 25, 0);
            return 1;
        case 34:
            count(sp, line);
            say(sp, line, 34, 0);
            return 1;
        case 40:
            if ((int16_t)GameRand2() >= 0) say(sp, 185 + (int32_t)(GameRand2() % 3), 38, 0);
            if (v > 6) return 0;
            say(sp, line, 40, 1);
            count(sp, line);
            return 1;
        default:
            if (v >= g_fsfxVoiceCategoryVariantCount[k]) return 0;
            say(sp, line, k, 0);
            return 1;
    }
}

// Draws a line and queues it under its category's rules. Where waiting is tested, the remark is
// dropped when anything is queued, and its play count is not raised.
static int32_t speak_random(const Speech *sp, int32_t k, int subject_friendly)
{
    int32_t line = draw_line(sp, k, (k == 19 || k == 20) && subject_friendly);
    if (line < 0) return 0;
    int waiting = g_fsfxVoiceQueueCount > 0;
    switch (k) {
        case 3:
        case 7:
            if (waiting) return 1;
            if (sp->callsign) say(sp, sp->callsign + 30, 2, 0);
            say(sp, line, k, 1);
            count(sp, line);
            return 1;
        case 4:
            if (waiting) return 1;
            if (sp->callsign) say(sp, sp->callsign + 30, 2, 0);
            count(sp, line);
            say(sp, line, 4, 0);
            return 1;
        case 8:
        case 30:
            if (waiting) return 1;
            count(sp, line);
            say(sp, line, k, 0);
            return 1;
        case 9:
            if (waiting || !sp->callsign || (!*play_count(sp, 64) && !*play_count(sp, 65))) return 1;
            say(sp, sp->callsign - 1, 0, 0);
            count(sp, line);
            say(sp, line, 9, 0);
            return 1;
        case 10:
            if (sp->callsign) count(sp, line), say(sp, sp->callsign - 1, 0, 0);
            say(sp, line, 10, 0);
            return 1;
        case 19:
        case 20:
        case 21:
        case 28:
        case 38:
            count(sp, line);
            say(sp, line, k, 0);
            return 1;
        case 26:
            if (sp->subjectNumber) {
                count(sp, line);
                say(sp, line, 26, 0);
                say(sp, 132 + sp->subjectNumber, 27, 1);
            } else
                say(sp, 146, 29, 0);
            return 1;
        default:
            return 1;
    }
}

// When set, it sees every request with its raw arguments, including those refused right after.
void (*g_fsfxSpeakOrderAckObserver)(int32_t player, int32_t speaker, int32_t category, int32_t variant, int32_t subject,
                                    int32_t chance);

// Checks that the local player may hear the line, finds the speaker, describes the subject and
// hands over to speak_explicit, or to speak_random when variant is negative. A chance of 0xFFFF
// skips the draw. Speakers -1 and -2 ask for a random wingman, and 0xFFFF is refused.
int32_t fsfx_speakorderack(int32_t player, int32_t speaker, int32_t category, int32_t variant, int32_t subject,
                           int32_t chance)
{
    if (g_fsfxSpeakOrderAckObserver) g_fsfxSpeakOrderAckObserver(player, speaker, category, variant, subject, chance);
    if (!g_gameConfig.voice_pilot || player < 0 || player != g_localPlayer || category < 0 ||
        category >= FSFX_VOICE_CATEGORIES)
        return 0;
    int32_t own = g_players[player].craftSlot;
    if (own == 0xFFFF || !craft_of(own) || speaker == own || g_fsfxLoadedWingmanVoiceCount <= 0) return 0;
    if (chance != 0xFFFF) {
        if (g_gameConfig.voice_pilot == 1) chance /= 2;
        if ((int32_t)GameRand2() >= chance) return 0;
    }
    int32_t s = speaker;
    if (speaker == -1 || speaker == -2) {
        s = random_wingman(player, own, subject);
        if (s < 0) return 0;
    } else {
        if (speaker == 0xFFFF || !craft_of(speaker)) return 0;
        // Categories 1 and 21 may come from outside the player's squadron.
        if (category != 1 && category != 21 && squadron_of(speaker) != squadron_of(own)) return 0;
    }
    Speech sp;
    memset(&sp, 0, sizeof sp);
    find_block(s, &sp);
    sp.subject = subject;
    sp.subjectSync = 0xFFFF;
    int subject_friendly = 1;
    // Without an active craft as subject, the sync stays 0xFFFF, the number 0 and the subject
    // counts as friendly.
    if (in_active_craft_slots(subject)) {
        sp.subjectSync = g_objectTable[subject].signature;
        int32_t number = craft_of(subject)->displayNumber;
        sp.subjectNumber = number >= 1 && number <= 12 ? number : 0;
        subject_friendly = g_objectTable[subject].mobileObject->iff != 1;
    }
    if (variant >= 0) return speak_explicit(&sp, speaker, category, variant);
    return speak_random(&sp, category, subject_friendly);
}

// ---- Tactical officer ----------------------------------------------------------------------------

static const uint8_t g_fsfxDesignationToVoiceVariant[13] = {255, 4, 21, 22, 7, 9, 10, 11, 12, 13, 14, 19, 20};
static const uint8_t g_fsfxHostileVoiceVariantRemap[12] = {255, 255, 255, 21, 255, 21, 22, 17, 18, 15, 16, 255};
static const int8_t g_fsfxRandomVoiceVariantReplacementPairs[40] = {
    23, 24, 25, 26, 27, -1, -1, -1, -1, -1, -1, 28, 29, 30, 31, 32, 33, 34, 35, 36,
    37, 38, 39, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Picks the line that names an object, or 255 for none. The role gives a first choice, the group's
// name or a random bit may refine it, a hostile object is remapped, and a last random bit may swap
// in an alternative.
int32_t fsfx_SelectTacOfficerObjectVoiceVariant(int32_t object)
{
    if (!in_active_craft_slots(object)) return 255;
    uint8_t group = g_objectTable[object].flightGroup;
    if (group >= MISSION_MAX_FLIGHT_GROUPS) return 255;
    const FlightGroup *fg = &g_missionFlightGroups[group];
    uint8_t designation = fg->roleCode1;
    int32_t line = designation < 13 ? g_fsfxDesignationToVoiceVariant[designation] : 255;
    if (line == 255) return 255;
    if (line == 4) {
        static const char *const names[3] = {"vantor", "kessaly", "ombrin"};
        for (int i = 0; i < 3; i++)
            if (Qor_Stricmp(fg->name, names[i]) == 0) line = i;
    } else if (line == 7 && (GameRand2() & 0x1000)) {
        line = 8;
    }
    if (line <= 11 && g_localPlayer >= 0 && Object_IsHostileToTeam(object, g_players[g_localPlayer].team))
        line = g_fsfxHostileVoiceVariantRemap[line];
    // The remap can yield 255, which has to be caught before the value indexes the 40-entry table.
    if (line == 255) return 255;
    if ((GameRand2() & 0x1000) && g_fsfxRandomVoiceVariantReplacementPairs[line] >= 0)
        line = g_fsfxRandomVoiceVariantReplacementPairs[line];
    return line;
}

// Event 4 queues a pair: the line that names the object, then the given line chained to it. Other
// events queue a single line and return 1 even if the queue refused it.
int32_t fsfx_SpeakTacticalOfficerEvent(int32_t event, int32_t line, int32_t object, int32_t chance)
{
    if (!g_gameConfig.voice_tactical_officer || g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS ||
        g_players[g_localPlayer].craftSlot == 0xFFFF)
        return 0;
    if (chance != -1 && (int32_t)GameRand2() >= chance) return 0;
    if (event != 4) return fsfx_QueueVoiceSfx(FSFX_OFFICER_SLOT + line, 2, event, 0, -1, object), 1;
    if (object == 0xFFFF || object < 0 || object >= g_activeRegionCraftObjectSlotEnd ||
        object >= FSFX_OFFICER_OBJECT_TIMES)
        return 0;
    int32_t d = fsfx_SelectTacOfficerObjectVoiceVariant(object);
    if (d == 255) return 0;
    int32_t now = Mission_GameTimeToSeconds(g_missionElapsedClock.hours, g_missionElapsedClock.minutes,
                                            g_missionElapsedClock.seconds);
    if (line != 89 && line != 93) {
        int32_t last = g_fsfxTacOfficerLastSpeakSecondsByObj[object];
        if (last && now - last < 11) return 0;
        g_fsfxTacOfficerLastSpeakSecondsByObj[object] = now;
    }
    int32_t sync = g_objectTable[object].signature;
    fsfx_QueueVoiceSfx(FSFX_OFFICER_SLOT + d, 2, 4, 0, sync, object);
    fsfx_QueueVoiceSfx(FSFX_OFFICER_SLOT + line, 2, 4, 1, sync, object);
    return 1;
}
