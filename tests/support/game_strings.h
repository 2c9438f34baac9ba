// The game's string tables read through the game's own reader from a generated "strings.txt"
// with chosen lines in place, so that tests set message templates and names as the game data
// holds them (a pane-code or count byte written as "\\0" and a digit). Every other line reads
// "<table> <i>".
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/game_text_writer.h"
#include "gamedata/string_table.h"

namespace velmora_test {

struct GameStringLine {
    const char *table;  // the table's name without its "g_str" prefix
    int line;
    std::string text;
};

// Parses the file with the lines replaced (all craft names masculine); 1 on success.
inline int LoadGameStrings(const std::vector<GameStringLine> &replaced)
{
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    for (const GameStringLine &r : replaced) {
        size_t start = 0;
        for (const formats::GameStringsBlock &block : formats::kGameStringsBlocks) {
            if (std::string(block.name) == r.table) break;
            start += (size_t)block.lines;
        }
        if (start + (size_t)r.line >= lines.size()) return 0;
        lines[start + (size_t)r.line] = r.text;
    }
    const std::string text = formats::JoinLines(lines);
    return StringTable_ParseGameStrings(text.data(), text.size()) == 0;
}

// The tables loaded for one test and freed after it.
struct GameStrings {
    int loaded;
    explicit GameStrings(const std::vector<GameStringLine> &replaced) : loaded(LoadGameStrings(replaced)) {}
    ~GameStrings() { StringTable_FreeGameStrings(); }
};

}  // namespace velmora_test
