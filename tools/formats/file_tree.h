// Writing a small tree of files, for the demo data and the tests' fixtures.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace formats {

// Makes a folder (a UTF-8 path) and the folders above it; 1/0.
int MakeFolders(const std::string &folder);
// Writes `bytes` to root/relative, creating the folders on the way; 1/0.
int WriteFile(const std::string &root, const std::string &relative, const std::vector<uint8_t> &bytes);
int WriteText(const std::string &root, const std::string &relative, const std::string &text);

}  // namespace formats
