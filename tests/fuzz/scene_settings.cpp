// Fuzz target: the scene settings readers on arbitrary YAML. A failed read leaves the records
// exactly as they were and explains itself; a successful one holds only values in range, so
// reading them back as the base of an empty overlay changes nothing.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <SDL3/SDL_log.h>
#include "platform/config_file.h"
#include "platform/vfs.h"
#include "scene/scene_settings.h"
#include "support/scratch_dir.h"

static KelvoVfs *fuzz_vfs(void)
{
    static KelvoVfs vfs;
    static int ready = 0;
    if (!ready) {
        const char *dir = velmora_test::ScratchRoot("fuzz-scene-settings", true).c_str();
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir;
        KelvoVfs_Init(&vfs, &desc);
        ready = 1;
    }
    return &vfs;
}

struct Records {
    KelvoSceneSsaoSettings ssao;
    KelvoSceneShadowSettings shadows;
    KelvoSceneTonemapSettings tonemap;
};

static void check(int ok, const Records &before, const Records &after, const KelvoConfigError &error)
{
    if (ok) return;
    if (memcmp(&before, &after, sizeof before) != 0) abort();
    if (error.code != KELVO_SCENE_SETTINGS_ERROR || !error.message[0]) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    if (size > 64 * 1024) return 0;
    KelvoVfs *vfs = fuzz_vfs();
    if (!KelvoVfs_WriteAllAtomic(vfs, KELVO_VFS_ROOT_USER, "fuzz.yaml", data, size)) abort();
    KelvoConfigFile *doc = nullptr;
    KelvoConfigError error;
    if (!KelvoConfigFile_LoadYamlEx(vfs, KELVO_VFS_ROOT_USER, "fuzz.yaml", &doc, &error)) return 0;
    const KelvoConfigNode *root = KelvoConfigFile_Root(doc);

    // Overlay over records filled with a pattern, so that untouched fields can be told apart.
    Records records;
    memset(&records, 0x5A, sizeof records);
    Records before = records;
    int ok = KelvoSceneSettings_Overlay(root, &records.ssao, &records.shadows, &records.tonemap, &error);
    check(ok, before, records, error);

    Records loaded = {};
    ok = KelvoSceneSettings_Load(root, &loaded.ssao, &loaded.shadows, &loaded.tonemap, &error);
    if (!ok && (error.code != KELVO_SCENE_SETTINGS_ERROR || !error.message[0])) abort();
    if (ok) {
        // A complete document read again as an overlay of itself gives the same records.
        Records again = loaded;
        if (!KelvoSceneSettings_Overlay(root, &again.ssao, &again.shadows, &again.tonemap, &error)) abort();
        if (memcmp(&again, &loaded, sizeof again) != 0) abort();
    }
    KelvoConfigFile_Destroy(doc);
    return 0;
}
