// Any text as the game's command line: the switches and the pilot tokens are read without
// running past the text, a quoted token never turns a switch on, and pilot names stay bounded.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "frontend/pilot_session.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"
#include "host/qor_options.h"
#include "options/game_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGameFolder();
    std::string text((const char *)data, size);
    text = text.c_str();  // the game reads a terminated text
    QorOptions_ParseCommandLine(text.c_str());
    // The same switches wrapped in quotes must not count.
    std::string quoted = "\"" + text;
    for (char &c : quoted)
        if (c == '"') c = '\'';
    quoted = "\"" + quoted.substr(1) + "\"";
    QorOptions_ParseCommandLine(quoted.c_str());
    if (g_optSkipIntro || g_optIsHost || g_optIsClient) abort();

    g_gameConfig = GameConfig{};
    Pilot_ParseCommandLine(text.c_str());
    if (strnlen(g_gameConfig.lastpilot, sizeof g_gameConfig.lastpilot) > 12) abort();
    if (strnlen(g_gameConfig.ipaddress, sizeof g_gameConfig.ipaddress) > 63) abort();
    return 0;
}
