/*
 * Tracks which models and texture slots are loaded: the Note calls update two global tables and
 * the Capture calls copy them into a snapshot. Each table has a generation counter that moves on a
 * change, so a reader can tell a changed table from an unchanged one by one number.
 */
#include "host/snapshot/snapshot_registry.h"

#include <string.h>

#include "host/snapshot/snapshot.h"
#include "platform/log.h"

QorOptAssetEntry g_optHandles[QOR_OPT_REGISTRY_SIZE];
uint64_t g_optAssetGeneration;
uint8_t g_textureAssets[QOR_TEXTURE_SLOT_COUNT];
uint64_t g_textureAssetGeneration;

void QorSnapshot_NoteOptLoad(int32_t handle, const char *path)
{
    if (!handle || !path) return;
    QorOptAssetEntry *entry = nullptr;
    // An active entry with this handle is looked for before a free one, or a reload could land in
    // an earlier gap and leave the handle listed twice.
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE && !entry; i++)
        if (g_optHandles[i].active && g_optHandles[i].handle == (int16_t)handle) entry = &g_optHandles[i];
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE && !entry; i++)
        if (!g_optHandles[i].active) entry = &g_optHandles[i];
    if (!entry) {
        Kelvo_LogWarn("qor.snapshot", "processed-OPT registry full; '%s' untracked", path);
        return;
    }
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    // The name runs from the last separator to the first dot, at most 39 characters:
    // "models\ship.a.opt" gives "ship".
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
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE; i++) {
        QorOptAssetEntry *e = &g_optHandles[i];
        if (!e->active || e->handle != (int16_t)handle) continue;
        memset(e, 0, sizeof *e);
        // An unknown handle never gets here, so it leaves the generation alone.
        g_optAssetGeneration++;
        return;
    }
}

const char *QorSnapshotExport_OptHandleName(int32_t handle)
{
    if (!handle) return nullptr;
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE; i++) {
        const QorOptAssetEntry *e = &g_optHandles[i];
        // The pointer leads into the registry itself, so a later load, free or reset can change
        // the text behind it.
        if (e->active && e->handle == (int16_t)handle) return e->name[0] ? e->name : nullptr;
    }
    return nullptr;
}

void QorSnapshotExport_CaptureOptAssets(QorSnapshot *snapshot)
{
    snapshot->opt_asset_count = 0;
    snapshot->opt_generation = g_optAssetGeneration;
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE; i++) {
        const QorOptAssetEntry *e = &g_optHandles[i];
        if (!e->active || !e->name[0]) continue;
        // opt_assets needs room for QOR_OPT_REGISTRY_SIZE entries, as no limit is tested here.
        QorSnapshotOptAsset *out = &snapshot->opt_assets[snapshot->opt_asset_count++];
        out->handle = e->handle;
        memcpy(out->name, e->name, sizeof out->name);
    }
}

static void set_texture_flag(int32_t slot, uint8_t loaded)
{
    // Valid slots are 1 to 599. Repeating a state changes nothing, so two loads need just one
    // free.
    if (slot < 1 || slot >= QOR_TEXTURE_SLOT_COUNT || g_textureAssets[slot] == loaded) return;
    g_textureAssets[slot] = loaded;
    g_textureAssetGeneration++;
}

void QorSnapshot_NoteTextureLoad(int32_t slot) { set_texture_flag(slot, 1); }
void QorSnapshot_NoteTextureFree(int32_t slot) { set_texture_flag(slot, 0); }

void QorSnapshotExport_CaptureTextureAssets(QorSnapshot *snapshot)
{
    snapshot->texture_generation = g_textureAssetGeneration;
    snapshot->texture_slot_count = 0;
    for (int32_t slot = 1; slot < QOR_TEXTURE_SLOT_COUNT; slot++)
        if (g_textureAssets[slot]) snapshot->texture_slots[snapshot->texture_slot_count++] = (uint16_t)slot;
}

void QorSnapshot_ResetAssetRegistries(void)
{
    memset(g_optHandles, 0, sizeof g_optHandles);
    memset(g_textureAssets, 0, sizeof g_textureAssets);
    g_optAssetGeneration = 0;
    g_textureAssetGeneration = 0;
}
