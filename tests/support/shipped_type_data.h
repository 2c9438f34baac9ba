// The object-type tables the build puts beside the program, for tests that run on them.
#pragma once

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gamedata/model/model_type.h"
#include "support/test_support.h"

namespace velmora_test {

// Loads the shipped type data; 1 on success, else 0 with the reason in `error`.
inline int LoadShippedTypeData(char *error, size_t cap)
{
    const std::string path = BinaryDir() + "/resources/gamedata/model_types.txt";
    std::ifstream in(path);
    if (!in.good()) {
        snprintf(error, cap, "cannot read %s", path.c_str());
        return 0;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string types = text.str();
    return ModelType_LoadTypeDataText("model_types.txt", types.data(), error, cap);
}

}  // namespace velmora_test
