// In-flight message expansion and routing on arbitrary template bytes and argument words: every
// text stays terminated inside its record, the ready queue stays within its nine waiting, and
// the pane updates never read or write outside the records.
//
// Input: sixteen argument words (little-endian), then templates separated by byte 0xFF (each
// becomes message 0, 1, ... in turn, at most eight); each template byte is also a message number
// to emit (mod 8), interleaved with pane updates; then every message number 0-539 is emitted
// with pointer texts whose lengths the first four words give; then each template is drawn.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/flight.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "gamedata/string_table.h"
#include "hud/hud.h"
#include "mission/player.h"

namespace {

void check_text(const FlightMessage *m)
{
    if (!memchr(m->text, 0, sizeof m->text)) abort();
}

int32_t drawn_chars;
int32_t count_char(uint8_t) { return ++drawn_chars; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 * MSG_ARGUMENTS) return 0;
    uint16_t words[MSG_ARGUMENTS];
    for (int i = 0; i < MSG_ARGUMENTS; ++i) words[i] = (uint16_t)(data[2 * i] | data[2 * i + 1] << 8);
    std::vector<std::string> templates;
    templates.emplace_back();
    for (size_t i = 2 * MSG_ARGUMENTS; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (templates.size() == 8) break;
            templates.emplace_back();
        } else {
            templates.back().push_back((char)data[i]);
        }
    }
    const char *saved[IN_FLIGHT_MESSAGE_COUNT];
    memcpy(saved, g_strInFlightMessages, sizeof saved);
    memset(g_strInFlightMessages, 0, sizeof saved);
    for (size_t i = 0; i < templates.size(); ++i) g_strInFlightMessages[i] = templates[i].c_str();
    static const char pointer_text[] = "pointer text that is long enough to need cutting at the record's end";
    for (int i = 0; i < MSG_POINTERS; ++i) g_msgPtrs[i] = (i & 1) ? pointer_text : "";
    g_localPlayer = 0;
    g_flightSystemMessagesEnabled = data[0] & 1;
    Hud_ResetFlightMessagePanes(0);

    char out[FLIGHT_MESSAGE_TEXT_BYTES];
    for (size_t t = 0; t < templates.size(); ++t) {
        memcpy(g_msgArgTable, words, sizeof words);
        msg_expandTemplate(templates[t].c_str(), out);
        if (strlen(out) >= FLIGHT_MESSAGE_TEXT_BYTES) abort();
        for (unsigned char c : templates[t]) {
            memcpy(g_msgArgTable, words, sizeof words);
            msg_emitInFlightMessage(c % 8, 0);
            if (c & 0x80) {
                g_playerFlightTransientTimers[0][0] = g_playerFlightTransientTimers[0][3] = 0;
                Hud_UpdateFlightMessagePanes();
            }
            if (c & 0x40) Hud_AdvanceFlightMessagePaneTimers();
            if (g_readyMessageQueueCount < 0 || g_readyMessageQueueCount > READY_QUEUE_WAITING) abort();
        }
    }
    // Pointer texts of any length (empty, short, longer than the 69 shown characters) through
    // every message number, the templates repeating over the whole table.
    std::string texts[MSG_POINTERS];
    for (int i = 0; i < MSG_POINTERS; ++i) texts[i].assign(words[i] % 160, (char)('a' + i));
    for (int32_t m = 0; m < IN_FLIGHT_MESSAGE_COUNT; ++m)
        g_strInFlightMessages[m] = templates[(size_t)m % templates.size()].c_str();
    msg_resetEmittedMessages();
    for (int32_t m = 0; m < MSG_TEMPLATES; ++m) {
        memcpy(g_msgArgTable, words, sizeof words);
        for (int i = 0; i < MSG_POINTERS; ++i)
            if (words[i] & 0x8000) msg_addMessagePtr(i, texts[(i + m) % MSG_POINTERS].c_str());
        msg_emitInFlightMessage(m, 0);
        if (!memchr(g_hudEmittedMessages.shown, 0, sizeof g_hudEmittedMessages.shown)) abort();
        check_text(&g_readyMessagePaneQueue[0]);
    }
    for (int i = 0; i < HUD_EMITTED_LOG; ++i)
        if (!memchr(g_hudEmittedMessages.shownLog[i], 0, FLIGHT_MESSAGE_TEXT_BYTES)) abort();
    msg_resetEmittedMessages();
    memset(g_msgPtrs, 0, sizeof g_msgPtrs);

    // Every line drawn on arbitrary bytes stays within its 70 characters and the period.
    int32_t (*saved_draw)(uint8_t) = g_flightDrawCharFn;
    const int32_t saved_hardware = g_useHardware3D;
    g_flightDrawCharFn = count_char, g_useHardware3D = 1;
    for (size_t t = 0; t < templates.size(); ++t) {
        drawn_chars = 0;
        Hud_DrawHudMessageTextPane(nullptr, 420, 47, templates[t].c_str(), (int32_t)(t % 9));
        if (drawn_chars > MESSAGE_LINE_DRAWN_CHARS + 2) abort();
        Hud_MeasureFlightMessagePaneText((int32_t)t);
    }
    g_flightDrawCharFn = saved_draw, g_useHardware3D = saved_hardware;
    FlightText_SetClearLineBackground(0);
    for (int i = 0; i < READY_QUEUE_RECORDS; ++i) check_text(&g_readyMessagePaneQueue[i]);
    check_text(&g_systemMessagePane);
    check_text(&g_flightGroupMessagePane);
    memcpy(g_strInFlightMessages, saved, sizeof saved);
    return 0;
}
