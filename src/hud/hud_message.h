// In-flight messages: template expansion, routing to the system, flight-group and ready panes,
// the pane timers and the radio-call log with its text file. Game thread only; messages reach
// only the local player and are dropped while steps are re-simulated.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr int32_t FLIGHT_MESSAGE_TEXT_BYTES = 70;  // at most 69 characters and the NUL
constexpr int32_t FLIGHT_MESSAGE_EMPTY = 0xFFFF;   // the id of an empty pane
constexpr int32_t MSG_ARGUMENTS = 16;
constexpr int32_t MSG_POINTERS = 4;
constexpr int32_t MSG_TEMPLATES = 540;  // message numbers at or above this insert nothing
constexpr int32_t MSG_DEFAULT_WORD = 424;
constexpr int32_t READY_QUEUE_RECORDS = 11;  // the head, nine waiting and a spill slot never shown
constexpr int32_t READY_QUEUE_WAITING = 9;
constexpr int32_t MESSAGE_LOG_RECORDS = 300;
constexpr int32_t MESSAGE_LOG_FILES = 100;
constexpr int32_t MESSAGE_LOG_LINE_BYTES = 128;
constexpr int32_t MSG_OBJECT_NAME_BYTES = 64;

// One message, the same in the panes, the ready queue and the log.
struct FlightMessage {
    uint16_t id;  // template number; 1 once the system or flight-group pane shows it
    uint16_t voice;
    uint16_t clockTicks;
    uint8_t seconds, minutes, hours;
    uint8_t paneCode;  // 0-8
    uint16_t senderSide;
    uint8_t age;                           // seconds shown
    uint8_t shownCount;                    // how often the ready pane showed it
    char text[FLIGHT_MESSAGE_TEXT_BYTES];  // keeps the template's leading braces and pane code
};
static_assert(sizeof(FlightMessage) == 84 && offsetof(FlightMessage, paneCode) == 9 &&
                  offsetof(FlightMessage, senderSide) == 10 && offsetof(FlightMessage, text) == 14,
              "in-flight message record layout");

// Arguments of the next message: words consumed in order by '*' and '&'; a '*' word with bit 15
// names pointer slot (word & 0x7FFF), without it another message whose template is inserted.
extern uint16_t g_msgArgTable[MSG_ARGUMENTS];
// The message arguments, the last emitted message and the message and radio logs cleared; the
// panes and the ready queue empty.
void Hud_ResetMessageLogs(void);
extern const char *g_msgPtrs[MSG_POINTERS];
// Stores the text in pointer slot n (0-3) and sets argument word n to 0x8000 + n.
void msg_addMessagePtr(int32_t slot, const char *text);
// The sender side of the next message (its colour) and the voice to play with it (0 none).
extern uint8_t g_msgSenderIff;
extern int32_t g_pendingHudMessageVoiceSfxId;

// Expands a template into `out` (70 bytes): never more than 69 characters, always terminated.
void msg_expandTemplate(const char *tmpl, char *out);
// The pane code a template names: leading '{' and '}' skipped, a byte 0-8 there, else 6.
int32_t msg_templatePaneCode(const char *tmpl);

// Expands and routes message `message` (0-539) for `player`; nothing unless the player is the
// local player and steps are not re-simulated. The caller fills g_msgArgTable and g_msgPtrs
// first: the templates read nothing else.
void msg_emitInFlightMessage(int32_t message, int32_t player);

// The panes and their queue.
extern FlightMessage g_systemMessagePane, g_flightGroupMessagePane;
extern FlightMessage g_readyMessagePaneQueue[READY_QUEUE_RECORDS];
extern int32_t g_readyMessageQueueCount;
extern int32_t g_flightMessagePanesForceExpire;
extern uint16_t g_targetDescriptionMessageId;

// Shows the record already stored in the pane of the code; play_voice queues its voice.
void Hud_ShowFlightMessagePane(int32_t code, int32_t play_voice);
// Sets the local player's pane timer for the code by the display times.
void Hud_SetFlightMessagePaneTimer(int32_t code);
// Once per flight step: expires panes, brings the next waiting message up.
void Hud_UpdateFlightMessagePanes(void);
// Once per mission second: ages each occupied pane.
void Hud_AdvanceFlightMessagePaneTimers(void);
// At flight start and on entering a craft in the hangar; nonzero expires every pane once.
void Hud_ResetFlightMessagePanes(int32_t expire);
// When the player's craft is destroyed or jumps: empties the queue, keeps the shown text.
void Hud_ClearReadyMessageQueue(void);
// The system pane's id field: 0xFFFF empty, 1 while a message is shown.
uint16_t Hud_GetSystemMessagePaneState(void);

// The radio-call log: 300 records in the "MESSAGELOG" block of the flight's buffers.
extern FlightMessage *g_messageLogRecords;
extern uint16_t g_messageLogWriteIndex;  // the latest record, 0xFFFF none since the reset
extern uint16_t g_messageLogWrapped;     // survives the reset once set
extern uint16_t g_messageLogTotalCount;
// Asks for the log file at the end of the flight or at a wrap; cleared by every reset.
extern int32_t g_messageLogFileWriteRequested;
// Writes the records to the next free "msglog%d.txt" in the user folder (99 is appended to).
void msg_writeMessageLogFile(void);
// One log line ("%s\t%d:%d:%d\n", at most 127 bytes) of a record into `line` (128 bytes).
void msg_formatLogLine(const FlightMessage *record, char *line);

// The line colours: by the leading pane code (0-8), and for radio calls by the sender side
// (0-5; any other side colours the line 66).
extern const uint8_t g_messageTextPrefixColorCodes[9];
extern const uint8_t g_messageSenderIffColorCodes[6];
enum { MESSAGE_LINE_DRAWN_CHARS = 70 };
// Draws one message line centred into the pane (software path: into `buffer`, pitch width x 2).
void Hud_DrawHudMessageTextPane(uint8_t *buffer, int32_t width, int32_t height, const char *text, int32_t code);
// Pixel width of the text the pane of the code shows: no pane code, no '[' or ']', 70 characters.
uint16_t Hud_MeasureFlightMessagePaneText(int32_t code);
// A period unless the line ends in space, '!', '.', ':' or '?'; the pending newline; font tier 2.
void Hud_EndHudMessageLine(uint8_t last);
// The three panes' lines, each in its snapshot pane (16 system, 17 flight group, 18 ready).
void Hud_DrawSystemTextPane(const char *text, int32_t code);
void Hud_DrawFlightGroupTextPane(const char *text, int32_t code);
void Hud_DrawReadyMessageTextPane(const char *text, int32_t code);
// Software path only: clear the pane's buffer (a missing buffer is reported on the debug channel).
void Hud_ClearSystemTextPane(void);
void Hud_ClearFlightGroupTextPane(void);
void Hud_ClearReadyMessageTextPane(void);

// ---- The messages the flight asks for, and the names they carry ----

struct CraftRecord;
// A message naming the local player's own craft (its type, group and shown number).
void msg_emitLocalPlayerCraftMessage(int32_t message);
// Message `message` as said by the craft in the slot (141 with its number, else 142); only for a
// craft in the local player's region.
void msg_emitCraftMessage(int32_t message, int32_t slot);
// For tests, a record of the emitted messages: how many were asked for (each shorthand emitter
// counts its own message, not the template it shows), the last one's index and player and the
// first 32 indices in order, each with the text it shows as its pane record holds it (empty when
// the message was not expanded: another player's, or while steps are re-simulated).
enum { HUD_EMITTED_LOG = 32 };
struct HudEmittedMessages {
    int32_t count;
    int32_t message, player;
    char shown[FLIGHT_MESSAGE_TEXT_BYTES];  // the last message's
    int32_t log[HUD_EMITTED_LOG];
    char shownLog[HUD_EMITTED_LOG][FLIGHT_MESSAGE_TEXT_BYTES];
};
extern HudEmittedMessages g_hudEmittedMessages;
// Clears the test records of the emitted messages (this one, g_hudMessageLog and g_hudRadioLog).
void msg_resetEmittedMessages(void);

// The goal word (431-442, or 424) of what the player's team must do to the object; with
// `want_order` instead whether the player's craft holds an order aimed at it. With `show` and the
// local player it also shows message 401 and restarts the description timer. 0 for no slot, a
// projectile, genus 14 or 21, or a group outside the mission.
int32_t msg_BuildTargetDescription(int32_t slot, int32_t player, int32_t show, int32_t want_order);
struct FlightGroupGoal;
// Goal k (0-7) of the group when it is a primary goal enabled for the team and still open for it
// (state 4), else null.
const FlightGroupGoal *Hud_OpenPrimaryGoal(int32_t flight_group, int32_t team, int32_t k);
// Which designations (role codes + 1, 0-23) also name the object's relation to the team.
extern const uint8_t g_targetDescDesignationUsesRelationText[24];
// Announces the arrival of the group's wave (model definition row of its type) to the local
// player with its distance in kilometres.
void msg_reportfgcreation(int32_t flight_group, int32_t model_def);
// For tests: each message emitted by number with what was set for it, the first 64 since tests
// cleared the count (the wave announcements with template -1 and the group in `arg`).
enum { HUD_MESSAGE_LOG = 64 };
struct HudMessageRecord {
    int32_t message, player;
    int32_t voice;
    uint8_t senderIff;
    uint16_t arg[2];
    char text[64];
};
extern HudMessageRecord g_hudMessageLog[HUD_MESSAGE_LOG];
extern int32_t g_hudMessageLogCount;

// Writes the object's display name into g_flightTextScratchBuffer (a negative slot is a mission
// point): flags 1 the type part, 2 the flight-group part, 4 a bare ":" after the type part (with
// 1 and 2 and not 4 the separator is ": "); each part begins with the side's colour escape.
void Hud_AppendObjectDisplayName(int32_t slot, int32_t flags);
// The colour letter of a side: 0 Q, 1 and 4 I, 2 E, 5 U, any other M; the group part the next one.
char Hud_IffColorLetter(int32_t iff);
struct FlightGroup;
// Whether the group's craft carry numbers in names: not when its numbering-off byte is 1, nor
// for a single craft without extra waves whose single-craft byte is 0.
int32_t Hud_FlightGroupNumbersCraft(const FlightGroup *group);
// The craft number, or 0 when the group's craft are not numbered.
int32_t Hud_MissionFG_GetCraftNumberIfShown(int32_t flight_group, const int32_t *craft_number);
// The local player's team, and a craft's identification byte for a team (below 0 not identified).
int32_t Hud_LocalPlayerTeam(void);
int32_t Hud_CraftIdentification(const CraftRecord *craft, int32_t team);
// Writes an object's name into the buffer (64 bytes): form 0 the short species name, 1 the long
// one, 2 or more none; then the group name and craft number as the game shows them.
void msg_formatObjectName(int32_t slot, int32_t form, char *buffer);
// A radio answer of a craft of the player's side (group form: in the group's name) with its voice
// line, and a craft's status report in the local player's region. For tests each is also logged
// (kind -1 a report; the first 16 since tests cleared the count).
void msg_radioMessage(int32_t slot, CraftRecord *craft, int32_t message, int32_t kind, int32_t plural);
void msg_reportmessage(int32_t slot, CraftRecord *craft, int32_t message);
enum { HUD_RADIO_LOG = 16 };
struct HudRadioRecord {
    int32_t slot, message, kind, plural;
};
extern HudRadioRecord g_hudRadioLog[HUD_RADIO_LOG];
extern int32_t g_hudRadioLogCount;
