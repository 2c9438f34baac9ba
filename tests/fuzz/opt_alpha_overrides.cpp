// The OPT alpha override database on arbitrary YAML: a failed load says why and leaves no
// rules; a successful one holds at most 256 rules in canonical form (no backslash, no lower-case
// letter) with modes 0 to 2, cut-offs within 0..1 and no two rules of one model and texture.
#include <SDL3/SDL_log.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "platform/vfs.h"
#include "remaster/flight/opt_mesh.h"
#include "support/scratch_dir.h"

// The policy reads the resource root; the user root is the same folder and can be written.
static KelvoVfs *fuzz_vfs(void)
{
    static KelvoVfs vfs;
    static int ready = 0;
    if (!ready) {
        const std::string &dir = velmora_test::ScratchRoot("fuzz-opt-alpha-overrides", true);
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir.c_str();
        KelvoVfs_Init(&vfs, &desc);
        KelvoVfs_CreateDirectory(&vfs, KELVO_VFS_ROOT_USER, "remaster");
        ready = 1;
    }
    return &vfs;
}

static bool canonical(const char *text)
{
    for (const char *p = text; *p; ++p)
        if (*p == '\\' || (*p >= 'a' && *p <= 'z')) return false;
    return text[0] != 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    if (size > 64 * 1024) return 0;
    KelvoVfs *vfs = fuzz_vfs();
    if (!KelvoVfs_WriteAllAtomic(vfs, KELVO_VFS_ROOT_USER, "remaster/opt_alpha_overrides.yaml", data, size)) abort();
    QorRemasterOptMesh_Reset();
    char error[256];
    const int ok = QorRemasterOptMesh_Init(vfs, error, sizeof error);
    uint32_t count = 0;
    const QorRemasterOptAlphaRule *rules = QorRemasterOptMesh_Rules(&count);
    if (!ok) {
        if (!error[0] || rules || count) abort();
        return 0;
    }
    if (error[0] || count > QOR_REMASTER_OPT_MAX_RULES || (count && !rules)) abort();
    for (uint32_t i = 0; i < count; ++i) {
        const QorRemasterOptAlphaRule &r = rules[i];
        if (!canonical(r.model) || !canonical(r.texture) || r.mode > 2) abort();
        if (!isfinite(r.alpha_cutoff) || r.alpha_cutoff < 0.0f || r.alpha_cutoff > 1.0f) abort();
        for (uint32_t k = 0; k < i; ++k)
            if (strcmp(rules[k].model, r.model) == 0 && strcmp(rules[k].texture, r.texture) == 0) abort();
    }
    return 0;
}
