/*
 * Generates text resources as strings in memory. The dictionary is joined first and may then be
 * scrambled as a whole, while the lines of strings.txt are generated from a block table and joined
 * in a separate step, so a caller can change single lines in between.
 */
#include "formats/game_text_writer.h"

#include "gamedata/linez.h"

namespace formats {

std::string DictText(const std::vector<std::pair<std::string, std::string>> &entries, const std::string &line_break)
{
    std::string out;
    for (const auto &entry : entries) out += entry.first + "\t" + entry.second + line_break;
    return out;
}

std::vector<uint8_t> DictScrambled(const std::string &plain)
{
    // Only four characters are copied, without the string's ending zero. The tag itself stays
    // plain; the text after it is scrambled, line breaks included, and a second exclusive-or with
    // the same key restores it.
    const char *tag = LINEZ_SCRAMBLE_TAG;
    std::vector<uint8_t> out(tag, tag + 4);
    for (char c : plain) out.push_back((uint8_t)((uint8_t)c ^ LINEZ_SCRAMBLE_KEY));
    return out;
}

// Order matters as much as content: GameStringsLines picks blocks 24, 42 and 43 by position, so an
// inserted entry would shift them.
const GameStringsBlock kGameStringsBlocks[44] = {
    {"DamageSystemNames", 12},
    {"FileErrorMessages", 5},
    {"DiskIoMessages", 43},
    {"PressSpaceBar", 1},
    {"GoalCondMasculine", 916},
    {"Percentages", 15},
    {"Operators", 3},
    {"GoalTitles", 10},
    {"Conjunctions", 9},
    {"Sides", 4},
    {"ShipFamily", 8},
    {"ShipGenus", 17},
    {"MapStrings", 17},
    {"InFlightMessages", 538},
    {"PanelStrings", 32},
    {"FilmCommands", 11},
    {"FilmOptions", 15},
    {"WaypointStrings", 15},
    {"ComponentStrings", 34},
    {"OverlayStrings", 42},
    {"ThreatStrings", 5},
    {"StatusStrings", 10},
    {"WarheadNames", 16},
    {"BuoyNames", 14},
    {"SpeciesNamesLong", 222},
    {"SpeciesNamesPlural", 222},
    {"DefaultModelName", 1},
    {"SpeciesNames", 222},
    {"WingmanCommands", 11},
    {"FlightCmdMainMenu", 10},
    {"FlightCmdSubMenu", 5},
    {"FlightCmdMenuItems", 7},
    {"FlightCmdSubMenuItems", 27},
    {"MfdStrings", 23},
    {"ConsoleStrings", 2},
    {"ObstacleCourseDescs", 64},
    {"HangarMenuTitles", 12},
    {"HangarMenuItems", 50},
    {"HangarMiscStrings", 46},
    {"WarheadNamesPlural", 16},
    {"YardStrings", 19},
    {"DiStrings", 12},
    {"GoalCondFeminine", 916},
    {"GoalCondNeutered", 916},
};

std::vector<std::string> GameStringsLines(const std::string &genders)
{
    // One 'f' or 'n' among the first 221 letters is enough to bring in the whole 916-line block
    // for that gender. With only 'm' letters the result has 2,763 lines, with both other genders
    // 4,595.
    bool feminine = false, neuter = false;
    for (size_t i = 0; i < genders.size() && i < 221; ++i) {
        feminine |= genders[i] == 'f';
        neuter |= genders[i] == 'n';
    }
    std::vector<std::string> lines;
    for (int b = 0; b < 44; ++b) {
        const GameStringsBlock &block = kGameStringsBlocks[b];
        if ((b == 42 && !feminine) || (b == 43 && !neuter)) continue;
        for (int i = 0; i < block.lines; ++i) {
            std::string text = std::string(block.name) + " " + std::to_string(i);
            if (b == 24) text = std::string(1, (size_t)i < genders.size() ? genders[(size_t)i] : 'm') + " " + text;
            lines.push_back(text);
        }
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string> &lines, const std::string &line_break)
{
    std::string out;
    for (const std::string &line : lines) out += line + line_break;
    return out;
}

}  // namespace formats
