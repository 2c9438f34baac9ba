/*
 * Turns numbered message requests into text lines on the flight display and keeps records of them.
 * An emitter fills the shared argument words, pointer slots, sender side and pending voice.
 * emit_message then expands the numbered template into a FlightMessage, whose leading pane code
 * picks the system pane, the flight group pane or the ready pane with its waiting queue. Arguments
 * must be set before the emission, and a record must be stored in its pane before that pane is
 * shown, because measuring and colouring read the stored record. Per-player timers end each
 * showing during the regular pane update, and calls with code 1 or 2 also go into a ring log that
 * can be written to a text file.
 */
#include "hud/hud_message.h"

#include <stdio.h>
#include <string.h>

#include "audio/fsfx.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/debug.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

// Each word is a plain number, a message number whose template is inserted, or 0x8000 plus a
// pointer slot. Words stay set between messages, so an emitter must write each one its template
// uses.
uint16_t g_msgArgTable[MSG_ARGUMENTS];
// The slots hold borrowed pointers, not copies, so the text must stay valid until the message has
// been expanded.
const char *g_msgPtrs[MSG_POINTERS];
uint8_t g_msgSenderIff;
int32_t g_pendingHudMessageVoiceSfxId;

FlightMessage g_systemMessagePane, g_flightGroupMessagePane;
// Record 0 is the message on display; the waiting ones start at record 1.
FlightMessage g_readyMessagePaneQueue[READY_QUEUE_RECORDS];
// Counts the waiting records without the one on display, so 0 can still mean that a message is
// showing.
int32_t g_readyMessageQueueCount;
int32_t g_flightMessagePanesForceExpire;
uint16_t g_targetDescriptionMessageId = MSG_DEFAULT_WORD;

FlightMessage *g_messageLogRecords;
// 0xFFFF means nothing has been logged since the last reset; the first increment wraps the 16-bit
// index to record 0.
uint16_t g_messageLogWriteIndex = 0xFFFF;
uint16_t g_messageLogWrapped;
uint16_t g_messageLogTotalCount;
// When set, a full log is written to a file before its records are reused.
int32_t g_messageLogFileWriteRequested;

HudRadioRecord g_hudRadioLog[HUD_RADIO_LOG];
int32_t g_hudRadioLogCount;

HudEmittedMessages g_hudEmittedMessages;
HudMessageRecord g_hudMessageLog[HUD_MESSAGE_LOG];
int32_t g_hudMessageLogCount;
// Holds a copy of the latest pointer text for the next log_message call, which records it and then
// empties it.
static char pending_text[64];

void msg_resetEmittedMessages(void)
{
    memset(&g_hudEmittedMessages, 0, sizeof g_hudEmittedMessages);
    g_hudMessageLogCount = 0;
    g_hudRadioLogCount = 0;
}

// The record's entry of the message being emitted, -1 while the emission is not one noted (the
// radio answers, reports and arrival reports).
static int32_t noted_entry = -1;

// The shown text is cleared here and filled when the message is expanded, so a message that
// never reaches the panes records none.
static void note_message(int32_t message, int32_t player)
{
    HudEmittedMessages *e = &g_hudEmittedMessages;
    noted_entry = e->count;
    if (e->count >= 0 && e->count < HUD_EMITTED_LOG) e->log[e->count] = message, e->shownLog[e->count][0] = 0;
    // The count goes on rising once the log is full, so it gives the number of requests while the
    // log keeps the first HUD_EMITTED_LOG of them. noted_entry is then out of range, and
    // note_shown skips the per-entry copy.
    e->count++;
    e->message = message;
    e->player = player;
    e->shown[0] = 0;
}

static void note_shown(const char *text)
{
    HudEmittedMessages *e = &g_hudEmittedMessages;
    // Copies a fixed number of bytes whatever the string length, so text must point to a buffer at
    // least that large. The caller passes the text field of a record that was zeroed before it was
    // filled.
    memcpy(e->shown, text, sizeof e->shown);
    if (noted_entry >= 0 && noted_entry < HUD_EMITTED_LOG) memcpy(e->shownLog[noted_entry], text, sizeof e->shown);
    // The entry is used up here, so a later emission that was not noted cannot overwrite its text.
    noted_entry = -1;
}

// Takes a snapshot of the request as it was made: voice, sender side, the first two argument words
// and the last pointer text. It has to run before emit_message, which clears the pending voice for
// ready-pane messages. When the log is full the record is dropped, but the pending text is still
// emptied.
static void log_message(int32_t message, int32_t player)
{
    if (g_hudMessageLogCount >= 0 && g_hudMessageLogCount < HUD_MESSAGE_LOG) {
        HudMessageRecord *r = &g_hudMessageLog[g_hudMessageLogCount++];
        r->message = message, r->player = player;
        r->voice = g_pendingHudMessageVoiceSfxId;
        r->senderIff = g_msgSenderIff;
        r->arg[0] = g_msgArgTable[0], r->arg[1] = g_msgArgTable[1];
        memcpy(r->text, pending_text, sizeof r->text);
    }
    pending_text[0] = 0;
}

void msg_addMessagePtr(int32_t slot, const char *text)
{
    // The copy is made before the slot check, so even a call with a bad slot leaves its text for
    // the log. Null is recorded as an empty string, and longer text is cut to 63 characters.
    snprintf(pending_text, sizeof pending_text, "%s", text ? text : "");
    if (slot < 0 || slot >= MSG_POINTERS) return;
    g_msgPtrs[slot] = text;
    // The high bit tells put_text_argument to read a pointer slot: slot 1 becomes 0x8001. The word
    // with the same index as the slot is overwritten, so a number meant for that word must not be
    // stored there first.
    g_msgArgTable[slot] = (uint16_t)(0x8000 + slot);
}

// ---------------------------------------------------------------- shorthand emitters

void Hud_ResetMessageLogs(void)
{
    memset(g_msgArgTable, 0, sizeof g_msgArgTable);
    msg_resetEmittedMessages();
    // The panes and their queue as a flight starts: a message still waiting would be drawn by
    // the next one routed.
    memset(g_readyMessagePaneQueue, 0, sizeof g_readyMessagePaneQueue);
    memset(&g_systemMessagePane, 0, sizeof g_systemMessagePane);
    memset(&g_flightGroupMessagePane, 0, sizeof g_flightGroupMessagePane);
    // Occupancy is judged by the id, so the three panes are marked empty explicitly after the
    // clearing. Waiting records need no mark because the queue count bounds them.
    g_readyMessagePaneQueue[0].id = g_systemMessagePane.id = g_flightGroupMessagePane.id = FLIGHT_MESSAGE_EMPTY;
    g_readyMessageQueueCount = 0;
}

static void log_radio(int32_t slot, int32_t message, int32_t kind, int32_t plural)
{
    // An earlier noted message that never reached expansion may have left its entry open; closing
    // it keeps this radio text out of that entry.
    noted_entry = -1;
    if (g_hudRadioLogCount >= 0 && g_hudRadioLogCount < HUD_RADIO_LOG)
        g_hudRadioLog[g_hudRadioLogCount++] = {slot, message, kind, plural};
}

static void emit_message(int32_t message, int32_t player);
static const char *template_text(uint32_t message);

// A shorthand emitter's message: the caller noted what it asked for, so the emission itself is
// not noted again, and the pointer text it set is not left for the next noted message.
static void emit_shorthand(int32_t message)
{
    // Passing the local player satisfies emit_message's player test, so what can still stop the
    // message is suppression or a number out of range.
    emit_message(message, g_localPlayer);
    pending_text[0] = 0;
}

// Returns null for an index outside the player table, and callers give up on that.
// local_player_index, used for the timers, falls back to player 0 instead.
static PlayerRecord *local_player(void)
{
    return g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? &g_players[g_localPlayer] : nullptr;
}

static const FlightGroup *group_at(int32_t index)
{
    return index >= 0 && index < Mission_FlightGroupCount() ? &g_missionFlightGroups[index] : nullptr;
}

// The texts behind the pointer slots live until the next shorthand message.
static char s_typeName[MSG_OBJECT_NAME_BYTES], s_groupName[MSG_OBJECT_NAME_BYTES];

static const char *group_name(const FlightGroup *g)
{
    s_groupName[0] = 0;
    // The precision limits the read to the name field, which may be filled to its last byte
    // without a terminator. The result lives in one shared buffer, so the next call replaces it.
    if (g) snprintf(s_groupName, sizeof s_groupName, "%.*s", (int)sizeof g->name, g->name);
    return s_groupName;
}

static const ModelDef *craft_model_def(const CraftRecord *c)
{
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

static const char *short_name(const CraftRecord *c)
{
    const ModelDef *d = craft_model_def(c);
    snprintf(s_typeName, sizeof s_typeName, "%s", d && d->short_name ? d->short_name : "");
    return s_typeName;
}

// Slot 0 the craft's short type name, slot 1 its group's name.
static void set_craft_pointers(const CraftRecord *c, const FlightGroup *g)
{
    msg_addMessagePtr(0, short_name(c));
    msg_addMessagePtr(1, group_name(g));
}

static int32_t shown_number(const ObjectSlot *o, const CraftRecord *c)
{
    // The helper takes the number by address, so it is first copied into an int32_t. A zero result
    // makes emit_numbered choose the plain message.
    const int32_t number = c->displayNumber;
    return Hud_MissionFG_GetCraftNumberIfShown(o->flightGroup, &number);
}

// Word 2 the craft's shown number and word 3 the value for the numbered message, else word 2
// the value for the plain one.
static void emit_numbered(const ObjectSlot *o, const CraftRecord *c, int32_t value, int32_t numbered, int32_t plain)
{
    // Words 0 and 1 must already hold the type and group pointers. For craft number 3 and message
    // 143 from msg_emitCraftMessage, the words are 0x8000, 0x8001, 3, 143 with template 141.
    // Without a shown number they are 0x8000, 0x8001, 143 with template 142.
    const int32_t number = shown_number(o, c);
    if (number) {
        g_msgArgTable[2] = (uint16_t)number, g_msgArgTable[3] = (uint16_t)value;
        emit_shorthand(numbered);
    } else {
        g_msgArgTable[2] = (uint16_t)value;
        emit_shorthand(plain);
    }
}

static int32_t in_local_region(const ObjectSlot *o)
{
    const PlayerRecord *p = local_player();
    return p && o->region == p->region;
}

// Writes the object pointer on every call, possibly as null. A non-null craft guarantees that both
// the object and its mobile object exist, which the callers rely on when they read the sender
// side.
static CraftRecord *slot_craft(int32_t slot, const ObjectSlot **object)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    *object = o;
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

void msg_emitCraftMessage(int32_t message, int32_t slot)
{
    // The request is noted before the checks, so it counts even when the craft is gone, in another
    // region or otherwise ruled out.
    note_message(message, -1);
    FlightTrace_Note("msg_emitCraftMessage");
    const ObjectSlot *o;
    const CraftRecord *c = slot_craft(slot, &o);
    if (!c) return;
    if (Pilot_CurrentModeMission() == 49 && message == 143 && o->genus == OBJECT_GENUS_STARFIGHTER) return;
    if (!in_local_region(o)) return;
    g_msgSenderIff = o->mobileObject->iff;
    set_craft_pointers(c, group_at(o->flightGroup));
    // A negative identification result withholds the group's name: slot 1, just filled by
    // set_craft_pointers, is pointed at template 535 instead. This has to follow that call or the
    // name would overwrite it.
    if (Hud_CraftIdentification(c, Hud_LocalPlayerTeam()) < 0) msg_addMessagePtr(1, template_text(535));
    emit_numbered(o, c, message, 141, 142);
}

void msg_radioMessage(int32_t slot, CraftRecord *craft, int32_t message, int32_t voice, int32_t group_form)
{
    // The call is logged before the checks, so an answer that is neither shown nor spoken still
    // leaves a record.
    log_radio(slot, message, voice, group_form);
    const ObjectSlot *o = Object_LiveSlot(slot);
    const FlightGroup *g = o ? group_at(o->flightGroup) : nullptr;
    const PlayerRecord *p = local_player();
    if (!o || !g || !craft || !p) return;
    g_msgSenderIff = g->iff;
    // Both side and team must match the local player's; otherwise nothing is shown and nothing is
    // spoken.
    if (g->iff != p->iff || g->team != p->team) return;
    // The group form names just the group: word 0 is its name and word 1 the message number. The
    // other form names the craft and may add its number.
    if (group_form) {
        msg_addMessagePtr(0, group_name(g));
        g_msgArgTable[1] = (uint16_t)message;
        emit_shorthand(356);
    } else {
        set_craft_pointers(craft, g);
        emit_numbered(o, craft, message, 155, 156);
    }
    // The player's own craft asks a wingman to speak for it; 0xFFFF is the always-speak chance.
    const int32_t speaker = slot == p->craftSlot ? -2 : slot;
    // This voice goes straight to the sound code and does not pass through the pending voice id,
    // so it does not depend on how the pane treats the text.
    fsfx_speakorderack(g_localPlayer, speaker, 1, voice, speaker, 0xFFFF);
}

void msg_reportmessage(int32_t slot, CraftRecord *craft, int32_t message)
{
    log_radio(slot, message, -1, 0);
    const ObjectSlot *o = Object_LiveSlot(slot);
    const FlightGroup *g = o ? group_at(o->flightGroup) : nullptr;
    if (!o || !craft || !in_local_region(o)) return;
    // 255 lies outside the sender colour table, so a report without a group falls back to colour
    // 66 where the colour depends on the sender.
    g_msgSenderIff = g ? g->iff : 255;
    set_craft_pointers(craft, g);
    emit_numbered(o, craft, message, 181, 182);
}

void msg_emitLocalPlayerCraftMessage(int32_t message)
{
    note_message(message, -1);
    FlightTrace_Note("msg_emitLocalPlayerCraftMessage");
    const PlayerRecord *p = local_player();
    const ObjectSlot *o;
    // The object pointer is set only when slot_craft runs, so it may be read only after the craft
    // has proved non-null.
    const CraftRecord *c = p ? slot_craft(p->craftSlot, &o) : nullptr;
    if (!c) return;
    g_msgSenderIff = o->mobileObject->iff;
    set_craft_pointers(c, group_at(o->flightGroup));
    // Here the caller's message is itself the template, so word 2 receives the number even when it
    // is 0, meaning not shown.
    g_msgArgTable[2] = (uint16_t)shown_number(o, c);
    emit_shorthand(message);
}

// The arrival point: the group's first leading craft of the active region when the group arrives
// from a mothership, else the group's own point.
static void arrival_point(int32_t flight_group, const FlightGroup *g, const PlayerRecord *p, int32_t at[3])
{
    // If no live leading craft of the group is found in the region's slot range, control falls
    // through to the group's own point below.
    if (g->arrivesViaMother) {
        for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
            const ObjectSlot *o = Object_LiveSlot(s);
            const CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
            if (c && o->flightGroup == flight_group && c->leaderSlot == -1) {
                at[0] = o->worldX, at[1] = o->worldY, at[2] = o->worldZ;
                return;
            }
        }
    }
    // The resolver leaves its result in the worldloc globals, so they are copied out at once.
    Mission_ResolveObjectOrMissionPointWorldLoc(0x8000, flight_group, p->region, 0);
    at[0] = worldlocx, at[1] = worldlocy, at[2] = worldlocz;
}

// The distance from the local player (its map-view camera in the map view) in the report's unit.
static int32_t arrival_distance(const PlayerRecord *p, const int32_t at[3])
{
    const ObjectSlot *own = Object_LiveSlot(p->craftSlot);
    int32_t from[3] = {p->camera.camX, p->camera.camY, p->camera.camZ};
    // The camera position set above also serves when the player's own craft has no live slot.
    if (!p->mapViewMode && own) from[0] = own->worldX, from[1] = own->worldY, from[2] = own->worldZ;
    // Leaves the length of the offset in trig2_polardistance, which the next statement scales.
    trig2_ctop(at[0] - from[0], at[1] - from[1], at[2] - from[2]);
    // The report's own 32-bit arithmetic: a very far group wraps round as the game shows it.
    const uint32_t d = ((uint32_t)(trig2_polardistance * 161u) / 65536u + 50u) / 100u;
    // A polar distance of 1000000 gives 161000000 / 65536 = 2456, then (2456 + 50) / 100 = 25; the
    // added 50 rounds to the nearest unit. The 32-bit arithmetic caps the result at 655 and this
    // line raises 0 to 1, so the value fits an argument word.
    return d < 1 ? 1 : (int32_t)d;
}

void msg_reportfgcreation(int32_t flight_group, int32_t model_def)
{
    noted_entry = -1;
    const uint16_t saved = g_msgArgTable[0];
    // The arrival is logged with message -1, the model index in the player field and the group
    // index in argument word 0. The word is borrowed for that and put back afterwards.
    g_msgArgTable[0] = (uint16_t)flight_group;
    log_message(-1, (int32_t)model_def);
    g_msgArgTable[0] = saved;
    const FlightGroup *g = group_at(flight_group);
    const PlayerRecord *p = local_player();
    if (!g || !p) return;
    const int32_t mission = Pilot_CurrentModeMission();
    // In missions 49 to 52, arrivals of side 1 are logged but not shown.
    if (mission >= 49 && mission <= 52 && g->iff == 1) return;
    int32_t at[3];
    arrival_point(flight_group, g, p, at);
    const int32_t d = arrival_distance(p, at);
    const ModelDef *def = model_def >= 0 && model_def < MODEL_DEF_COUNT ? &g_modelDefs[model_def] : nullptr;
    snprintf(s_typeName, sizeof s_typeName, "%s", def && def->long_name ? def->long_name : "");
    // The craft count survives in word 0 only where slot 0 is not used afterwards, which is the
    // case for messages 301 and 122. In the other forms msg_addMessagePtr(0, ...) replaces it.
    g_msgArgTable[0] = g->craftCount;
    g_msgSenderIff = g->iff;
    const uint16_t type = g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType] : 0;
    if (type < MODEL_TYPE_COUNT && (g_modelTypeTable[type].list_flags & 4)) {
        msg_addMessagePtr(0, s_typeName);
        msg_addMessagePtr(1, group_name(g));
        g_msgArgTable[2] = (uint16_t)d;
        emit_shorthand(355);
    } else if (g->iff == p->iff) {
        // A single craft drops the count, so everything moves down one word. Three craft at
        // distance 25 give 3, 0x8001, 0x8002, 25 with template 301; one craft gives 0x8000,
        // 0x8001, 25 with template 300.
        const int32_t one = g->craftCount == 1;
        msg_addMessagePtr(one ? 0 : 1, s_typeName);
        msg_addMessagePtr(one ? 1 : 2, group_name(g));
        g_msgArgTable[one ? 2 : 3] = (uint16_t)d;
        emit_shorthand(one ? 300 : 301);
    } else {
        // An arrival of another side is announced without its group name. The type name is plural
        // unless the count is exactly 1, and a model outside the plural table leaves it empty.
        const char *plural =
            model_def > 0 && model_def <= CRAFT_NAME_COUNT ? g_strSpeciesNamesPlural[model_def] : nullptr;
        msg_addMessagePtr(1, g->craftCount == 1 ? s_typeName : plural ? plural : "");
        g_msgArgTable[2] = (uint16_t)d;
        emit_shorthand(122);
    }
}

// ---------------------------------------------------------------- object names

static void append_name(char *buffer, const char *text)
{
    // Appends within a buffer that must be MSG_OBJECT_NAME_BYTES long: text that does not fit is
    // cut, and a full buffer or null text changes nothing.
    const size_t used = strlen(buffer);
    if (text && used < MSG_OBJECT_NAME_BYTES - 1) snprintf(buffer + used, MSG_OBJECT_NAME_BYTES - used, "%s", text);
}

static void append_group_name(char *buffer, const FlightGroup *g)
{
    if (!g || !g->name[0]) return;
    // The extra byte provides a terminator for a name that fills its whole field.
    char name[sizeof g->name + 1];
    memcpy(name, g->name, sizeof g->name);
    name[sizeof g->name] = 0;
    if (buffer[0]) append_name(buffer, " ");
    append_name(buffer, name);
}

// Form 0 starts with the short type name and form 1 with the long one; a higher form leaves the
// type out. The buffer must hold MSG_OBJECT_NAME_BYTES and ends up empty when the slot is not
// live.
void msg_formatObjectName(int32_t slot, int32_t form, char *buffer)
{
    buffer[0] = 0;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    const FlightGroup *g =
        o->flightGroup < Mission_FlightGroupCount() ? &g_missionFlightGroups[o->flightGroup] : nullptr;
    const MobileObject *m = o->mobileObject;
    if (m && m->motionClass != 0) {
        // Object types map straight onto the name tables: type 288 reads warhead name 2, and type
        // 212 reads buoy name 2. Other types in this branch keep an empty name.
        if (o->objectType >= 286 && o->objectType <= 298) append_name(buffer, g_strWarheadNames[o->objectType - 286]);
        if (o->objectType >= 210 && o->objectType <= 216) append_name(buffer, g_strBuoyNames[o->objectType - 210]);
        return;
    }
    if (m) {
        const CraftRecord *c = m->craft;
        if (!c) return;
        const ModelDef *d = c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
        if (d && form == 0) append_name(buffer, d->short_name);
        if (d && form == 1) append_name(buffer, d->long_name);
        // The type name stays, but the group name and craft number are withheld when
        // identification is negative.
        if (Hud_CraftIdentification(c, Hud_LocalPlayerTeam()) < 0) return;
        append_group_name(buffer, g);
        const int32_t number = c->displayNumber;
        // The upper limit of 99 keeps the number to two digits, well within the small buffer.
        if (Hud_FlightGroupNumbersCraft(g) && number > 0 && number <= 99) {
            char digits[4];
            snprintf(digits, sizeof digits, "%d", (int)number);
            if (buffer[0]) append_name(buffer, " ");
            append_name(buffer, digits);
        }
        return;
    }
    // Objects without a mobile part take their name from the species table at an offset of 14, so
    // type 10 reads entry 24. The second test keeps the index inside the table.
    if (form <= 1 && o->objectType <= 222 && o->objectType + 14 <= CRAFT_NAME_COUNT)
        append_name(buffer, g_strSpeciesNamesLong[o->objectType + 14]);
    append_group_name(buffer, g);
}

// ---------------------------------------------------------------- expansion

static const char *template_text(uint32_t message)
{
    // The string table holds fewer entries than message numbers exist: the rest are empty.
    if (message >= MSG_TEMPLATES || message >= IN_FLIGHT_MESSAGE_COUNT) return nullptr;
    return g_strInFlightMessages[message];
}

// The state of one expansion: the output position and the index of the next argument word. The
// output buffer must hold FLIGHT_MESSAGE_TEXT_BYTES.
struct Expansion {
    char *out;
    int32_t length;  // characters written, at most FLIGHT_MESSAGE_TEXT_BYTES - 1
    int32_t argument;
};

static void put_char(Expansion *e, char c)
{
    // Characters past the limit are dropped while the expansion runs on, which leaves room for the
    // terminator.
    if (e->length < FLIGHT_MESSAGE_TEXT_BYTES - 1) e->out[e->length++] = c;
}

static void put_text(Expansion *e, const char *text)
{
    // Inserted text is copied as it is, so a '*' or '&' inside an argument is shown and not
    // expanded again. Null writes nothing.
    for (int32_t i = 0; text && text[i]; ++i) put_char(e, text[i]);
}

// The next argument word, or -1 once all sixteen are used.
static int32_t next_word(Expansion *e)
{
    if (e->argument >= MSG_ARGUMENTS) return -1;
    return g_msgArgTable[e->argument++];
}

static void put_text_argument(Expansion *e)
{
    const int32_t word = next_word(e);
    if (word < 0) return;
    // 0x8001 inserts the text of slot 1, while 143 inserts template 143. A slot or number out of
    // range writes nothing, yet the argument still counts as used.
    if (word & 0x8000) {
        const int32_t slot = word & 0x7FFF;
        if (slot < MSG_POINTERS) put_text(e, g_msgPtrs[slot]);
    } else {
        put_text(e, template_text((uint32_t)word));
    }
}

// At most n digits, leading zeros left out; a value too big writes 9 in its top position.
static void put_number_argument(Expansion *e, int32_t n)
{
    static const uint32_t divisors[6] = {1, 1, 10, 100, 1000, 10000};
    const int32_t word = next_word(e);
    if (word < 0) return;
    if (n > 5) n = 5;
    uint32_t value = (uint32_t)word;
    int32_t written = 0;
    for (int32_t j = n; j >= 1; --j) {
        const uint32_t d = divisors[j];
        // Once a digit has been written, later zeros are kept, so 305 comes out whole, and the
        // last position is written even for 0. With three digits, 42 gives "42", while 1234 gives
        // "934": the top digit 12 is held at 9 and the remainder is 34.
        if (value >= d || j == 1 || written) {
            const uint32_t q = value / d;
            put_char(e, (char)('0' + (q > 9 ? 9 : q)));
            written = 1;
        }
        value %= d;
    }
}

// '*' takes a text argument, and '&' takes a number whose width is the raw value of the next byte,
// not an ASCII digit. All other bytes are copied, including a leading pane code, which is why the
// drawing and log code skips that byte later.
void msg_expandTemplate(const char *tmpl, char *out)
{
    Expansion e = {out, 0, 0};
    for (const uint8_t *p = (const uint8_t *)(tmpl ? tmpl : ""); *p; ++p) {
        if (*p == '*') {
            put_text_argument(&e);
        } else if (*p == '&') {
            // A count byte that is the terminator ends the template.
            if (!p[1]) {
                next_word(&e);
                break;
            }
            put_number_argument(&e, *++p);
        } else {
            put_char(&e, (char)*p);
        }
    }
    out[e.length] = 0;
}

int32_t msg_templatePaneCode(const char *tmpl)
{
    const uint8_t *p = (const uint8_t *)(tmpl ? tmpl : "");
    while (*p == '{' || *p == '}') ++p;
    // Bytes 0 to 8 are the code itself, so an empty or null template gives 0. A template that
    // starts with ordinary text gets 6 and goes to the ready pane.
    return *p <= 8 ? *p : 6;
}

// ---------------------------------------------------------------- routing

static int32_t local_player_index(void)
{
    return g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_localPlayer : 0;
}

static uint16_t *pane_timer(int32_t counter) { return &g_playerFlightTransientTimers[local_player_index()][counter]; }

// Codes 3, 4 and 7 share the system pane, code 8 has the flight group pane, and the rest use the
// ready pane.
static int32_t is_system_code(int32_t c) { return c == 3 || c == 4 || c == 7; }
static int software_path(void) { return !g_useHardware3D; }

enum { TIMER_READY = 0, TIMER_SYSTEM = 3, TIMER_FLIGHT_GROUP = 4, TIMER_TARGET_DESCRIPTION = 5 };

static void fill_record(FlightMessage *m, int32_t message, const char *tmpl)
{
    const MissionClock *clock = g_missionTimeLimitActive ? &g_missionCountdownClock : &g_missionElapsedClock;
    // Clearing the record also sets its shown count and age to 0, which route_ready and the voice
    // test take as the sign of a fresh message.
    memset(m, 0, sizeof *m);
    m->id = (uint16_t)message;
    m->voice = (uint16_t)g_pendingHudMessageVoiceSfxId;
    m->clockTicks = clock->subSecond;
    m->seconds = clock->seconds, m->minutes = clock->minutes, m->hours = clock->hours;
    m->paneCode = (uint8_t)msg_templatePaneCode(tmpl);
    m->senderSide = g_msgSenderIff;
    msg_expandTemplate(tmpl, m->text);
}

static FlightMessage *log_records(void)
{
    // Without a log buffer the caller still advances its counters but stores nothing.
    if (!g_messageLogHandle) return nullptr;
    g_messageLogRecords = (FlightMessage *)Memory_LockHandle(g_messageLogHandle);
    Memory_UnlockHandle(g_messageLogHandle);
    return g_messageLogRecords;
}

static void log_record(const FlightMessage *m)
{
    ++g_messageLogTotalCount;
    ++g_messageLogWriteIndex;  // 0xFFFF becomes 0
    if (g_messageLogWriteIndex >= MESSAGE_LOG_RECORDS) {
        if (g_messageLogFileWriteRequested) {
            // Steps back to the last record so that the writer covers the whole buffer; the index
            // then restarts at 0. Without a write request the oldest records are simply
            // overwritten.
            g_messageLogWriteIndex = MESSAGE_LOG_RECORDS - 1;
            msg_writeMessageLogFile();
        }
        g_messageLogWriteIndex = 0;
        g_messageLogWrapped = 1;
    }
    FlightMessage *records = log_records();
    if (records) records[g_messageLogWriteIndex] = *m;
}

static void route_system(const FlightMessage *m, int32_t message)
{
    if (!g_flightSystemMessagesEnabled && message != 494) return;
    // A code 4 message holds the pane until it expires; even another code 4 is refused, and only
    // code 7 may replace it. Message 494 passes the enable switch above but not this test.
    if (g_systemMessagePane.id != FLIGHT_MESSAGE_EMPTY && g_systemMessagePane.paneCode == 4 && m->paneCode != 7) return;
    g_systemMessagePane = *m;
    Hud_ShowFlightMessagePane(m->paneCode, 0);
}

static void route_ready(const FlightMessage *m)
{
    FlightMessage *q = g_readyMessagePaneQueue;
    // c is the code of the new message and h that of the one on display; together they decide
    // whether the newcomer is dropped, queued or shown at once.
    const int32_t c = m->paneCode, h = q[0].paneCode;
    if (q[0].id == FLIGHT_MESSAGE_EMPTY) {
        // A code 0 message, such as one from an empty template, does not take an empty pane.
        if (c == 0) return;
    } else if (h == 0) {
        // While a code 0 message is on display, newcomers are dropped until it expires.
        return;
    } else if ((c == 1 || c == 2) && (h == 1 || h == 2 || h == 4 || h == 5)) {
        if (g_readyMessageQueueCount < READY_QUEUE_RECORDS - 1) {
            q[g_readyMessageQueueCount + 1] = *m;
            if (g_readyMessageQueueCount + 1 < READY_QUEUE_RECORDS - 1) ++g_readyMessageQueueCount;
        }
        return;
    } else if ((h == 1 || h == 2 || h == 5) && q[0].shownCount <= 1 && q[0].age == 0) {
        // A fresh call gives way and waits at the front; the last waiting one is lost when full.
        for (int32_t i = READY_QUEUE_WAITING; i >= 1; --i) q[i] = q[i - 1];
        if (g_readyMessageQueueCount < READY_QUEUE_WAITING) ++g_readyMessageQueueCount;
    }
    // The newcomer takes the display. If code 6 arrives over a fresh code 1 call, the call waits
    // in record 1 and returns when code 6 expires, without repeating its voice because its shown
    // count is already 1. A call that is no longer fresh is overwritten.
    q[0] = *m;
    Hud_ShowFlightMessagePane(c, 1);
}

// Requests for any player are noted and logged here, before emit_message discards those that are
// not for the local player.
void msg_emitInFlightMessage(int32_t message, int32_t player)
{
    note_message(message, player);
    log_message(message, player);
    FlightTrace_Note("msg_emitInFlightMessage");
    emit_message(message, player);
}

static void emit_message(int32_t message, int32_t player)
{
    if (player != g_localPlayer || g_flightSimSideEffectsSuppressed) return;
    if (message < 0 || message >= MSG_TEMPLATES) return;
    FlightMessage m;
    fill_record(&m, message, template_text((uint32_t)message));
    // The text is noted before routing, so it is recorded even when a pane refuses the message.
    note_shown(m.text);
    const int32_t c = m.paneCode;
    // Replays are left out so that watching one does not add its calls to the log again.
    if ((c == 1 || c == 2) && !g_replayViewMode) log_record(&m);
    if (is_system_code(c)) {
        route_system(&m, message);
    } else if (c == 8) {
        g_flightGroupMessagePane = m;
        Hud_ShowFlightMessagePane(8, 0);
    } else {
        route_ready(&m);
        // The record already carries the voice; clearing the pending id keeps the next message
        // from inheriting it.
        g_pendingHudMessageVoiceSfxId = 0;
    }
}

// ---------------------------------------------------------------- panes

void Hud_SetFlightMessagePaneTimer(int32_t code)
{
    // A waiting message shortens the showing of a code 1 or 2 call: 944 drops to 590 for code 1,
    // and 1180 to 354 for code 2.
    const int32_t waiting = g_readyMessageQueueCount > 0;
    switch (code) {
        case 1:
            *pane_timer(TIMER_READY) = waiting ? 590 : 944;
            break;
        case 2:
            *pane_timer(TIMER_READY) = waiting ? 354 : 1180;
            break;
        case 3:
        case 7:
            *pane_timer(TIMER_SYSTEM) = 472;
            break;
        case 4:
            *pane_timer(TIMER_SYSTEM) = 1888;
            break;
        case 8:
            *pane_timer(TIMER_FLIGHT_GROUP) = 1888;
            break;
        default:
            *pane_timer(TIMER_READY) = 1652;
            break;
    }
}

void Hud_ShowFlightMessagePane(int32_t code, int32_t play_voice)
{
    FlightMessage *head = &g_readyMessagePaneQueue[0];
    const int32_t side_pane = is_system_code(code) || code == 8;
    if (head->id == FLIGHT_MESSAGE_EMPTY && !side_pane) return;
    // The voice plays on the first showing only, so this test has to come before the shown count
    // is raised below.
    if (play_voice && head->voice && head->shownCount == 0 && g_gameConfig.voice_pilot)
        fsfx_QueueVoiceSfx(head->voice, 0, 0, 0, -1, 0xFFFF);
    if (is_system_code(code)) {
        // From here on the id marks the pane as occupied and no longer holds the message number.
        g_systemMessagePane.id = 1;
        Hud_SetFlightMessagePaneTimer(code);
        Hud_DrawSystemTextPane(g_systemMessagePane.text, code);
        g_systemMessagePaneVisible = 1;
    } else if (code == 8) {
        g_flightGroupMessagePane.id = 1;
        Hud_SetFlightMessagePaneTimer(8);
        Hud_DrawFlightGroupTextPane(g_flightGroupMessagePane.text, code);
        g_flightGroupMessagePaneVisible = 1;
    } else {
        if (head->id == 468) fsfx_PlaySound(126, -1, g_localPlayer);
        // Stopping at 255 keeps the count from wrapping to 0, which would make the message look
        // unshown and play its voice again.
        if (head->shownCount < 0xFF) ++head->shownCount;
        Hud_SetFlightMessagePaneTimer(code);
        Hud_DrawReadyMessageTextPane(head->text, code);
        g_readyMessagePaneVisible = 1;
    }
}

static void expire_ready_pane(int32_t forced)
{
    FlightMessage *q = g_readyMessagePaneQueue;
    // A zero timer ends a message on display; a forced pass runs whatever the timer says.
    if (!((*pane_timer(TIMER_READY) == 0 && q[0].id != FLIGHT_MESSAGE_EMPTY) || forced)) return;
    if (g_readyMessageQueueCount > 0) {
        for (int32_t i = 0; i < g_readyMessageQueueCount; ++i) q[i] = q[i + 1];
        // The count is lowered before the next message is shown, because the timer set there
        // depends on how many still wait. With two waiting, records 1 and 2 move to 0 and 1 and
        // one remains. A forced pass also advances by just one message.
        --g_readyMessageQueueCount;
        Hud_ShowFlightMessagePane(q[0].paneCode, 1);
    } else {
        g_readyMessagePaneVisible = 0;
        Hud_ClearReadyMessageTextPane();
        q[0].id = FLIGHT_MESSAGE_EMPTY;
    }
}

static void expire_side_pane(FlightMessage *pane, uint8_t *visible, int32_t counter, int32_t forced,
                             void (*clear)(void))
{
    if (!((*pane_timer(counter) == 0 && pane->id != FLIGHT_MESSAGE_EMPTY) || forced)) return;
    *visible = 0;
    clear();
    pane->id = FLIGHT_MESSAGE_EMPTY;
}

static void refresh_target_description(void)
{
    const PlayerRecord *p = &g_players[local_player_index()];
    const int32_t target = p->target;
    if (*pane_timer(TIMER_TARGET_DESCRIPTION) != 0 || target < 0) return;
    const int32_t word = msg_BuildTargetDescription(target, local_player_index(), 0, 0);
    const uint8_t view = p->camera.hudViewState;
    // Nothing is rebuilt while the word matches the last one accepted, or in a view state other
    // than 0, 19 or 20. After a rebuild the timer is set to 1180, which holds off the next check.
    if (word == g_targetDescriptionMessageId || (view != 0 && view != 19 && view != 20)) return;
    if (!msg_BuildTargetDescription(target, local_player_index(), 0, 1)) return;
    g_targetDescriptionMessageId = (uint16_t)msg_BuildTargetDescription(target, local_player_index(), 1, 0);
    *pane_timer(TIMER_TARGET_DESCRIPTION) = 1180;
}

void Hud_UpdateFlightMessagePanes(void)
{
    FlightTrace_Note("Hud_UpdateFlightMessagePanes");
    // The flag is read once so that all three panes see the same value. It is cleared at the end,
    // so several requests made in between count as one.
    const int32_t forced = g_flightMessagePanesForceExpire != 0;
    expire_ready_pane(forced);
    expire_side_pane(&g_systemMessagePane, &g_systemMessagePaneVisible, TIMER_SYSTEM, forced, Hud_ClearSystemTextPane);
    expire_side_pane(&g_flightGroupMessagePane, &g_flightGroupMessagePaneVisible, TIMER_FLIGHT_GROUP, forced,
                     Hud_ClearFlightGroupTextPane);
    refresh_target_description();
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++)
        if (g_players[i].participation && g_players[i].pendingActionTimeout <= 0) g_players[i].pendingAction = 0;
    if (forced) g_flightMessagePanesForceExpire = 0;
}

static void age_pane(FlightMessage *m)
{
    // Held at 255 so a long-shown call never looks fresh again.
    if (m->id != FLIGHT_MESSAGE_EMPTY && m->age < 0xFF) ++m->age;
}

// Only displayed records age; waiting ones keep their age. One step is enough to end the freshness
// that lets a displayed call give way to the front of the queue.
void Hud_AdvanceFlightMessagePaneTimers(void)
{
    age_pane(&g_readyMessagePaneQueue[0]);
    age_pane(&g_systemMessagePane);
    age_pane(&g_flightGroupMessagePane);
}

void Hud_ResetFlightMessagePanes(int32_t expire)
{
    // The very first expiring reset of a run at a flight resolution only arms the marker.
    static int32_t armed;
    if (expire) {
        if (armed) {
            ++g_flightMessagePanesForceExpire;
        } else if (g_flightResolutionMode >= 0 && g_flightResolutionMode <= 5) {
            armed = 1;
        }
    }
    // The pane clearing and status drawing below happen while the surface is locked, so a return
    // added in between would have to unlock it.
    FlightSurface_Lock();
    if (software_path()) Hud_ResetPaneRenderTarget();
    FlightText_SetWordWrap(0);
    FlightText_SetClearLineBackground(0);
    FlightText_SetFontTier(1);
    Hud_DrawNetworkStatusIndicators();
    FlightText_SetColor(67);
    g_messageLogTotalCount = 0;
    g_messageLogWriteIndex = 0xFFFF;
    g_readyMessagePaneQueue[0].id = FLIGHT_MESSAGE_EMPTY;
    g_systemMessagePane.id = FLIGHT_MESSAGE_EMPTY;
    g_flightGroupMessagePane.id = FLIGHT_MESSAGE_EMPTY;
    g_messageLogFileWriteRequested = 0;
    // Setting the count to 0 is enough to discard the waiting records, whose contents stay in
    // place.
    g_readyMessageQueueCount = 0;
    g_targetDescriptionMessageId = MSG_DEFAULT_WORD;
    Hud_ClearReadyMessageTextPane();
    Hud_ClearSystemTextPane();
    Hud_ClearFlightGroupTextPane();
    FlightSurface_Unlock();
}

void Hud_ClearReadyMessageQueue(void)
{
    FlightTrace_Note("Hud_ClearReadyMessageQueue");
    g_readyMessageQueueCount = 0;
    g_readyMessagePaneQueue[0].id = FLIGHT_MESSAGE_EMPTY;
    *pane_timer(TIMER_SYSTEM) = 0;
}

// Since showing a message sets the id to 1, the result tells an occupied pane from an empty one
// but not which message it holds.
uint16_t Hud_GetSystemMessagePaneState(void) { return g_systemMessagePane.id; }

// ---------------------------------------------------------------- log file

void msg_formatLogLine(const FlightMessage *record, char *line)
{
    char text[FLIGHT_MESSAGE_TEXT_BYTES];
    memcpy(text, record->text, sizeof text);
    // Forces a terminator, so a record whose text fills the field can still be printed.
    text[sizeof text - 1] = 0;
    const char *t = text;
    if ((uint8_t)t[0] <= 8 && t[0]) {
        const int32_t code = (uint8_t)*t++;
        // After code 1, one digit from 0 to 3 is dropped as well. A text of byte 1, '2' and
        // "Hello" stamped 0:05:09 becomes "Hello", a tab and 0:5:9, since the time is not padded.
        if (code == 1 && *t >= '0' && *t <= '3') ++t;
    }
    snprintf(line, MESSAGE_LOG_LINE_BYTES, "%s\t%d:%d:%d\n", t, (int)record->hours, (int)record->minutes,
             (int)record->seconds);
}

static KelvoVfsFile *open_next_log_file(void)
{
    char name[16];
    for (int32_t n = 0; n < MESSAGE_LOG_FILES; ++n) {
        snprintf(name, sizeof name, "msglog%d.txt", (int)n);
        KelvoVfsFile *existing = File_Open(1, name, "r");
        if (existing) {
            File_Close(existing);
            // An existing file is passed over in favour of the next number, but the last name is
            // accepted even if it exists, and append mode then adds to its end.
            if (n < MESSAGE_LOG_FILES - 1) continue;
        }
        return File_Open(1, name, "a");
    }
    return nullptr;
}

void msg_writeMessageLogFile(void)
{
    if (g_messageLogWriteIndex == 0xFFFF) return;
    const FlightMessage *records = log_records();
    if (!records) return;
    KelvoVfsFile *file = open_next_log_file();
    if (!file) return;
    char line[MESSAGE_LOG_LINE_BYTES];
    // Writes from record 0 up to the write index, which covers what was logged since the index
    // last restarted.
    for (int32_t i = 0; i <= g_messageLogWriteIndex && i < MESSAGE_LOG_RECORDS; ++i) {
        msg_formatLogLine(&records[i], line);
        File_WriteCount(file, line, (uint32_t)strlen(line));
    }
    File_Close(file);
}

// ---------------------------------------------------------------- lines

const uint8_t g_messageTextPrefixColorCodes[9] = {66, 74, 70, 78, 82, 69, 66, 82, 74};
// Indexed by the sender's side, for calls with code 1 or 2.
const uint8_t g_messageSenderIffColorCodes[6] = {82, 74, 70, 78, 74, 86};

static const FlightMessage *pane_record(int32_t code)
{
    if (is_system_code(code)) return &g_systemMessagePane;
    if (code == 8) return &g_flightGroupMessagePane;
    return &g_readyMessagePaneQueue[0];
}

// The text after a leading pane-code byte.
static const uint8_t *line_body(const char *text)
{
    const uint8_t *t = (const uint8_t *)(text ? text : "");
    return *t >= 1 && *t <= 8 ? t + 1 : t;
}

uint16_t Hud_MeasureFlightMessagePaneText(int32_t code)
{
    // Measures the record stored in the pane, not the text being drawn, so the two must match for
    // the line to be centred.
    const FlightMessage *m = pane_record(code);
    char shown[MESSAGE_LINE_DRAWN_CHARS + 1];
    int32_t n = 0;
    const uint8_t *t = line_body(m->text);
    // The bytes left after a skipped pane code, which keeps the loop inside the text field.
    const size_t room = sizeof m->text - (size_t)(t - (const uint8_t *)m->text);
    for (size_t i = 0; i < MESSAGE_LINE_DRAWN_CHARS && i < room && t[i]; ++i)
        if (t[i] != '[' && t[i] != ']') shown[n++] = (char)t[i];
    shown[n] = 0;
    return FlightText_MeasureStringWidth(shown);
}

static void set_colour_index(uint8_t index)
{
    g_flightTextColorIndex = index;
    if (g_useHardware3D) g_flightTextColorHwArgb = FlightRender_ColorToArgb(g_flightTextPalette[index]);
}

static void draw_line_char(uint8_t c)
{
    // An installed draw function takes precedence; without one, only the hardware path draws a
    // glyph.
    if (g_flightDrawCharFn)
        g_flightDrawCharFn(c);
    else if (g_useHardware3D)
        FlightText_DrawHardwareGlyph(c);
}

void Hud_EndHudMessageLine(uint8_t last)
{
    // The test for 0 has to come first: strchr finds the terminator when asked for 0, and an empty
    // line would then get no full stop. A line ending in 'd' gains one, while one ending in '?'
    // does not.
    if (!last || !strchr(" !.:?", last)) draw_line_char('.');
    if (g_flightClearLineBgEnabled) {
        draw_line_char('\n');
        FlightText_SetClearLineBackground(0);
    }
    FlightText_SetFontTier(2);
}

static int32_t line_colour(const uint8_t *text)
{
    if (*text > 8) return 66;
    const int32_t code = *text;
    // Codes 1 and 2 are coloured by the sender of the ready pane's front record, so that record
    // must be in place before drawing. Code 3 gives 78, and code 1 from side 1 gives 74.
    if (code != 1 && code != 2) return g_messageTextPrefixColorCodes[code];
    // A sender side outside the table colours the call like an unprefixed line.
    const uint16_t side = g_readyMessagePaneQueue[0].senderSide;
    return side < sizeof g_messageSenderIffColorCodes ? g_messageSenderIffColorCodes[side] : 66;
}

void Hud_DrawHudMessageTextPane(uint8_t *buffer, int32_t width, int32_t height, const char *text, int32_t code)
{
    const uint8_t *t = (const uint8_t *)(text ? text : "");
    if (software_path()) Hud_SetPaneRenderTarget(buffer, width, height);
    FlightText_SetClipRect(0, 0, width, height);
    FlightText_SetFontTier(1);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetShadowEnabled(1);
    FlightText_SetShadowColor(64);
    if (software_path() && g_flightFillClipRectFn) g_flightFillClipRectFn();
    // Centres the line: a text 120 wide in a pane 300 wide starts at 150 - 60 = 90.
    FlightText_SetCursor(width / 2 - Hud_MeasureFlightMessagePaneText(code) / 2, 0);
    FlightText_SetColor(line_colour(t));
    if (*t <= 8 && *t) ++t;
    uint8_t last = 0;
    for (int32_t i = 0; i < MESSAGE_LINE_DRAWN_CHARS && t[i]; ++i) {
        const uint8_t c = t[i];
        if (c == '[') {
            // '[' moves to the next palette index and ']' moves back, so 74 becomes 75 and then 74
            // again. The pair 211 and 212 runs the other way: '[' goes from 212 to 211, and ']'
            // returns.
            set_colour_index(g_flightTextColorIndex == 212 ? 211 : (uint8_t)(g_flightTextColorIndex + 1));
        } else if (c == ']') {
            set_colour_index(g_flightTextColorIndex == 211 ? 212 : (uint8_t)(g_flightTextColorIndex - 1));
        } else if (c == FLIGHT_TEXT_COLOR_ESCAPE) {
            // The escape and the byte after it are skipped without drawing. Stopping when the text
            // ends here keeps the index from stepping past the terminator.
            if (!t[i + 1]) break;
            ++i;
        } else {
            draw_line_char(c);
            // Only drawn characters count, so a closing ']' after a full stop does not cause a
            // second one.
            last = c;
        }
    }
    // The closing full stop belongs to the line, so it is drawn before the render target is reset.
    Hud_EndHudMessageLine(last);
    if (software_path()) Hud_ResetPaneRenderTarget();
}

// Holds the addresses of the pane's position, surface and size, so each draw reads their current
// values.
struct MessagePane {
    const char *debugFormat;
    int32_t snapshotPane;
    int32_t *x, *y;
    uint8_t **buffer;
    int32_t *width, *height;
    const char *traceName;
};
static const MessagePane k_panes[3] = {
    {"SYSTEM TEXT: %s\n", 16, &g_hudSystemMessagePaneX, &g_hudSystemMessagePaneY, &g_hudSystemMessagePaneSurface,
     &g_hudSystemMessagePaneSurfaceWidth, &g_hudSystemMessagePaneSurfaceHeight, "Hud_DrawSystemTextPane"},
    {"FGROUP TEXT: %s\n", 17, &g_hudFlightGroupMessagePaneX, &g_hudFlightGroupMessagePaneY,
     &g_hudFlightGroupMessagePaneSurface, &g_hudFlightGroupMessagePaneSurfaceWidth,
     &g_hudFlightGroupMessagePaneSurfaceHeight, "Hud_DrawFlightGroupTextPane"},
    {"READYM TEXT: %s\n", 18, &g_hudReadyMessagePaneX, &g_hudReadyMessagePaneY, &g_hudReadyMessagePaneSurface,
     &g_hudReadyMessagePaneSurfaceWidth, &g_hudReadyMessagePaneSurfaceHeight, "Hud_DrawReadyMessageTextPane"},
};
// These values index k_panes and must keep the same order as its entries.
enum { PANE_SYSTEM, PANE_FLIGHT_GROUP, PANE_READY };

static void draw_pane(int32_t pane, const char *text, int32_t code)
{
    const MessagePane *p = &k_panes[pane];
    HudTrace_Note(p->traceName);
    DebugPrintf(p->debugFormat, text ? text : "");
    // The push and the pop below bracket the drawing, and the render offset returns to 0 so that
    // later text is not shifted.
    QorSnapshotHud_PushPane(p->snapshotPane, *p->x, *p->y, *p->width, *p->height);
    FlightText_SetRenderOffset(*p->x, *p->y);
    Hud_DrawHudMessageTextPane(*p->buffer, *p->width, *p->height, text, code);
    FlightText_SetRenderOffset(0, 0);
    QorSnapshotHud_PopPane();
}

void Hud_DrawSystemTextPane(const char *text, int32_t code) { draw_pane(PANE_SYSTEM, text, code); }
void Hud_DrawFlightGroupTextPane(const char *text, int32_t code) { draw_pane(PANE_FLIGHT_GROUP, text, code); }
void Hud_DrawReadyMessageTextPane(const char *text, int32_t code) { draw_pane(PANE_READY, text, code); }

static void clear_pane(int32_t pane)
{
    // Only the software path keeps pane buffers to wipe, so the hardware path has nothing to do
    // here.
    if (!software_path()) return;
    const MessagePane *p = &k_panes[pane];
    if (!*p->buffer) {
        DebugPrintf("Message pane buffer %d not allocated\n", (int)p->snapshotPane);
        return;
    }
    Hud_ClearPaneBuffer(*p->buffer, *p->width, *p->height);
}

void Hud_ClearSystemTextPane(void) { clear_pane(PANE_SYSTEM); }
void Hud_ClearFlightGroupTextPane(void) { clear_pane(PANE_FLIGHT_GROUP); }
void Hud_ClearReadyMessageTextPane(void) { clear_pane(PANE_READY); }
