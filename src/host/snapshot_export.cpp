#include "host/snapshot_export.h"

#include <string.h>

#include "platform/log.h"

struct QorOptAssetEntry {
    int16_t handle;
    char name[40];
    uint8_t active;
};

enum { OPT_REGISTRY_SIZE = 1024 };

static QorOptAssetEntry g_optHandles[OPT_REGISTRY_SIZE];
static uint64_t g_optAssetGeneration;

void QorSnapshot_NoteOptLoad(int32_t handle, const char *path)
{
    if (!handle || !path) return;
    QorOptAssetEntry *entry = nullptr;
    for (int32_t i = 0; i < OPT_REGISTRY_SIZE && !entry; i++)
        if (g_optHandles[i].active && g_optHandles[i].handle == (int16_t)handle) entry = &g_optHandles[i];
    for (int32_t i = 0; i < OPT_REGISTRY_SIZE && !entry; i++)
        if (!g_optHandles[i].active) entry = &g_optHandles[i];
    if (!entry) {
        Kelvo_LogWarn("qor.snapshot", "processed-OPT registry full; '%s' untracked", path);
        return;
    }
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    size_t n = strcspn(base, ".");
    if (n > sizeof entry->name - 1) n = sizeof entry->name - 1;
    g_optAssetGeneration++;
    entry->handle = (int16_t)handle;
    memcpy(entry->name, base, n);
    entry->name[n] = 0;
    entry->active = 1;
}

void QorSnapshot_NoteOptFree(int32_t handle)
{
    for (int32_t i = 0; i < OPT_REGISTRY_SIZE; i++) {
        QorOptAssetEntry *e = &g_optHandles[i];
        if (!e->active || e->handle != (int16_t)handle) continue;
        memset(e, 0, sizeof *e);
        g_optAssetGeneration++;
        return;
    }
}

const char *QorSnapshotExport_OptHandleName(int32_t handle)
{
    if (!handle) return nullptr;
    for (int32_t i = 0; i < OPT_REGISTRY_SIZE; i++) {
        const QorOptAssetEntry *e = &g_optHandles[i];
        if (e->active && e->handle == (int16_t)handle) return e->name[0] ? e->name : nullptr;
    }
    return nullptr;
}
