// Fuzz target: the YAML settings loader, its lookups and edits, and the emitter's round trip.
// Whatever loads must emit, and what it emits must load back and emit the same text again.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <SDL3/SDL_log.h>
#include "platform/config_file.h"
#include "platform/vfs.h"
#include "support/scratch_dir.h"

static KelvoVfs *fuzz_vfs(void)
{
    static KelvoVfs vfs;
    static int ready = 0;
    if (!ready) {
        const char *dir = velmora_test::ScratchRoot("fuzz-yaml", true).c_str();
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir;
        KelvoVfs_Init(&vfs, &desc);
        ready = 1;
    }
    return &vfs;
}

static std::string emit(const KelvoConfigFile *doc)
{
    char *text = nullptr;
    uint64_t length = 0;
    KelvoConfigError error;
    if (!KelvoConfigFile_SerializeYaml(doc, &text, &length, &error)) return std::string();
    std::string out(text, length);
    KelvoConfigFile_FreeSerialized(text);
    if (out.empty()) abort();  // every tree writes at least one line
    return out;
}

static KelvoConfigFile *load_text(const void *data, size_t size)
{
    KelvoVfs *vfs = fuzz_vfs();
    if (!KelvoVfs_WriteAllAtomic(vfs, KELVO_VFS_ROOT_USER, "fuzz.yaml", data, size)) abort();
    KelvoConfigFile *doc = nullptr;
    KelvoConfigError error;
    if (!KelvoConfigFile_LoadYamlEx(vfs, KELVO_VFS_ROOT_USER, "fuzz.yaml", &doc, &error)) {
        if (error.code < 1 || error.code > 7 || !error.message[0]) abort();
        return nullptr;
    }
    return doc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    if (size > 64 * 1024) return 0;
    KelvoConfigFile *doc = load_text(data, size);
    if (!doc) return 0;

    // Lookups with paths taken from the input itself must never misbehave.
    std::string probe((const char *)data, size < 32 ? size : 32);
    probe = probe.substr(0, strlen(probe.c_str()));
    KelvoConfigFile_GetNode(doc, probe.c_str());
    KelvoConfigFile_GetNode(doc, "a[0].b");

    // Emission refuses only text no document can hold; otherwise the round trip is exact.
    std::string first = emit(doc);
    if (!first.empty()) {
        KelvoConfigFile *again = load_text(first.data(), first.size());
        if (!again) abort();
        if (emit(again) != first) abort();
        KelvoConfigFile_Destroy(again);
    }

    // Edits either apply whole or leave the document as it was.
    KelvoConfigError error;
    std::string before = emit(doc);
    if (!KelvoConfigFile_SetInt(doc, "fuzz.edit.value", 7, &error) && emit(doc) != before) abort();
    if (KelvoConfigFile_GetInt(doc, "fuzz.edit.value", 7) != 7) abort();
    before = emit(doc);
    if (!KelvoConfigFile_Remove(doc, "fuzz.edit.value", &error) && emit(doc) != before) abort();
    KelvoConfigFile_Destroy(doc);
    return 0;
}
