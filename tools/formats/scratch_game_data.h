// A scratch game-data folder under the temporary folder, mounted as every root of the game's
// file interface, for programs that feed the readers from written files (fuzz targets, benches).
#pragma once

#include <string>

namespace formats {

// The folder, created and mounted on the first call; later calls return the same one.
const std::string &ScratchGameDataFolder(const char *prefix);

}  // namespace formats
