// Writes the game's text files: the keyed-string dictionary "qor.tab" (plain or scrambled)
// and a complete "strings.txt" of generated lines in the file's block order.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace formats {

// One "key<TAB>text" line per entry, each ended by `line_break`.
std::string DictText(const std::vector<std::pair<std::string, std::string>> &entries,
                     const std::string &line_break = "\r\n");
// The scrambled form: the tag "ENCR", then every byte exclusive-or'ed with the game's key.
std::vector<uint8_t> DictScrambled(const std::string &plain);

struct GameStringsBlock {
    const char *name;  // the table's name without its "g_str" prefix
    int lines;
};
// The 44 blocks in file order; the last two appear only for feminine and neuter craft names.
extern const GameStringsBlock kGameStringsBlocks[44];

// Every line of a strings.txt: line i of a block reads "<name> <i>", except the craft names of
// "SpeciesNamesLong", which read "<gender letter> <name> <i>"; `genders` holds one letter
// ('m', 'f' or 'n') per craft name (missing ones are 'm').
std::vector<std::string> GameStringsLines(const std::string &genders);
std::string JoinLines(const std::vector<std::string> &lines, const std::string &line_break = "\r\n");

}  // namespace formats
