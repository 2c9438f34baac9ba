// The built-in plans for the benchmarks, every one with the same target, manoeuvre and
// transitions.
#pragma once

#include <stdint.h>

#include <string>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "fuzz/fuzz_files.h"

// Writes every built-in plan as "<name> <lines>" into the fuzz game folder's `file`.pln and loads
// it; 1 when loaded. Call it after the world is opened: the flight fixtures' reset empties the
// plan table.
inline int BenchLoadBuiltinPlans(const char *file, const char *lines)
{
    std::string text;
    for (int i = 0; i < PAI_BUILTIN_PLANS; i++) text += std::string(g_builtinPlanNameTable[i]) + " " + lines + "\n";
    text += "*\n";
    FuzzWriteFile(FuzzGameFolder() + "/" + file + ".pln", (const uint8_t *)text.data(), text.size());
    const int loaded = pai_loadplans(file);
    pai_cacheBuiltinPlanIds();
    return loaded;
}
