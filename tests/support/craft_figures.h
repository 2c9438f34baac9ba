// The craft figures cache "spec.rci" as the tech library writes it: one 48-byte record a craft.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "rooms/tech_library.h"

namespace velmora_test {

inline bool WriteCraftFigures(const std::string &folder, const std::vector<CraftTechStats> &figures)
{
    std::vector<uint8_t> rci(figures.size() * sizeof(CraftTechStats));
    if (!figures.empty()) memcpy(rci.data(), figures.data(), rci.size());
    return formats::WriteFile(folder, "spec.rci", rci);
}

// A craft's figures with only its type and warhead count.
inline CraftTechStats CraftWithWarheads(int32_t craft_type, int32_t warheads)
{
    CraftTechStats s = {};
    s.craftType = craft_type;
    s.warheads = warheads;
    return s;
}

}  // namespace velmora_test
