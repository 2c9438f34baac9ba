/*
 * Builds mission files as raw byte records and joins them into one file. MissionEmpty fixes the
 * format, the record functions return zeroed records of the size that format needs, and the Put
 * functions fill in fields by byte offset. MissionBytes then writes counts, records, briefings and
 * texts in file order. The demo, tour and crowded missions are put together through these same
 * steps, so they also show how the pieces are used.
 */
#include "formats/mission_writer.h"

#include <string.h>

namespace formats {

// The one test that decides header and record sizes and the text layout; the format must therefore
// be set before any record is made.
static bool is_old(int16_t format) { return format < 16; }

MissionFile MissionEmpty(int16_t format)
{
    MissionFile m;
    m.format = format;
    m.header.assign(is_old(format) ? kOldMissionHeaderBytes : kMissionHeaderBytes, 0);
    return m;
}

std::vector<uint8_t> MissionGroupRecord(const MissionFile &m)
{
    return std::vector<uint8_t>(is_old(m.format) ? kOldMissionGroupBytes : kMissionGroupBytes, 0);
}
std::vector<uint8_t> MissionMessageRecord(const MissionFile &m)
{
    return std::vector<uint8_t>(is_old(m.format) ? kOldMissionMessageBytes : kMissionMessageBytes, 0);
}
std::vector<uint8_t> MissionGoalRecord(const MissionFile &m)
{
    return std::vector<uint8_t>(is_old(m.format) ? kOldMissionGoalBytes : kMissionGoalBytes, 0);
}
// Team records have the same size in old and new formats, so no mission is needed here.
std::vector<uint8_t> MissionTeamRecord(void) { return std::vector<uint8_t>(kMissionTeamBytes, 0); }

// The Put functions go through at(), which throws on an offset outside the record instead of
// writing past it. Values are cut to the field's width.
void Put8(std::vector<uint8_t> &b, size_t offset, int value) { b.at(offset) = (uint8_t)value; }
// Low byte first; negative values come out in two's complement, so -40 is stored as D8 FF.
void Put16(std::vector<uint8_t> &b, size_t offset, int value)
{
    b.at(offset) = (uint8_t)value;
    b.at(offset + 1) = (uint8_t)(value >> 8);
}
void Put32(std::vector<uint8_t> &b, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; i++) b.at(offset + i) = (uint8_t)((uint32_t)value >> (8 * i));
}
// Writes no ending zero and clears nothing: a text ends properly only because the record starts
// zeroed, and a shorter text put over a longer one would leave the old tail.
void PutText(std::vector<uint8_t> &b, size_t offset, const std::string &text)
{
    for (size_t i = 0; i < text.size(); i++) b.at(offset + i) = (uint8_t)text[i];
}

static void append(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
static void append16(std::vector<uint8_t> &out, int value)
{
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

// New files: a marker byte (0 empty, else the text's first byte of a 64-byte field);
// old files: a plain 64-byte field.
static void append_text(std::vector<uint8_t> &out, bool old, const std::string &text)
{
    // A reader can tell from this one byte whether 63 more follow. An empty text in an old file
    // still takes its full 64 bytes.
    if (!old && text.empty()) {
        out.push_back(0);
        return;
    }
    std::vector<uint8_t> field(64, 0);
    // A text of 64 bytes or more fills the field and has no ending zero.
    memcpy(field.data(), text.data(), text.size() < 64 ? text.size() : 64);
    append(out, field);
}

// Writes exactly `count` entries: missing texts become empty ones and surplus texts are dropped,
// so callers may pass short lists.
static void append_texts(std::vector<uint8_t> &out, bool old, const std::vector<std::string> &texts, size_t count)
{
    for (size_t i = 0; i < count; i++) append_text(out, old, i < texts.size() ? texts[i] : std::string());
}

std::vector<uint8_t> MissionBytes(const MissionFile &m)
{
    const bool old = is_old(m.format);
    std::vector<uint8_t> out;
    append16(out, m.format);
    std::vector<uint8_t> header = m.header;
    // The counts are set in a copy of the header and replace whatever m.header held there, so they
    // always agree with the records written below.
    Put16(header, 0, (int)m.groups.size());
    Put16(header, 2, (int)m.messages.size());
    append(out, header);
    for (const auto &g : m.groups) append(out, g);
    for (const auto &message : m.messages) {
        append16(out, message.first);
        append(out, message.second);
    }
    for (const auto &team : m.goals) {
        append16(out, (int)team.size());
        for (const auto &goal : team) append(out, goal);
    }
    for (const auto &team : m.teams) {
        // This word tells whether a team record follows; an empty team leaves just the 0.
        append16(out, team.empty() ? 0 : 1);
        append(out, team);
    }
    // The header byte at 9137 chooses between long and short briefing scripts. The size check
    // keeps shorter headers from being read past their end.
    const size_t script = !old && header.size() > 9137 && header[9137] == 'b' ? 12810 : 3210;
    for (int b = 0; b < 2; b++) {
        std::vector<uint8_t> block = m.briefingBlocks[b];
        // Works on a copy, cut or padded with zeros to the exact script size, because no length is
        // stored with it.
        block.resize(script, 0);
        append(out, block);
        std::vector<uint8_t> icons = m.briefingIcons[b];
        icons.resize(192 * 24, 0);
        append(out, icons);
        out.insert(out.end(), m.briefingTeams[b], m.briefingTeams[b] + 10);
        const std::vector<std::string> &strings = m.briefingStrings[b];
        for (size_t s = 0; s < kMissionBriefingStrings; s++) {
            const std::string text = s < strings.size() ? strings[s] : std::string();
            // Briefing strings carry a 16-bit length and no ending zero, so an unset string takes
            // 2 bytes.
            append16(out, (int)text.size());
            out.insert(out.end(), text.begin(), text.end());
        }
    }
    if (m.format == 18) out.insert(out.end(), 32768, 0);
    // Each group has 24 goal texts. The demo's two groups make 48 entries: one set text of 64
    // bytes and 47 empty ones of 1 byte, 111 bytes in all.
    append_texts(out, old, m.goalTexts, m.groups.size() * 24);
    append_texts(out, old, m.globalGoalTexts, 840);
    // Order texts, 16 a group, exist in new files only.
    if (!old) append_texts(out, old, m.orderTexts, m.groups.size() * 16);
    append(out, m.textTail);
    return out;
}

std::vector<uint8_t> MissionTextTail(const std::string &success, const std::string &failure, const std::string &third)
{
    std::vector<uint8_t> tail(3 * 4096, 0);
    const std::string *blocks[3] = {&success, &failure, &third};
    // Each text has its own 4,096-byte block, at 0, 4,096 and 8,192; longer texts are cut, and one
    // that fills its block has no ending zero.
    for (size_t b = 0; b < 3; b++)
        memcpy(tail.data() + 4096 * b, blocks[b]->data(), blocks[b]->size() < 4096 ? blocks[b]->size() : 4096);
    return tail;
}

// Two opposing groups of two craft, one message and three goals a team; MissionDemoTour starts
// from the same mission and adds a briefing.
static MissionFile demo_mission(void)
{
    MissionFile m = MissionEmpty(18);
    PutText(m.header, 18, "Demo patrol");
    for (int i = 0; i < 2; i++) {
        std::vector<uint8_t> g = MissionGroupRecord(m);
        PutText(g, 0, i ? "Raider" : "Alpha");
        // No role for any team.
        Put8(g, 20, 255), Put8(g, 21, 255);
        Put8(g, 107, 1 + i);         // craft type
        Put8(g, 108, 2);             // craft per wave
        Put8(g, 112, i);             // IFF
        Put8(g, 113, i);             // team
        Put8(g, 125, i ? 0 : 1);     // the player flies the first group
        Put16(g, 3466, i ? 40 : 0);  // start point 0: x
        Put16(g, 3466 + 6, 1);       // enabled
        if (i) {
            Put8(g, 171, 10);  // the raiders come out of hyperspace 10 seconds in
            Put8(g, 122, 1);   // and once more when the first wave is gone
        }
        m.groups.push_back(g);
    }
    std::vector<uint8_t> message = MissionMessageRecord(m);
    PutText(message, 0, "Raiders inbound");
    Put8(message, 80, 1);
    // These four bytes form the message's first condition, stored from offset 90.
    const uint8_t raider_arrived[4] = {1, 1, 1, 4};  // a craft of the raiders has come
    for (int k = 0; k < 4; k++) Put8(message, 90 + k, raider_arrived[k]);
    m.messages.push_back({0, message});
    for (int t = 0; t < 2; t++) {
        for (int g = 0; g < 3; g++) {
            std::vector<uint8_t> goal = MissionGoalRecord(m);
            Put8(goal, 0, 10);
            Put8(goal, 6, 10);
            Put8(goal, 16, 10);
            Put8(goal, 22, 10);
            // Must follow the defaults above, since it replaces the 10 at offset 0.
            if (g == 0 && t == 0) {  // team 0's primary goal: every raider destroyed
                const uint8_t raiders_destroyed[4] = {2, 1, 1, 0};
                for (int k = 0; k < 4; k++) Put8(goal, k, raiders_destroyed[k]);
            }
            m.goals[t].push_back(goal);
        }
        std::vector<uint8_t> team = MissionTeamRecord();
        PutText(team, 0, t ? "Raiders" : "Fleet");
        // Offset 24 starts a byte per team: team 0 writes at 25, team 1 at 24.
        Put8(team, 24 + (1 - t), 0);  // hostile to the other team
        m.teams[t] = team;
    }
    m.goalTexts = {"Destroy the raiders"};
    m.globalGoalTexts = {"Keep the fleet alive"};
    m.orderTexts = {"Patrol"};
    return m;
}

std::vector<uint8_t> MissionDemo(void) { return MissionBytes(demo_mission()); }

std::vector<uint8_t> MissionDemoTour(int number)
{
    MissionFile m = demo_mission();
    // Safe to write over the earlier title because the new one begins with it and is longer.
    PutText(m.header, 18, "Demo patrol " + std::to_string(number));
    // This is byte 9137, which MissionBytes tests; without it the 12,810-byte block below would be
    // cut to 3,210.
    Put8(m.header, 4 + 9133, 'b');  // long briefing blocks
    // The player's team sees a map script: the view, both groups, a label, two captions.
    const std::vector<std::vector<int16_t>> events = {
        {0, 6, 0, 0},     {0, 7, 48, 48},           {0, 26, 0, 1, 0}, {0, 28, 0, -600, 0},
        {0, 26, 1, 2, 1}, {0, 28, 1, 600, 200},     {10, 5, 0},       {20, 9, 0},
        {30, 10, 1},      {30, 18, 0, 600, 300, 1}, {40, 1},          {60, 3},
        {60, 5, 1},       {80, 6, 300, 100},        {100, 1},
    };
    std::vector<uint8_t> block(12810, 0);
    // The script's words start after a 10-byte head, which is filled in last, once the length is
    // known.
    size_t w = 10;
    // Events differ in length and are packed one after another with nothing between them. The rows
    // above hold 56 words, which brings w to 122.
    for (const std::vector<int16_t> &e : events)
        for (int16_t word : e) {
            Put16(block, w, word);
            w += 2;
        }
    Put16(block, w, 9999);
    Put16(block, w + 2, 34);
    Put16(block, 0, 140);  // duration
    // The length counts words, the closing pair included but not the head: (122 + 4 - 10) / 2 =
    // 58.
    Put32(block, 6, (int32_t)((w + 4 - 10) / 2));
    m.briefingBlocks[0] = block;
    m.briefingTeams[0][0] = 1;
    // All 256 entries must exist before single ones are set by index.
    m.briefingStrings[0].assign(256, "");
    m.briefingStrings[0][0] = "Raiders";
    m.briefingStrings[0][128] = "Mission " + std::to_string(number) + ": the fleet patrols the sector.";
    m.briefingStrings[0][129] = "Raiders come out of hyperspace. Destroy them.";
    return MissionBytes(m);
}

// Makes regions * 2 * (groups_per_team + 1) groups. With 4 regions, 6 groups and 6 craft that is
// 56 groups, and 4 * 2 * (6 * 6 + 2) = 304 craft a wave.
std::vector<uint8_t> MissionCrowded(int regions, int groups_per_team, int craft_per_group)
{
    enum { ORDER = 202, ORDER_BYTES = 148, ORDERS_PER_REGION = 4, START = 3466, START_REGION = 3498 };
    MissionFile m = MissionEmpty(18);
    PutText(m.header, 18, "Crowded sector");
    for (int r = 0; r < regions; r++)
        for (int t = 0; t < 2; t++)
            for (int i = 0; i <= groups_per_team; i++) {
                // The loop runs one past groups_per_team, and that extra last group is the
                // corvettes, which start 20 further out than the fighters.
                const bool corvettes = i == groups_per_team;
                std::vector<uint8_t> g = MissionGroupRecord(m);
                PutText(g, 0,
                        (t ? "Raider " : "Fleet ") + std::to_string(r) + (corvettes ? "W" : "-") + std::to_string(i));
                Put8(g, 20, 255), Put8(g, 21, 255);
                // Fleet fighters against Corsairs and Marauders; each side's two Warden corvettes
                // bring their turrets.
                Put8(g, 107, corvettes ? 7 : t == 0 ? 1 : i % 2 ? 6 : 2);
                Put8(g, 108, corvettes ? 2 : craft_per_group);
                Put8(g, 112, t);            // IFF
                Put8(g, 113, t);            // team
                // A region gets all six levels only if groups_per_team is at least 5, the corvette
                // group being the sixth.
                Put8(g, 114, (r + i) % 6);  // AI skill: every level in every region
                // Exactly one group, the first of team 0 in region 0, is the player's.
                Put8(g, 125, r == 0 && t == 0 && i == 0 ? 1 : 0);
                // The two sides face each other 20,480 apart (a fighter crosses it in seconds),
                // the groups side by side.
                Put16(g, START, (t ? 40 : -40) + (corvettes ? (t ? 20 : -20) : 0));
                // Centres the row on 0: with 6 groups a team, i from 0 to 6 gives -36 to 36. The
                // next field staggers neighbours at -8, 0 and 8.
                Put16(g, START + 2, (i - groups_per_team / 2) * 12);
                Put16(g, START + 4, (i % 3 - 1) * 8);
                Put16(g, START + 6, 1);  // enabled
                Put8(g, START_REGION, r);
                // The region's first order: attack the other team (clause 1 alone: "or" with the
                // empty clause 2), at full throttle.
                const size_t o = ORDER + (size_t)r * ORDERS_PER_REGION * ORDER_BYTES;
                // Each region has its own set of four orders, so region 1 starts at 202 + 4 * 148
                // = 794. An order written to another region's set would not belong to the region
                // this group starts in.
                Put8(g, o, 7);
                Put8(g, o + 1, 10);
                Put8(g, o + 6, 12);  // target: a team
                Put8(g, o + 8, 1 - t);
                Put8(g, o + 10, 1);
                m.groups.push_back(g);
            }
    for (int t = 0; t < 2; t++) {
        for (int g = 0; g < 3; g++) {
            // Both teams keep these same default conditions in their three goals; no goal asks for
            // the enemy's destruction as in the demo.
            std::vector<uint8_t> goal = MissionGoalRecord(m);
            Put8(goal, 0, 10), Put8(goal, 6, 10);
            Put8(goal, 16, 10), Put8(goal, 22, 10);
            m.goals[t].push_back(goal);
        }
        std::vector<uint8_t> team = MissionTeamRecord();
        PutText(team, 0, t ? "Raiders" : "Fleet");
        Put8(team, 24 + (1 - t), 0);  // hostile to the other team
        m.teams[t] = team;
    }
    return MissionBytes(m);
}

}  // namespace formats
