/*
 * Turns the command line into global flags by searching the text for each switch word. A parse
 * overwrites every flag, so nothing carries over from an earlier one.
 */
#include "host/qor_options.h"

#include <string.h>

int32_t g_optWkey;
int32_t g_optMultiRegion;
int32_t g_optGenerate;
int32_t g_optNoFullscreen;
int32_t g_optSkipIntro;
int32_t g_optIsHost;
int32_t g_optIsClient;
int32_t g_bmpSaveEnabled;
int32_t g_noPageFlip;

// Case-sensitive substring search that skips everything between double quotes.
static int contains_unquoted(const char *text, const char *word)
{
    size_t n = strlen(word);
    int quoted = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '"') {
            // An unclosed quote hides all the text after it.
            quoted = !quoted;
            continue;
        }
        // A match may start or end inside a longer word, so "-skipintro" and "skipintros" both
        // count.
        if (quoted || strncmp(p, word, n) != 0) continue;
        // The match must not run into a quoted part.
        if (!memchr(p, '"', n)) return 1;
    }
    return 0;
}

int32_t QorOptions_ParseCommandLine(const char *command_line)
{
    const char *text = command_line ? command_line : "";
    g_optWkey = contains_unquoted(text, "wkey");
    g_optMultiRegion = contains_unquoted(text, "multiregion");
    g_optGenerate = contains_unquoted(text, "generate");
    g_optNoFullscreen = contains_unquoted(text, "nopageflip") || contains_unquoted(text, "nofullscreen");
    g_optSkipIntro = contains_unquoted(text, "skipintro");
    g_optIsHost = contains_unquoted(text, "ishost");
    g_optIsClient = contains_unquoted(text, "isclient");
    // These two are set whatever the text says; the word nopageflip reaches only
    // g_optNoFullscreen.
    g_bmpSaveEnabled = 1;
    g_noPageFlip = 1;
    return g_optIsClient;
}
