/*
 * Writes the demo's text and sprite data under a root folder: a scrambled dictionary, two numbered
 * string tables, two sprite archives and the list that names them. The in-game table starts as
 * generated placeholder lines laid out by kGameStringsBlocks, and the text functions overwrite
 * lines of one shared vector at block start plus number. clear_key_lines has to follow them, since
 * it replaces whatever still holds a placeholder, and the heading line goes in last because it
 * shifts every index by one. The front-end table carries its heading from the start, so there text
 * n sits at index n + 1. WriteGameTextDemo drives the whole sequence and combines the results of
 * the writes.
 */
#include "game_text_demo.h"

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "effect_art_demo.h"
#include "flight_font_demo.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
#include "frontend_art_demo.h"
#include "hud_art_demo.h"
#include "map_icons_demo.h"
#include "remaster_2d_demo.h"

// Sixteen entries of three bytes each, 48 bytes in all. demo_disc takes its colour indices modulo
// 16, so the two counts belong together: a shorter palette would leave some indices without an
// entry.
static std::vector<uint8_t> demo_palette(void)
{
    std::vector<uint8_t> palette;
    // The factors keep every component inside a byte for i up to 15: the first runs from 0 to 240,
    // the second from 64 to 184, and the third falls from 255 to 75. With more steps the first
    // would wrap to 0 at i = 16, and the third would drop below zero at i = 22.
    for (int i = 0; i < 16; ++i)
        palette.insert(palette.end(), {(uint8_t)(i * 16), (uint8_t)(64 + i * 8), (uint8_t)(255 - i * 12)});
    return palette;
}

// A ringed disc: opaque inside, soft at the edge, transparent outside.
static formats::DatImage demo_disc(uint16_t kind, int16_t group, uint16_t id, int size)
{
    // The group and image numbers are stored in the image itself, while the caller also puts the
    // image into a DatGroup with a group number of its own. Callers pass the same group number in
    // both places.
    formats::DatImage image;
    image.kind = kind;
    image.width = image.height = (uint16_t)size;
    image.group_id = group;
    image.image_id = id;
    // Both offsets are minus half the size, which is the distance r used as the centre below. A
    // size of 16 gives -8, so the centre pixel (8, 8) plus the anchor comes to (0, 0).
    image.anchor_x = -size / 2;
    image.anchor_y = -size / 2;
    image.palette = demo_palette();
    // Half the size serves both as the centre coordinate and as the outer radius. For an even size
    // the disc therefore sits one pixel off the top and left borders: with size 16, column 0 and
    // row 0 are fully transparent, while column 15 still holds part of the edge.
    int r = size / 2;
    // Pixels are appended row by row from the top, left to right within a row, giving size * size
    // entries. The position in the vector is the only thing that tells where a pixel belongs, so
    // the loops must not be swapped or skip a pixel; the transparent ones are pushed too.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The squared distance from the centre is compared with squared radii, which gives
            // exact integer tests without a square root.
            int dx = x - r, dy = y - r, d2 = dx * dx + dy * dy;
            // The soft edge is about two pixels wide. With size 16, r is 8: a squared distance
            // below 36 is opaque, from 36 to 63 it gets alpha 160, and from 64 on it is
            // transparent. The pixel at (8, 8) has distance 0 and is opaque; (1, 8) has 49 and
            // belongs to the edge; (0, 8) has 64 and is outside. The tests need r to be at least
            // 2, because a smaller r would make r - 2 negative and its square positive again.
            uint8_t alpha = d2 < (r - 2) * (r - 2) ? 255 : d2 < r * r ? 160 : 0;
            // Halving both coordinates makes blocks of two by two pixels, and their sum makes
            // diagonal bands through the palette. Pixel (5, 2) gets 2 + 1 = 3. In a 32 pixel disc
            // the sum reaches 30, so the modulo brings it back into the 16 palette entries, here
            // to 14.
            image.pixels.push_back({(uint8_t)((x / 2 + y / 2) % 16), alpha});
        }
    }
    return image;
}

// The first line of the named block in the lines of GameStringsLines.
static size_t block_start(const char *name)
{
    // The blocks lie one after another in the vector, so a block starts where the lengths of those
    // before it add up to. If the first two blocks had 11 and 5 lines, the third would start at
    // index 16. The result counts from zero and holds as long as no heading line has been inserted
    // in front.
    size_t line = 0;
    for (const formats::GameStringsBlock &block : formats::kGameStringsBlocks) {
        // The name is turned into a string so that the characters are compared and not the two
        // pointers. The match is exact, including upper and lower case.
        if (std::string(block.name) == name) return line;
        line += (size_t)block.lines;
    }
    // Reached when no block has that name. The sum then covers the whole table and is an index
    // past its last line, so callers have to pass a name that stands in the table.
    return line;
}

// The hangar's menu titles, menu rows and ready-screen texts.
static void hangar_texts(std::vector<std::string> &lines)
{
    // The number in each pair counts from zero within the block HangarMenuTitles, not within the
    // whole table. Numbers without a text keep their placeholder here and are dealt with by
    // clear_key_lines.
    const std::vector<std::pair<int, std::string>> titles = {
        {0, "Mission over"}, {1, "Debriefing"}, {2, "Ready room"},   {3, "Training course"},
        {4, "Craft"},        {5, "Warheads"},   {6, "Beam systems"}, {7, "Countermeasures"},
        {8, "Challenges"},   {9, "Challenge"},  {10, "Best times"}};
    // The gaps in the numbering are deliberate as far as this function goes: 40 to 47 are filled
    // by the loop below with numbered challenges, and 48 is the text that follows them. A new
    // entry in that range would be overwritten, because the loop runs after this list is copied.
    const std::vector<std::pair<int, std::string>> items = {{0, "Leave the hangar"},
                                                            {1, "Stay a while"},
                                                            {2, "Fly it again"},
                                                            {10, "Choose craft"},
                                                            {11, "Warheads"},
                                                            {12, "Beam system"},
                                                            {13, "Countermeasures"},
                                                            {14, "Launch"},
                                                            {15, "Back to set-up"},
                                                            {16, "End the flight"},
                                                            {17, "Front warheads"},
                                                            {18, "Rear warheads"},
                                                            {19, "Craft status"},
                                                            {20, "Challenge"},
                                                            {21, "Best times"},
                                                            {22, "Course notes"},
                                                            {23, "Start the run"},
                                                            {24, "Leave the course"},
                                                            {25, "Fly the course"},
                                                            {26, "Practice"},
                                                            {30, "None"},
                                                            {31, "Chaff"},
                                                            {32, "Flares"},
                                                            {33, "Decoys"},
                                                            {48, "Unknown challenge"}};
    // Some of these are pieces of a longer line, which is why they begin or end with a space:
    // "Gates " and " of " leave room for the figures around them. The spaces go into the file as
    // written, so trimming them would change the text.
    const std::vector<std::pair<int, std::string>> misc = {{0, "Beam: "},
                                                           {1, "Countermeasures: "},
                                                           {11, "None"},
                                                           {12, "Tractor beam"},
                                                           {13, "Jamming beam"},
                                                           {14, "Decoy beam"},
                                                           {15, "Cloak"},
                                                           {16, "None"},
                                                           {33, "Gates "},
                                                           {34, " of "},
                                                           {35, "Start"},
                                                           {36, "Course closed"},
                                                           {37, "Craft: "},
                                                           {38, "Press Space to launch."},
                                                           {39, "Arrows pick a menu row."},
                                                           {40, "Enter changes the loadout."},
                                                           {41, "Escape opens the options."},
                                                           {42, "Your new craft is ready."},
                                                           {44, "Finished "}};
    // The three starts are looked up once before the copying. They stay valid through the function
    // because lines are overwritten in place and none is added or removed.
    const size_t t = block_start("HangarMenuTitles"), i = block_start("HangarMenuItems"),
                 m = block_start("HangarMiscStrings");
    // The plain index assumes that start plus number stays inside the vector and inside the block.
    // A number beyond the block's length would land in the next block and replace one of its
    // texts, so the block's length in kGameStringsBlocks is the limit for the lists above.
    for (const auto &e : titles) lines[t + (size_t)e.first] = e.second;
    for (const auto &e : items) lines[i + (size_t)e.first] = e.second;
    // Eight rows, numbered from zero in the table and from one in the words: k = 0 writes
    // "Challenge 1" at item 40 and k = 7 writes "Challenge 8" at item 47.
    for (int k = 0; k < 8; ++k) lines[i + 40 + (size_t)k] = "Challenge " + std::to_string(k + 1);
    for (const auto &e : misc) lines[m + (size_t)e.first] = e.second;
    // The course's own texts, shown through message 272.
    const std::vector<std::pair<int, std::string>> course = {
        {3, "Stay on the course"}, {4, "Stop cheating!"},   {5, "That is not the way"}, {6, "Watch the lasers"},
        {7, "Mind the compactor"}, {9, "Don't stay long"},  {11, "Almost done"},        {14, "Go!"},
        {15, "Good luck"},         {16, "Course complete"}, {17, "Well flown"}};
    // These course texts are complete sentences without a pane code of their own. The code is in
    // message 272, which flight_texts sets to a pane code followed by a single text argument.
    const size_t y = block_start("YardStrings");
    for (const auto &e : course) lines[y + (size_t)e.first] = e.second;
}

// The flight's texts: in-flight message templates (a pane-code byte written as "\\0" and a digit,
// '*' a text argument, '&' and a count byte a number), the targeting computer's labels and the
// component, waypoint and status names the HUD shows.
static void flight_texts(std::vector<std::string> &lines)
{
    // The doubled backslash puts a real backslash into the string, so the file receives the
    // characters \03 and not a control byte. One digit follows the zero, and whatever comes next
    // is already text: entry 513 is pane code 3 followed by "5", the start of a countdown that
    // runs down to "1" in 517 and ends with "Go!". In 122, "&\\01" is a number with its count
    // byte. The pairs are in no numeric order, which does no harm because each is stored by its
    // number; if a number were listed twice, the later pair would win.
    const std::vector<std::pair<int, std::string>> messages = {
        {120, "\\03* jumps to hyperspace"},
        {121, "\\03Press Space to jump to *"},
        {122, "\\06&\\01 * arriving at &\\02 km"},  // the count, the type or species
        {141, "\\03* * & reports: *"},
        {142, "\\03* reports: *"},
        // The wing key's two positions (closed for flight, open), and the lasers' refusal while
        // the wings are not closed.
        {134, "\\03Wings locked for flight"},
        {135, "\\03Wings open: lasers locked"},
        {138, "\\03Lasers locked: close the wings (V)"},
        {150, "\\03Craft inspected"},
        {155, "\\01* &\\02: acknowledged *"},
        {156, "\\01*: acknowledged *"},
        {181, "\\01* &\\02 reporting: *"},
        {182, "\\01* reporting: *"},
        // The plans' report-in words (resources/gamedata/plan_reports.txt gives each plan one).
        {190, "holding position"},
        {191, "flying in formation"},
        {192, "attacking"},
        {193, "disabling the target"},
        {194, "escorting"},
        {195, "boarding"},
        {196, "going home"},
        {197, "jumping to hyperspace"},
        {198, "arriving"},
        {199, "inspecting"},
        {200, "following you"},
        {201, "disabled"},
        {202, "on the mission"},
        {272, "\\03*"},
        {512, "\\03Get ready"},
        {513, "\\035"},
        {514, "\\034"},
        {515, "\\033"},
        {516, "\\032"},
        {517, "\\031"},
        {518, "\\03Go!"},
        // The beam systems the tour's Kestrel may take in the hangar (on aimed, on without a
        // target, off, by beam type), and the beam key's refusals.
        {292, "\\03No beam system"},
        {302, "\\03Tractor beam on"},
        {303, "\\03Jamming beam on"},
        {308, "\\03Tractor beam off"},
        {309, "\\03Jamming beam off"},
        {314, "\\03Tractor beam on: no target"},
        {315, "\\03Jamming beam on: no target"},
        {320, "\\03No beam energy"},
        {269, "\\04&\\01 minute to the end of the battle"},
        {270, "\\04&\\02 minutes to the end of the battle"},
        {300, "\\06Friendly * * arriving at &\\02 km"},
        {301, "\\06Friendly &\\01 * * arriving at &\\02 km"},  // the count first
        {355, "\\06* * entering the area at &\\02 km"},
        {356, "\\01*: acknowledged *"},
        {363, "\\01* asks for a report"},
        {376, "\\03Force feedback &\\01 of &\\01"},
        {377, "\\03Centring force &\\01 of &\\01"},
        {382, "\\03You are now flying a new craft"},
        {383, "\\03You have left the craft"},
        // The relation words carry their own space: a craft without one reads "Kestrel: a wingman".
        {401, "\\08**: * [*]"},
        {414, "a craft of your side"},
        {415, "a wingman"},
        {416, "an enemy craft"},
        {417, "an enemy starship"},
        {418, "a container"},
        {419, "a navigation buoy"},
        {420, "a beacon"},
        {421, "a mine"},
        {423, "your escort"},
        {424, ""},
        {425, " hostile"},
        {426, " friendly"},
        {427, " your team"},
        {428, " neutral"},
        {431, "a mission target"},
        {432, "a mission target you are attacking"},
        {435, "to be boarded"},
        {438, "to be inspected"},
        {439, "to be protected"},
        {441, "to be disabled"},
        {468, "\\02*: *"},
        {469, "\\06To your team: *"},
        {470, "\\06To the other side: *"},
        {471, "\\06To everyone: *"},
        {472, "\\03Message sent"},
        {473, "\\03Message dropped"},
        {474, "\\03* has left the battle"},
        {475, "\\03* has left the battle"},
        {476, "\\03&\\01 pilots still fly"},
        {477, "\\03You fly on alone"},
        {494, "\\03System messages are off"},
        {535, "Unidentified"},
        // The keys' answers and refusals, the pause, the timers, the radio's and the systems'
        // reports: every message the flight emits by its own number.
        {0, "\\03Recording the view is not available"},
        {1, "\\03Paused: press a key"},
        {2, "\\03Flight resumed"},
        {3, "\\03Lasers selected"},
        {5, "\\03Single fire"},
        {6, "\\03Dual fire"},
        {7, "\\03Fire all racks"},
        {8, "\\03Fire linked"},
        {9, "\\03Convergence not available"},
        {10, "\\03Convergence: parallel"},
        {11, "\\03Convergence: automatic"},
        {15, "\\03Torpedoes selected"},
        {16, "\\03Missiles selected"},
        {17, "\\03Warheads selected"},
        {18, "\\03Warheads selected"},
        {19, "\\03Warheads selected"},
        {20, "\\03Torpedoes selected"},
        {21, "\\03Advanced missiles selected"},
        {22, "\\03Space bombs selected"},
        {23, "\\03Heavy rockets selected"},
        {24, "\\03Pulse missiles selected"},
        {25, "\\03Ion missiles selected"},
        {78, "\\03Laser recharge: off"},
        {79, "\\03Laser recharge: low"},
        {80, "\\03Laser recharge: normal"},
        {81, "\\03Laser recharge: high"},
        {82, "\\03Laser recharge: full"},
        {83, "\\03Shield recharge: off"},
        {84, "\\03Shield recharge: low"},
        {85, "\\03Shield recharge: normal"},
        {86, "\\03Shield recharge: high"},
        {87, "\\03Shield recharge: full"},
        {88, "\\03Beam recharge: off"},
        {89, "\\03Beam recharge: low"},
        {90, "\\03Beam recharge: normal"},
        {91, "\\03Beam recharge: high"},
        {92, "\\03Beam recharge: full"},
        // Message 93 names a broken system: its two arguments are the system (99-108) and 94.
        {93, "\\03* *"},
        {94, "not working"},
        {99, "Lasers"},
        {100, "Ion cannons"},
        {101, "Warheads"},
        {102, "Beam"},
        {103, "Countermeasures"},
        {104, "Engines"},
        {105, "Shields"},
        {106, "Sensors"},
        {107, "Hyperdrive"},
        {108, "Radio"},
        {109, "\\03Detail: low"},
        {110, "\\03Detail: medium"},
        {111, "\\03Detail: high"},
        {112, "\\03Detail: full"},
        {113, "\\03Jumping to hyperspace"},
        {116, "\\03Too close to a mass to jump"},
        {124, "\\03Incoming warhead"},
        {131, "\\03Recharge rates stored"},
        {139, "\\03Shields to lasers"},
        {140, "\\03Lasers to shields"},
        {154, "\\01*: unable to comply"},
        {266, "\\04Two minutes left"},
        {267, "\\04One minute left"},
        {268, "\\04Two seconds left"},
        {285, "\\03Collision"},
        {286, "\\03Tractor beam holds the craft"},
        {290, "\\03No player found"},
        {291, "\\03No shields fitted"},
        {293, "\\03Wings not available"},
        {295, "\\03No reinforcements available"},
        {296, "\\03Reinforcements sent for"},
        {297, "\\03Reinforcements already requested"},
        {298, "\\03Request reinforcements? Press Space"},
        {304, "\\03Decoy beam on"},
        {305, "\\03Energy beam on"},
        {310, "\\03Decoy beam off"},
        {311, "\\03Energy beam off"},
        {316, "\\03Decoy beam on"},
        {317, "\\03Energy beam on: no target"},
        {329, "\\03Target confirmed"},
        {334, "\\03Docking"},
        {342, "\\03Cargo taken aboard"},
        {343, "\\03Boarding the target"},
        {353, "\\03Cargo released"},
        {366, "\\03Throttle matched to speed"},
        {367, "\\03Full throttle"},
        {370, "\\03Lasers drained"},
        {385, "\\03Cannot change craft now"},
        {386, "\\03Changing craft is off"},
        {400, "\\03*"},
        {451, "\\03Your target has surrendered"},
        {454, "\\03Shields filled from lasers"},
        {456, "\\03No countermeasures left"},
        {457, "\\03No chaff left"},
        {458, "\\03No flares left"},
        {459, "\\03No decoys left"},
        {461, "\\03Chaff released"},
        {462, "\\03Chaff spent"},
        {463, "\\03Chaff deflected a warhead"},
        {464, "\\03Flare released"},
        {478, "\\03You are not flying"},
        {481, "\\01* breaking off: *"},
        {492, "\\03* destroyed"},
        {493, "\\03* destroyed by *"},
        {495, "\\03System messages are on"},
        {523, "\\03Turret: automatic"},
        {524, "\\03Turret: tracking"},
        {525, "\\03Turret unlinked"},
        {526, "\\03Autopilot on the target"},
        {527, "\\03Autopilot off"},
        {528, "\\03Leaving the flight"},
        {536, "\\03All systems down"},
    };
    // 28 begins an unidentified craft's name ("Group 3-1"): short, so that with the craft type
    // the name fits the targeting computer's panel in its large font.
    const std::vector<std::pair<int, std::string>> panel = {
        {0, "DST"},   {1, "SHD"},  {2, "HUL"},     {13, "SYS"},        {15, "No cargo"},
        {26, "PING"}, {27, "LAG"}, {28, "Group "}, {30, "Carried by"},
    };
    // The numbering has gaps, for instance between 14 and 21. The missing component numbers are
    // not given a name here and end up as empty lines after clear_key_lines, so a component that
    // needs a visible name has to be added to this list.
    const std::vector<std::pair<int, std::string>> components = {
        {0, "Hull"},    {1, "Fuselage"},   {2, "Wing"},        {3, "Cockpit"},  {4, "Gun"},           {5, "Turret"},
        {6, "Engine"},  {7, "Bridge"},     {8, "Shield unit"}, {9, "Sensor"},   {10, "Antenna"},      {11, "Launcher"},
        {12, "Hangar"}, {13, "Generator"}, {14, "Reactor"},    {21, "Emitter"}, {26, "Command deck"}, {32, "Object"},
    };
    // Four names, with the general nav point at 0 and the three start points after it, so the
    // digit in the text equals the entry's number.
    const std::vector<std::pair<int, std::string>> waypoints = {
        {0, "Nav point"}, {1, "Start 1"}, {2, "Start 2"}, {3, "Start 3"}};
    // Starts of the four blocks filled below. PanelStrings is shared with mfd_texts, which runs
    // later and writes other numbers of the same block: this function takes 0 to 2, 13, 15, 26 to
    // 28 and 30, and mfd_texts takes 3 and 7 to 12. A number used in both would keep the text from
    // mfd_texts.
    const size_t f = block_start("InFlightMessages"), p = block_start("PanelStrings"),
                 c = block_start("ComponentStrings"), w = block_start("WaypointStrings");
    // Copies the templates unchanged; their codes and markers are not interpreted here. Entry 424
    // is an empty text, which replaces the placeholder just as clear_key_lines would, but states
    // in the list that this relation has no word.
    for (const auto &e : messages) lines[f + (size_t)e.first] = e.second;
    for (const auto &e : panel) lines[p + (size_t)e.first] = e.second;
    for (const auto &e : components) lines[c + (size_t)e.first] = e.second;
    for (const auto &e : waypoints) lines[w + (size_t)e.first] = e.second;
    // The warheads by object type from 286: the flight groups' eight kinds.
    const std::vector<std::pair<int, std::string>> warheads = {
        {0, "Space bomb"}, {1, "Heavy rocket"}, {5, "Ion torpedo"},    {6, "Pulse rocket"}, {7, "Missile"},
        {8, "Torpedo"},    {9, "Flechette"},    {10, "Heavy missile"}, {13, "Unknown"},  // what an unidentified craft
                                                                                         // carries
    };
    // The entry number is the object type minus 286. Type 294 is therefore entry 8, "Torpedo", and
    // type 299 is entry 13, "Unknown". Types between the listed ones stay without a name.
    for (const auto &e : warheads) lines[block_start("WarheadNames") + (size_t)e.first] = e.second;
    // The buoys by object type from 210: the escort's hyperspace buoys.
    lines[block_start("BuoyNames")] = "Hyperspace buoy";
}

// Pairs of a number within a block and the text for it. The short name lets mfd_texts pass brace
// lists straight to put_texts.
typedef std::vector<std::pair<int, std::string>> NumberedTexts;

// Each text at its number in the named block.
static void put_texts(std::vector<std::string> &lines, const char *block, const NumberedTexts &texts)
{
    // One lookup serves the whole list, so put_texts is called once per block. The same conditions
    // hold as for the lists copied by hand above: the block name must exist and the numbers must
    // stay below the block's length.
    const size_t start = block_start(block);
    for (const auto &e : texts) lines[start + (size_t)e.first] = e.second;
}

// The MFD pages' texts: page titles and notes, the wingman command menu's labels, goal titles,
// damage system names, scoreboard and list headers, map legend and the film pages.
static void mfd_texts(std::vector<std::string> &lines)
{
    // Entry 11 begins with a space because it is added behind a name. Numbers 18 to 20 are not
    // listed; they keep their generated line until clear_key_lines empties it, so the page shows a
    // blank there and not a key.
    put_texts(lines, "MfdStrings",
              {{0, "Scores"},
               {1, "Goals"},
               {2, "Messages"},
               {3, "Damage"},
               {4, "Hostile craft"},
               {5, "Friendly craft"},
               {6, "Wingmen"},
               {7, "Console"},
               {8, "Map legend"},
               {9, "Film"},
               {10, "Film options"},
               {11, " (you)"},
               {12, "No messages"},
               {13, "Sensors down"},
               {14, "No friendly craft"},
               {15, "No hostile craft"},
               {16, "In hyperspace"},
               {17, "No damage"},
               {21, "Close"}});
    // The wingmen's entries 1 to 6 carry their own number in the text. The heading for them is
    // entry 0, so inserting a label at the front would put every number out of step with its text.
    put_texts(lines, "FlightCmdMainMenu",
              {{0, "Wingmen"},
               {1, "Wingman 1"},
               {2, "Wingman 2"},
               {3, "Wingman 3"},
               {4, "Wingman 4"},
               {5, "Wingman 5"},
               {6, "Wingman 6"},
               {7, "All craft"},
               {8, "Others"},
               {9, "Reinforcements"}});
    put_texts(lines, "FlightCmdSubMenu",
              {{0, "Attack"}, {1, "Defend"}, {2, "Formation"}, {3, "Report"}, {4, "Others"}});
    // The list starts at 1. Entry 0 is left to clear_key_lines, which turns it into an empty line
    // if it still holds its placeholder.
    put_texts(lines, "FlightCmdMenuItems",
              {{1, "Dock or board"},
               {2, "Pick up"},
               {3, "Release"},
               {4, "Gunner on"},
               {5, "Gunner off"},
               {6, "Abandon craft"}});
    // The numbers fall into groups: 0 to 4 are about targets, 5 to 9 are orders to a craft, 12 to
    // 19 are formations and their spacing, and 20 and 21 are reports. The gap at 10 and 11 has to
    // stay, since closing it would move every formation label onto another number.
    put_texts(lines, "FlightCmdSubMenuItems",
              {{0, "My target"}, {1, "Its component"},  {2, "Its kind"}, {3, "Disable it"}, {4, "Inspect its kind"},
               {5, "Wait"},      {6, "Resume mission"}, {7, "Go home"},  {8, "Cover me"},   {9, "Evade"},
               {12, "Keep"},     {13, "Vee"},           {14, "Line"},    {15, "Echelon"},   {16, "Wall"},
               {17, "Box"},      {18, "Closer"},        {19, "Wider"},   {20, "Report in"}, {21, "Nothing"}});
    // Entry 4 is a word to stand before one of the lower-case entries from 5 on, as in "Mission"
    // and "complete". The capitals in 0 to 3 and the small letters in 5 to 8 follow from that use.
    put_texts(lines, "GoalTitles",
              {{0, "Failed"},
               {1, "Open"},
               {2, "Completed"},
               {3, "Secondary"},
               {4, "Mission"},
               {5, "complete"},
               {6, "failed"},
               {7, "in progress"},
               {8, "complete, bonus"}});
    // Entry 0 stays the dictionary's keyed "Engines".
    // Entry 0 stays the dictionary's keyed "Engines".
    put_texts(lines, "DamageSystemNames",
              {{1, "Ion cannon"},
               {2, "Warheads"},
               {3, "Shields"},
               {4, "Engines"},
               {5, "Sensors"},
               {6, "Beam"},
               {7, "Radio"},
               {8, "Hyperdrive"},
               {9, "Targeting"},
               {10, "Damage"}});
    // The labels here are kept short, and "TIME " ends in a space to separate it from what
    // follows. The numbers left out, such as 0 and 2, are not an oversight to close up: each text
    // is found by its position, so the others must keep theirs.
    put_texts(lines, "OverlayStrings",
              {{1, "SPD"},
               {3, "THR"},
               {4, "TIME "},
               {9, "Pilot"},
               {10, "Team"},
               {11, "Score"},
               {12, "Kills"},
               {13, "Craft"},
               {14, "Target"},
               {15, "Status"},
               {16, "Identify"},
               {17, "Disable"},
               {18, "Destroy"},
               {19, "Capture"},
               {20, "Board"},
               {21, "Inspect"},
               {22, "Bonus"},
               {23, "Penalty"}});
    // The second part of PanelStrings; flight_texts has already filled other numbers of this
    // block. The labels "SHD" and "HUL" occur in both parts under different numbers, 1 and 3 for
    // the first and 2 and 7 for the second, so changing the wording means changing both places.
    put_texts(
        lines, "PanelStrings",
        {{3, "SHD"}, {7, "HUL"}, {8, "REC"}, {9, "Paused"}, {10, "Time "}, {11, "Camera on "}, {12, "Looking at "}});
    // Even numbers hold a key and the odd number after it says what the key does: 0 is "P" and 1
    // is "Play", 8 is "Q" and 9 is "Quit the film". A new command needs both lines, or the pairs
    // after it would be shifted by one.
    put_texts(lines, "FilmCommands",
              {{0, "P"},
               {1, "Play"},
               {2, "F"},
               {3, "Fast"},
               {4, "R"},
               {5, "Restart"},
               {6, "S"},
               {7, "Pause or step"},
               {8, "Q"},
               {9, "Quit the film"}});
    // Built in the same pairs as the film commands, key first and meaning second. Entry 12 is the
    // key "*" here and not the text argument that the same sign marks in the flight messages.
    put_texts(lines, "FilmOptions",
              {{0, "/"},
               {1, "Overlay"},
               {2, "C"},
               {3, "Own craft or free"},
               {4, "T"},
               {5, "Next craft"},
               {6, "Y"},
               {7, "Previous craft"},
               {8, "G"},
               {9, "Aim at next"},
               {10, "H"},
               {11, "Aim at previous"},
               {12, "*"},
               {13, "Stop aiming"}});
    // Colours, shapes and relations for the legend. The first seven begin with a capital and the
    // rest do not, so a legend line can be put together from a colour, a shape and a lower-case
    // meaning.
    put_texts(lines, "MapStrings",
              {{0, "Red"},
               {1, "Green"},
               {2, "Blue"},
               {3, "White"},
               {4, "Box"},
               {5, "Line"},
               {6, "Arrow"},
               {7, "hostile"},
               {8, "friendly"},
               {9, "neutral"},
               {10, "your craft"},
               {11, "target"},
               {12, "course"},
               {13, "heading"}});
    // One word of this block gets a text, the others are left to clear_key_lines.
    put_texts(lines, "Conjunctions", {{7, "within"}});
    // The genus and family names goal lines give their subjects, by the object types' numbering.
    put_texts(lines, "ShipGenus",
              {{0, "Starfighters"},
               {1, "Transports"},
               {2, "Freighters"},
               {3, "Corvettes"},
               {4, "Frigates"},
               {5, "Stations"},
               {8, "Mines"},
               {9, "Containers"}});
    put_texts(lines, "ShipFamily", {{0, "Warships"}, {1, "Civilian craft"}, {2, "Installations"}});
}

// The craft of the demo's catalogue: long, plural and short names of model definitions 1 to 7,
// and of the hyperspace buoy's, 19.
static void game_craft_names(std::vector<std::string> &lines)
{
    // The columns are long name, plural and short name, and each goes to a different block at the
    // same type number. The row index is not the type: rows 0 to 6 are types 1 to 7 and the last
    // row is type 19.
    const char *const names[8][3] = {{"Kestrel fighter", "Kestrel fighters", "Kestrel"},
                                     {"Corsair raider", "Corsair raiders", "Corsair"},
                                     {"Mule freighter", "Mule freighters", "Mule"},
                                     {"Drum container", "Drum containers", "Drum"},
                                     {"Bastion station", "Bastion stations", "Bastion"},
                                     {"Marauder heavy raider", "Marauder heavy raiders", "Marauder"},
                                     {"Warden corvette", "Warden corvettes", "Warden"},
                                     {"Hyperspace buoy", "Hyperspace buoys", "Buoy"}};
    // All three blocks are numbered by type, with entry 0 present but not set here. A craft needs
    // a text in each of them; otherwise clear_key_lines gives it the neutral word for the block
    // that was missed.
    const size_t long_names = block_start("SpeciesNamesLong"), plural = block_start("SpeciesNamesPlural"),
                 short_names = block_start("SpeciesNames");
    for (int i = 0; i < 8; ++i) {
        // Row 0 becomes type 1 and row 6 becomes type 7, while row 7 jumps to 19. Adding a craft
        // means changing the array's size, the loop's limit and this mapping together.
        const size_t type = i < 7 ? (size_t)i + 1 : 19;
        // A long name carries two leading characters that come from GameStringsLines. They are
        // copied from the old line before it is replaced, so only the part after them changes.
        // Writing the bare name, as the next two lines do for their blocks, would lose them.
        lines[long_names + type] = std::string(lines[long_names + type], 0, 2) + names[i][0];
        lines[plural + type] = names[i][1];
        lines[short_names + type] = names[i][2];
    }
    lines[block_start("DefaultModelName")] = "Craft";
}

// The multiplayer waiting and status texts: a name follows 23 and 24 and comes before 34 and
// 35; 31 takes whole seconds and tenths.
static void multiplayer_texts(std::vector<std::string> &lines)
{
    const size_t d = block_start("DiskIoMessages");
    // The order is the numbering: the first text is entry 22 of DiskIoMessages and the last is
    // entry 35. Inserting a text in the middle would move all later ones to a wrong number. Entry
    // 31 holds two %d places, so 4 and 5 print as "4.5 seconds"; any new wording has to keep both,
    // in that order.
    const char *const texts[14] = {"Receiving the flight from the host",
                                   "Sending the flight to ",
                                   "Waiting for ",
                                   "The host has left the flight",
                                   "Please wait",
                                   "The connection was lost",
                                   "Waiting for the flight to arrive",
                                   "Still waiting",
                                   "Press Esc to leave the flight",
                                   "Leaving the flight in %d.%d seconds",
                                   "Waiting for the other pilots",
                                   "A pilot is still loading",
                                   " is loading the flight",
                                   " is still loading"};
    // With i = 1 the line written is entry 23, "Sending the flight to ", and with i = 9 it is
    // entry 31, the countdown text.
    for (size_t i = 0; i < 14; ++i) lines[d + 22 + i] = texts[i];
}

// Every line still holding the generated "<table> <number>" gets words a player can read: the
// craft names a neutral one, the goal sentences the condition they ask for, the rest nothing.
static void clear_key_lines(std::vector<std::string> &lines)
{
    // Indexed by condition number. The words are predicates without a subject, in the plural, so
    // that they can follow a group's name. Conditions with an empty text are left blank on purpose
    // in the table; they still take up their lines in the block, so the empty entries hold the
    // later conditions in place.
    static const char *const conditions[47] = {"always",
                                               "arrive",
                                               "are destroyed",
                                               "are attacked",
                                               "are captured",
                                               "are inspected",
                                               "are boarded",
                                               "board a craft",
                                               "are disabled",
                                               "survive",
                                               "",
                                               "",
                                               "complete their mission",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "lose their shields",
                                               "are badly damaged",
                                               "have no warheads",
                                               "lose their lasers",
                                               "do not arrive",
                                               "are not attacked",
                                               "are not disabled",
                                               "are not captured",
                                               "are not inspected",
                                               "are reached",
                                               "are not boarded",
                                               "reach their craft",
                                               "board no craft",
                                               "lose their shields",
                                               "lose half their shields",
                                               "are damaged",
                                               "are nearly destroyed",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "are gone",
                                               "leave captured",
                                               "fail their mission",
                                               "escape"};
    // Runs on through all blocks and is never reset between them, in step with the order
    // block_start uses. The walk relies on the vector having no heading line yet; with one in
    // front, every comparison below would look at the neighbouring line.
    size_t line = 0;
    for (const formats::GameStringsBlock &block : formats::kGameStringsBlocks) {
        const std::string name = block.name;
        // The test looks at the first eight characters, so every block whose name begins with
        // GoalCond is handled as a list of conditions, whatever follows in the name.
        const int goal_block = name.compare(0, 8, "GoalCond") == 0;
        // Both counters start again for each block. They matter in goal blocks, where they turn a
        // line number into a condition number.
        int condition = 0, variant = 0;
        // i counts within the block and forms the placeholder's number, while line counts through
        // the vector. The second test ends the walk if the vector is shorter than the table says,
        // so no line past its end is touched.
        for (int i = 0; i < block.lines && line < lines.size(); ++i, ++line) {
            // A reference, so that assigning to text changes the line in the vector itself.
            std::string &text = lines[line];
            if (goal_block) {
                // Condition j has one line, or 14 for the conditions that name an amount.
                static const uint8_t variants[47] = {1, 14, 14, 14, 14, 14, 14, 14, 14, 1, 1, 1,  14, 1,  1, 1,
                                                     1, 1,  1,  14, 1,  1,  1,  1,  1,  1, 1, 1,  1,  1,  1, 1,
                                                     1, 1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 14, 14, 14, 14};
                const int count = condition == 0 ? 1 : variants[condition % 47];
                // Replaced only if the line is exactly its own placeholder, so a sentence set
                // earlier would survive. All fourteen variants of a condition get the same words.
                if (text == name + " " + std::to_string(i)) text = conditions[condition % 47];
                // The counters move on for every line of the block, including lines whose text was
                // kept. If they advanced only on a replacement, one line set by hand would shift
                // the conditions of all lines after it.
                if (++variant >= count) variant = 0, ++condition;
                continue;
            }
            // The placeholder as the generator writes it: block name, a space and the number
            // within the block. The comparison is with the full text, so a real text that merely
            // contains the name is not taken for one.
            const std::string key = name + " " + std::to_string(i);
            // In this block the placeholder stands behind the two leading characters, so the
            // comparison starts at position 2 and the replacement keeps them. The size test comes
            // first because compare throws when its start lies beyond the end of the string. Lines
            // of other blocks, and long names already set, fall through to the plain comparison,
            // where plural names become "craft", short names "Craft" and everything else an empty
            // line.
            if (name == "SpeciesNamesLong" && text.size() > 2 && text.compare(2, std::string::npos, key) == 0)
                text = text.substr(0, 2) + "Unknown craft";
            else if (text == key)
                text = name == "SpeciesNamesPlural" ? "craft" : name == "SpeciesNames" ? "Craft" : "";
        }
    }
}

// Creates the files one after another under root and returns non-zero when the writes have
// succeeded. A failed write does not stop the rest: the later files are still attempted, and the
// zero it returned stays in the result.
int WriteGameTextDemo(const std::string &root)
{
    // Keys and texts of the dictionary. Lines of the string tables refer to a key by writing it
    // between exclamation marks, with words of their own after it, and the two wordings may
    // differ: PRESSSPACE is "Press the space bar to continue" here and "Press space" in the table.
    // A key changed here has to be changed in those lines too.
    std::string dict = formats::DictText({
        {"TITLE", "Drakmoor"},
        {"PRESSSPACE", "Press the space bar to continue"},
        {"WELCOME", "Welcome aboard, pilot."},
        {"ENGINES", "Engines"},
        {"MULE_THANKS", "The Mule's crew thank you for bringing them home."},
        // The demo tour's descriptions and the first item of their written briefings.
        {"DEMO1_S00", "The Mule carries fuel for Vessa Station. See it there."},
        {"S000001", "Alpha flight escorts the freighter Mule"},
    });
    // The first result starts the chain; every later write is joined to it with &=, which
    // evaluates its right side even when ok is already zero.
    int ok = formats::WriteFile(root, "qor.tab", formats::DictScrambled(dict));

    // 221 letters, 'm' everywhere except an 'f' at index 4 and an 'n' at index 9. They have to be
    // complete before GameStringsLines is called, since the lines are generated from them.
    std::string genders(221, 'm');
    genders[4] = 'f';
    genders[9] = 'n';
    // From here on every line of the table exists, most of them as placeholders. The functions
    // below overwrite lines but never insert or remove any, which is what keeps the starts from
    // block_start right.
    std::vector<std::string> lines = formats::GameStringsLines(genders);
    lines[0] = "!ENGINES!Engines";
    lines[12 + 5 + 43] = "!PRESSSPACE!Press space";
    hangar_texts(lines);
    flight_texts(lines);
    // Comes after flight_texts, with which it shares the block PanelStrings; the two use different
    // numbers there.
    mfd_texts(lines);
    // Must run while the long names still have their two leading characters from the generator,
    // because it copies them from the old lines.
    game_craft_names(lines);
    multiplayer_texts(lines);
    // Last of the functions, since it cannot tell a line that will still get a text from one that
    // never will. A text function called after it would still store its texts, but its craft names
    // and blanks would already have been filled with neutral words.
    clear_key_lines(lines);
    // Inserting the heading moves every line up by one index, so nothing that uses block_start may
    // follow. From here text n of the whole table stands at index n + 1.
    lines.insert(lines.begin(), "// Demo game strings, generated");
    ok &= formats::WriteText(root, "strings.txt", formats::JoinLines(lines));

    // Lines the demo gives no words stay empty: a room shows nothing there rather than a key.
    std::vector<std::string> front = {"// Demo front-end texts", "!TITLE!Drakmoor", "!WELCOME!Welcome aboard."};
    // Adds 68 empty lines after the heading and the two texts 0 and 1, which gives 71 lines and
    // covers the numbers up to 69. Higher numbers are made on demand by the loops that store
    // texts.
    for (int i = 2; i < 70; ++i) front.push_back("");
    // The dialogs' words, at their numbers in the table (the comment line is not counted).
    const struct {
        // Counts from zero at the line after the heading, so {410, "Okay"} goes to index 411. The
        // list is grouped by screen and not sorted. Some sentences are split over neighbouring
        // numbers, such as 522 and 523 or 1214 to 1216, and have to be changed as a unit.
        int n;
        const char *text;
    } dialog_texts[] = {
        {410, "Okay"},
        // The question before quitting.
        {522, "End the game"},
        {523, "and leave Alpha squadron?"},
        {524, "Your pilot's record is kept."},
        {546, "FLY"},
        {591, "Return to the concourse"},
        {596, "Your name"},
        {597, "Create pilot"},
        {1128, "completed"},
        {1132, "AGAIN"},
        {879, "Obstacle course"},
        {880, "Combat simulator"},
        {881, "Tour of duty"},
        {882, "Family quarters"},
        {883, "Tech library"},
        {1210, "Film room"},
        // The combat simulator's pods, and the line of the network screens behind them.
        {334, "Single player"},
        {335, "Multiplayer"},
        {1225, "No network game here: click or press Enter to go back."},
        // The film-name prompt over the flight.
        {20, "Cancel"},
        {417, "Replace"},
        {418, "Keep"},
        {1212, "myfilm"},
        {1213, "Save the film as:"},
        {1214, "A film of that name exists."},
        {1215, "Replace it with this one,"},
        {1216, "or keep the old one?"},
        // The rooms, briefing and debriefing.
        {24, "On active duty"},
        {108, "Get ready"},
        {110, "Team "},
        {120, "Team"},
        {201, "Mission debriefing"},
        {202, "Flight statistics"},
        {223, "Score:"},
        {225, "place"},
        {226, "Kills"},
        {237, "Mission complete"},
        {240, "Flight record"},
        {241, "Pilots shot down:"},
        {247, "Pilots shot down"},
        {248, "Craft destroyed"},
        {250, "Skirmish record"},
        {257, "Your team finished"},
        {258, "Pilot ranking"},
        {259, "Outcome:"},
        {260, "Mission won in"},  // "Outcome: Mission won in 00:48."
        {261, "Mission failed"},
        {278, "Lost to pilots"},
        {353, " of Alpha flight"},
        {358, "Briefing"},
        {369, "Flight group"},
        {373, "Craft"},
        {375, "Size"},
        {376, "Class"},
        {402, "and"},
        {403, "with"},
        {404, "craft"},
        {409, "km"},
        {427, "Losses"},
        {429, "Pilot"},
        {430, "Craft"},
        {443, "Leave the briefing"},
        {444, "and go back"},
        {445, "to the concourse?"},
        {571, "Team ranking"},
        {592, "m"},
        {601, "Pilot saved:"},
        {604, "The pilot file"},
        {605, "could not be"},
        {606, "saved."},
        {614, "Debriefing"},
        {618, "Start the mission"},
        {619, "for every player"},
        {620, "in the session?"},
        {693, "Back"},
        {694, "Skirmish"},
        {703, "No craft"},
        {730, "Loading the flight"},
        {912, "Briefing notes"},
        {913, "Family notes"},
        {985, "Destroyed"},
        {264, "Demoted to"},
        {266, "Promoted to"},
        // The skip question the debriefing asks after a failed tour mission, in two wordings.
        {955, "Skip this mission"},
        {956, "and go on to"},
        {957, "the next one?"},
        {958, "This mission can be"},
        {959, "passed over. Go on"},
        {960, "to the next one?"},
        // The craft figures of the briefing map's panel and the tech library.
        {366, "Class"},
        {367, "Type"},
        {368, "Fitted"},
        {370, "Speed"},
        {371, "Acceleration"},
        {372, "Turn rate"},
        {374, "Warheads"},
        {377, "Shields"},
        {378, "Hull"},
        {400, "km/h"},
        {401, "km/h/s"},
        {593, "hull points"},
        {594, "deg/s"},
        {595, "shield points"},
        // The set-up room's mission list: the tip of a flown mission's rating badge, levels 1 to 4.
        {540, "Bronze rating"},
        {541, "Silver rating"},
        {542, "Gold rating"},
        {543, "Top rating"},
        {220, "Score"},
        {1145, "Mission score:"},
        {1171, "Team goals"},
        {1172, "Melee"},
        {1173, "Goal type:"},
        {1174, "Each team flies for the goal chosen for it: pick one for every team on the left."},
        {1175, "Every pilot flies for kills. Flyable craft come back without limit until the time runs out."},
        {1177, "Every team"},
        {1189, "No goals"},
        {1204, "Film"},
        // The film room.
        {1205, "Play the film"},
        {1206, "Recorded films"},
        {1207, "Delete the selected film?"},
        {1208, "A deleted film"},
        {1209, "cannot be brought back."},
        // The briefing room and the mission briefing's buttons.
        {933, "Order of battle"},
        {934, "Order of battle"},
        {528, "Page"},
        {449, "Play the briefing"},
        {111, "Pause"},
        {112, "Next caption"},
        {113, "Start over"},
        {665, "Back to the map"},
        {1016, "Launch"},
        {103, "Launch"},
        {884, "Back to the concourse"},
        // The combat-simulator set-up room: its type and file buttons, list sections, arrows,
        // right-bar buttons, the description's record and the clear question.
        {90, "Melee"},
        {92, "Tour record battles"},
        {94, "Mission description"},
        {160, "Leave the game"},
        {234, "Mission"},
        {342, "Kills"},
        {343, "Best time"},
        {461, "Ready"},
        {462, "Not ready"},
        {539, "Quick start"},
        {585, "Begin the skirmish"},
        {866, "New skirmish"},
        {867, "Saved skirmishes"},
        {869, "Save the skirmish"},
        {870, "Load"},
        {901, "Flights"},
        {902, "Tour"},
        {903, "Simulator"},
        {1011, "Your record"},
        {1014, "Back to the battle"},
        {1135, "Previous battle"},
        {1136, "Next battle"},
        {1137, "Previous mission"},
        {1138, "Next mission"},
        {1139, "Previous slot"},
        {1140, "Next slot"},
        {1147, "Rating"},
        {1149, "Clear every slot of this skirmish?"},
        {1150, "The craft, pilots and names"},
        {1151, "go back to the mission's own."},
        {1170, "Craft"},
        {1188, "Melee skirmishes"},
        // The set-up's bottom strip: its tiles, values, arrows and buttons.
        {1148, "Laps"},
        {312, "Craft choice"},
        {857, "Teams"},
        {858, "Surroundings"},
        {878, "Point limit"},
        {1176, "Time limit"},
        {859, "Distance"},
        {315, "Last team"},
        {313, "Locate players"},
        {310, "Password"},
        {424, "Mission's craft"},
        {425, "Pilots choose"},
        {426, "Host chooses"},
        {860, "Open space"},
        {861, "Asteroids"},
        {862, "Mine field"},
        {825, "Unlimited"},
        {328, "None"},
        {331, "min"},
        {326, "Hidden"},
        {327, "Shown"},
        {322, "None"},
        {323, "Required"},
        {1133, "Earlier settings"},
        {1134, "More settings"},
        {1186, "Clear"},
        {872, "Copy"},
        {873, "Paste"},
        {1021, "Delete"},
        // The team column, its tabs and summary selector.
        {877, "Points"},
        {812, "Choose a craft"},
        {824, "unlimited"},  // a slot summary's "..., unlimited waves"
        {718, "waves"},
        {695, "Rookie"},
        {696, "Officer"},
        {697, "Veteran"},
        {698, "Ace"},
        {699, "Top ace"},
        {700, "Legend"},
        {600, "Unnamed pilot"},
        {788, "Teams"},
        {948, "Goal type"},
        {1079, "Craft"},
        {1080, "Loadout"},
        {1081, "Role"},
        // The slot editor and its craft list.
        {1017, "Name"},
        {1018, "Team"},
        {874, "Points"},
        {885, "Team total"},
        {1187, "Limit"},
        {814, "Pilot"},
        {815, "Computer"},
        {991, "Gunner"},
        {871, "Skill"},
        {816, "Craft"},
        {821, "Craft count"},
        {820, "Waves"},
        {817, "Warheads"},
        {163, "None"},
        {164, "Missiles"},
        {165, "Torpedoes"},
        {166, "Heavy rockets"},
        {167, "Space bombs"},
        {168, "Pulse rockets"},
        {169, "Ion torpedoes"},
        {170, "Flechettes"},
        {171, "Heavy missiles"},
        {819, "Countermeasures"},
        {174, "None"},
        {175, "Chaff"},
        {176, "Flares"},
        {177, "Decoys"},
        {818, "Beam"},
        {179, "None"},
        {180, "Tractor beam"},
        {181, "Jamming beam"},
        {790, "Missiles"},
        {791, "Torpedoes"},
        {792, "Heavy rockets"},
        {793, "Space bombs"},
        {794, "Pulse rockets"},
        {795, "Ion torpedoes"},
        {796, "Flechettes"},
        {797, "Heavy missiles"},
        {801, "Chaff"},
        {802, "Flares"},
        {803, "Decoys"},
        {806, "Tractor"},
        {807, "Jammer"},
        {810, "Standard loadout"},
        {88, "Save the skirmish as:"},
        {1013, "A skirmish of this name exists. Save again to replace it."},
        {586, "The list of missions could not be read."},
        {587, "Put the game's data back in place"},
        {588, "and read the list again?"},
        {823, "Primary craft"},
        {822, "Role"},
        {833, "holds its ground"},
        {834, "hunts enemy fighters"},
        {835, "leads the assault"},
        {836, "guards its team's primary"},
        {837, "strikes the enemy's primary"},
        {838, "raids the enemy's craft"},
        {839, "escorts the strike"},
        {811, "No notes"},
        {704, "Fighters"},
        {705, "Light transports"},
        {706, "Utility craft"},
        {707, "Containers"},
        {708, "Freighters"},
        {709, "Starships"},
        {710, "Stations"},
        {711, "Emplacements"},
        {712, "Mines"},
        {713, "Satellites"},
        {714, "Robots"},
        {1015, "Craft you can fly"},
        // The goal type's team goals, the connection meter and the players without a slot.
        {949, "Destroy the enemy"},
        {950, "Survive"},
        {951, "Guard the primary"},
        {952, "Destroy the primary"},
        {953, "Most kills"},
        {621, "Latency"},
        {622, "ms"},
        {623, "Quality"},
        {624, "Loss"},
        {565, "Pilots without a slot"},
        {1194, "Drag the pilot onto a slot"},
        // The family monitor's pilot record pages: labels, ratings, ranks, squadrons.
        {10, "Score"},
        {22, "Recruit"},
        {23, "Trainee"},
        {25, "Flight cadet"},
        {26, "Pilot"},
        {27, "Pilot first class"},
        {28, "Wingman"},
        {29, "Senior wingman"},
        {30, "Flight leader"},
        {31, "Veteran"},
        {32, "Senior veteran"},
        {33, "Ace"},
        {34, "Double ace"},
        {35, "Triple ace"},
        {36, "Top gun"},
        {37, "Hero"},
        {38, "Defender"},
        {39, "Guardian"},
        {40, "Protector"},
        {41, "Champion"},
        {42, "Star of the fleet"},
        {43, "Legend"},
        {44, "Living legend"},
        {45, "Hero of the fleet"},
        {46, "Drakmoor's finest"},
        {238, "Rating:"},
        {239, "Progress to the next rating:"},
        {252, "Lost to pilots:"},
        {253, "Lost to computer craft:"},
        {254, "Missions flown:"},
        {255, "Ejected:"},
        {256, "Captured:"},
        {422, "Pilots who shot you down"},
        {727, "Alpha Squadron"},
        {728, "Beta Squadron"},
        {729, "Gamma Squadron"},
        {888, "Cadet"},
        {889, "Flight Officer"},
        {890, "Lieutenant"},
        {891, "Captain"},
        {892, "Commander"},
        {893, "Colonel"},
        {894, "General"},
        {895, "Commodore"},
        {896, "Admiral"},
        {898, "Flying with"},
        {900, "Between assignments"},
        // The family monitor's inbox headings.
        {908, "From"},
        {909, "Subject"},
        {910, "Date"},
        {911, "Read or new"},
        {161, "Back to the set-up"},
        {107, "Leave the session"},
        // The debriefing's pages and buttons.
        {188, "Kills:"},
        {242, "Computer craft destroyed:"},
        {243, "Assists:"},
        // The figure beside it, on the record pages and in the debriefing, counts the craft lost.
        {251, "Craft lost:"},
        {687, "Mission results"},
        {904, "Mission report"},
        {905, "Mission accomplished"},
        {906, "Hints"},
        {359, "Fly this mission again"},
        {954, "Skip this mission"},
        {582, "Leave the session"},
        {109, "Back"},
        {1183, "Fly this mission again?"},
        {1184, "The result of this"},
        {1185, "flight will be lost."},
        // The options datapad: its menu, screens, values and questions.
        {740, "Options"},
        {741, "General options"},
        {742, "Video options"},
        {743, "Sound options"},
        {744, "Controls"},
        {745, "Performance"},
        {746, "Network options"},
        {747, "Credits"},
        {661, "Cutscenes"},
        {759, "Close the datapad"},
        {739, "Back"},
        {760, "Reset to defaults"},
        // The lobby's notices and its kick button.
        {450, "The host has removed you"},
        {451, "from the game."},
        {452, "You are back on your own."},
        {519, "The host has left"},
        {520, "and the game is over."},
        {521, "The session is closed."},
        {555, "The connection"},
        {556, "to the session was lost."},
        {557, "The game is over."},
        {1169, "Kick out"},
        {419, "Drop a pilot here to remove him from the game"},
        {446, "End the session"},
        {447, "for every player"},
        {448, "and leave the game?"},
        {772, "Tour difficulty"},
        {773, "Tour collisions"},
        {1178, "Tour invulnerable"},
        {1179, "Tour unlimited ammo"},
        {305, "Difficulty"},
        {306, "Collisions"},
        {1019, "Invulnerable"},
        {1020, "Unlimited ammo"},
        {316, "Easy"},
        {317, "Medium"},
        {318, "Hard"},
        {764, "Off"},
        {765, "On"},
        {660, "Taunt"},
        {656, "Is that the best you can fly?"},
        {657, "Alpha flight sends its regards."},
        {658, "Check your six."},
        {659, "Back to the hangar with you."},
        {998, "Throttle preset (solo)"},
        {999, "Laser preset (solo)"},
        {1000, "Shield preset (solo)"},
        {1001, "Beam preset (solo)"},
        {1002, "Throttle preset (network)"},
        {1003, "Laser preset (network)"},
        {1004, "Shield preset (network)"},
        {1005, "Beam preset (network)"},
        {1006, "Low"},
        {1007, "High"},
        {766, "Reset the general options"},
        {767, "to their defaults?"},
        {768, "Your taunts are replaced."},
        {1161, "Require a password"},
        {365, "Password"},
        {362, "Asynchronous play"},
        {610, "Server update rate"},
        {611, "Normal"},
        {612, "Fast"},
        {776, "Datapad music volume"},
        {777, "Interface sound volume"},
        {778, "3D sound"},
        {779, "Sound effects at once"},
        {1008, "Off"},
        {1009, "Software"},
        {1010, "Hardware"},
        {1022, "Effect quality"},
        {1023, "Normal"},
        {1024, "High"},
        {293, "Exterior effects volume"},
        {294, "Cockpit effects volume"},
        {295, "Engine volume"},
        {296, "Wingmen's voices"},
        {297, "Tactical officer"},
        {299, "Special voices"},
        {290, "Off"},
        {291, "Important only"},
        {292, "All"},
        {137, "Off"},
        {138, "On"},
        {300, "Music volume"},
        {301, "Voice volume"},
        {774, "Quiet"},
        {775, "Loud"},
        {552, "Reset the sound options"},
        {553, "to their defaults?"},
        {554, "The detail preset's sound is kept."},
        {1152, "Low"},
        {1153, "Medium"},
        {1154, "High"},
        {1155, "For slower machines: no backdrops, sparse stars, no debris, short view distances and no music."},
        {1156, "A balance of looks and speed: backdrops, some debris and effects, medium view distances."},
        {1157, "Everything on: dense stars, debris, lights, lens flares and long view distances."},
        {1158, "Apply this detail preset?"},
        {1159, "It replaces your video"},
        {1160, "and sound detail settings."},
        // The datapad's video screens.
        {749, "Single-player video"},
        {750, "Multiplayer video"},
        {753, "Single-player hardware rendering"},
        {754, "Single-player software rendering"},
        {755, "Multiplayer hardware rendering"},
        {756, "Multiplayer software rendering"},
        {761, "Copy the multiplayer settings"},
        {762, "Copy the single-player settings"},
        {763, "Display device"},
        {667, "Hardware 3D"},
        {122, "Resolution"},
        {123, "640 x 480"},
        {124, "800 x 600"},
        {125, "1024 x 768"},
        {126, "1152 x 864"},
        {127, "1280 x 1024"},
        {128, "1600 x 1200"},
        {156, "Brightness"},
        {157, "Dark"},
        {158, "Bright"},
        {139, "Debris"},
        {1087, "Debris density"},
        {1088, "Sparse"},
        {1089, "Dense"},
        {136, "Backdrops"},
        {129, "Star density"},
        {130, "Sparse"},
        {131, "Normal"},
        {132, "Dense"},
        {152, "Level of detail"},
        {153, "Near"},
        {154, "Far"},
        {1191, "Obstacle course detail"},
        {1192, "Near"},
        {1193, "Far"},
        {144, "Texture resolution"},
        {145, "Low"},
        {146, "Medium"},
        {147, "High"},
        {1142, "Explosion resolution"},
        {140, "Local lights"},
        {142, "Diffuse lighting"},
        {1082, "Hardware mip-mapping"},
        {1083, "Palettised textures"},
        {1084, "Off"},
        {1085, "Near"},
        {1086, "Full"},
        {668, "Bilinear filtering"},
        {769, "Hit effects"},
        {1144, "Particle effects"},
        {1143, "Trails"},
        {770, "Engine glow"},
        {771, "Lens flares"},
        {992, "HUD colour"},
        {993, "Green"},
        {994, "Blue"},
        {995, "Amber"},
        {996, "Red"},
        {997, "White"},
        {148, "Mip-mapping"},
        {149, "Near"},
        {150, "Far"},
        {141, "Specular highlights"},
        // The cutscene viewer and the joystick bindings.
        {979, "Introduction"},
        {303, "Unbound"},
        // The tech library's buttons.
        {928, "Next class"},
        {929, "Next craft"},
        {930, "Zoom"},
        {931, "Turn the model"},
        {932, "Stop the model"},
        {185, "Lighting"},
        // The family room.
        {6, "Service record and mail"},
        {726, "Back to the concourse"},
        {886, "To the briefing room"},
        {907, "Mail"},
        {1025, "Medal case"},
        {1077, "The Ambervane"},
        {1078, "Cologne of the Fleet"},
        {935, "The first Vantrel crescent"},
        {936, "Two Vantrel crescents"},
        {937, "Three Vantrel crescents"},
        {938, "Four Vantrel crescents"},
        {939, "Five Vantrel crescents"},
        {940, "The full Vantrel"},
        {941, "Escort star"},
        {942, "Convoy star"},
        {943, "Raider's bane"},
        {944, "Long patrol"},
        {945, "Defence of the yards"},
        {946, "Deep strike"},
        {947, "Star of Drakmoor"}};
    // Six names that are used twice below, once from number 22 and once from number 54.
    const char *const ratings[] = {"Cadet", "Flight officer", "Lieutenant", "Captain", "Commander", "Ace"};
    const char *const places[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"};
    const char *const teams[] = {"Fleet",    "Raiders", "Traders",    "Outlaws",
                                 "Pilgrims", "Miners",  "Hired guns", "Patrol"};
    // Stores a text at its number and lengthens the table with empty lines when the number lies
    // beyond the end, so the calls may come in any order. With 71 lines present, number 70 needs
    // index 71: one empty line is added and then replaced. The vector is captured by reference,
    // because a copy would leave the real table unchanged.
    auto put_front = [&front](int n, const std::string &text) {
        while ((int)front.size() <= n + 1) front.push_back("");
        front[(size_t)n + 1] = text;
    };
    // The comma joins two calls in one loop body, so both runs are filled together: i = 2 stores
    // "Lieutenant" at 24 and at 56. The dialog texts are stored later and replace what stands at a
    // number they also use.
    for (int i = 0; i < 6; ++i) put_front(22 + i, ratings[i]), put_front(54 + i, ratings[i]);
    // The debriefing names a player's rating from 0 to 24 (the family room's first titles share
    // their numbers with other texts past the sixth).
    for (int i = 6; i < 25; ++i) put_front(54 + i, "Ace grade " + std::to_string(i - 4));
    // Numbers 208 to 215, from "first" to "eighth", so place p counted from one is at 207 + p.
    for (int i = 0; i < 8; ++i) put_front(208 + i, places[i]);
    // A skirmish's slots take their names from its flight groups, up to sixteen.
    const char *const more_slots[] = {"Hunters", "Wardens", "Corsairs", "Nomads",
                                      "Scouts",  "Lancers", "Vanguard", "Sentinels"};
    // Two runs of eight that join up: 840 to 847 take the first list and 848 to 855 the second.
    // Together they make sixteen consecutive names, so slot 10 counted from zero is at 850,
    // "Corsairs".
    for (int i = 0; i < 8; ++i) put_front(840 + i, teams[i]), put_front(848 + i, more_slots[i]);
    // The tech library's class names of the demo craft (379 + the type data's class) and its
    // number words for the guns (404 + the count).
    const struct {
        int n;
        const char *text;
    } tech_words[] = {{379, "Starfighter"}, {381, "Freighter"}, {382, "Corvette"}, {384, "Station"}, {388, "Container"},
                      {405, "One"},         {406, "Two"},       {407, "Three"},    {408, "Four"}};
    // The class is the number minus 379: 379 is class 0, "Starfighter", and 388 is class 9,
    // "Container". Classes without an entry here stay blank unless the dialog texts supply one.
    // The gun words follow the same pattern from 404, so a count of 3 finds "Three" at 407.
    for (const auto &t : tech_words) put_front(t.n, t.text);
    put_front(727, "Alpha squadron");
    // The skirmish generator's texts: the slot roles, the hyperspace buoys and a primary's cargo.
    const char *const roles[] = {"Patrol", "Fighter sweep", "Primary assault", "Escort",
                                 "Strike", "Raid",          "Escort strike"};
    // Numbers 826 to 832. The dialog texts from 833 to 839 describe the same seven roles in the
    // same order, so role k has its name at 826 + k and its description at 833 + k: role 5 is
    // "Raid" at 831 and "raids the enemy's craft" at 838. Reordering one list means reordering the
    // other.
    for (int i = 0; i < 7; ++i) put_front(826 + i, roles[i]);
    const char *const buoys[] = {"Buoy to North",   "Buoy to South",   "Buoy to Centre",
                                 "High buoy North", "High buoy South", "High buoy Centre"};
    // Numbers 1162 to 1167, first the three ordinary buoys and then the three high ones in the
    // same order of North, South and Centre. The high buoy for a place is therefore three numbers
    // after the ordinary one.
    for (int i = 0; i < 6; ++i) put_front(1162 + i, buoys[i]);
    const char *const cargo[] = {"Command crew", "Fuel cells",  "Reactor parts", "Medical supplies", "Ordnance",
                                 "Star charts",  "Spare hulls", "Officers",      "Sensor arrays"};
    // Numbers 1195 to 1203. The run ends right before the dialog text 1204, "Film", so a tenth
    // cargo name would be replaced by that text.
    for (int i = 0; i < 9; ++i) put_front(1195 + i, cargo[i]);
    // The family room's medal of each mission (front-end strings 1026 + mission id).
    for (int id = 0; id <= 50; ++id) put_front(1026 + id, "Medal of mission " + std::to_string(id));
    // This pass comes after all the put_front calls, so where both give a text for one number, the
    // one from dialog_texts reaches the file: 24 ends as "On active duty" and not as "Lieutenant".
    // Moving the loop further up would turn that around. The table grows in the same way as in
    // put_front; the highest number, 1225, brings it to 1227 lines with the heading.
    for (const auto &t : dialog_texts) {
        while ((int)front.size() <= t.n + 1) front.push_back("");
        front[(size_t)t.n + 1] = t.text;
    }
    // Written only now, when the loops and the dialog texts have both been stored. The numbers in
    // the file depend on the empty lines in between, so they must not be dropped when the lines
    // are joined.
    ok &= formats::WriteText(root, "fronttxt.txt", formats::JoinLines(front));

    // Three small groups made from demo_disc. The group number stands twice in each row, once for
    // the group and once in every image, and the two have to agree. Image numbers need not be
    // consecutive: group 3 holds images 0 and 4, with sizes 20 and 12.
    std::vector<formats::DatGroup> sprites = {
        {1, {demo_disc(24, 1, 0, 16), demo_disc(24, 1, 1, 32)}},
        {2, {demo_disc(7, 2, 0, 24)}},
        {3, {demo_disc(9, 3, 0, 20), demo_disc(9, 3, 4, 12)}},
    };
    // The groups of the other demo art modules are appended in a fixed order, so the order of
    // these statements is the order in which DatFile receives them. Functions that return a list
    // of groups are copied in a loop, while those that return a single group are pushed directly.
    for (const formats::DatGroup &group : FrontendArtDemo_SpriteGroups()) sprites.push_back(group);
    sprites.push_back(HudArtDemo_SpriteGroup());
    for (const formats::DatGroup &group : HudArtDemo_TextureGroups()) sprites.push_back(group);
    for (const formats::DatGroup &group : EffectArtDemo_TextureGroups()) sprites.push_back(group);
    sprites.push_back(FlightFontDemo_SpriteGroup());
    sprites.push_back(Remaster2dDemo_FlightFontGroup());
    for (const formats::DatGroup &group : MapIcons_FlightGroups()) sprites.push_back(group);
    // Writes the archive after the last group has been added; a group pushed later would not be in
    // the file.
    ok &= formats::WriteFile(root, "SPRITES.DAT", formats::DatFile(sprites, 1));
    // A small archive with a single group, number 10, which holds one 8 pixel disc as image 65.
    // With r = 4, its opaque part covers the pixels whose squared distance is below 4.
    ok &= formats::WriteFile(root, "FONT.DAT", formats::DatFile({{10, {demo_disc(25, 10, 65, 8)}}}, 0));
    // One archive name per line, each ended by a carriage return and a line feed. The names have
    // to match those given to the two writes above, so renaming an archive means changing it in
    // both places.
    ok &= formats::WriteText(root, "RESDATA.TXT", "SPRITES.DAT\r\nFONT.DAT\r\n");
    // Non-zero only if no write has returned zero. The value tells that something failed but not
    // which file, since the single results are merged into one.
    return ok;
}
