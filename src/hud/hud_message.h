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
// The message arguments, the last emitted message and the message and radio logs cleared.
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
