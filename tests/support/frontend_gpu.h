// For fuzz targets and benchmarks that draw the HD front end: the platform started once on the
// test display (or nothing when no display is there), and a resolver over a scratch remaster
// root that holds one remastered front-end picture and one font.
#pragma once

#include <SDL3/SDL_log.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/ktx2.h"
#include "formats/file_tree.h"
#include "formats/fnt_writer.h"
#include "formats/png_writer.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "remaster/ui/assets.h"
#include "support/scratch_dir.h"

namespace frontend_gpu {

// The remastered picture "menu/logo" (16 x 8) and font 12 (glyph 'A').
inline QorRemasterAssets *MakeAssets()
{
    std::string root = velmora_test::ScratchRoot("frontend-gpu") + "/remaster";
    std::filesystem::create_directories(root + "/frontres/menu/sprites");
    std::vector<uint8_t> px(16 * 8 * 4, 0xC0);
    Ktx2LevelData level = {16, 8, px.data(), px.size()};
    if (!write_ktx2_levels((root + "/frontres/menu/sprites/logo.ktx2").c_str(), &level, 1, KTX2_VK_R8G8B8A8_SRGB, 1, 0))
        return nullptr;
    formats::FntHeader header;
    header.firstCode = 'A';
    header.pageWidth = header.pageHeight = 16;
    formats::WriteFile(root, "fonts/font12.fnt", formats::FntFile(header, {{0, 0, 8, 8, 7}}));
    formats::WriteFile(root, "fonts/font12.png", formats::PngFile(16, 16, std::vector<uint8_t>(16 * 16 * 4, 0xFF)));
    QorRemasterAssets *assets = QorRemasterAssets_Create(root.c_str(), 0);
    if (!assets) return nullptr;
    static QorSnapshot snapshot;
    snapshot.frontend_generation = 1;
    QorSnapshotFrontendFile &f = snapshot.frontend_files[0];
    snprintf(f.resource_id, sizeof f.resource_id, "menu/logo");
    snprintf(f.source_path, sizeof f.source_path, "logo.bmp");
    f.frame_count = 1;
    snapshot.frontend_file_count = 1;
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    if (!cb || !QorRemasterAssets_SyncFrontendAssets(assets, cb, &snapshot) || !Kelvo_SubmitCommandBuffer(cb))
        return assets;
    QorRemasterAssets_CommitFrontendAssets(assets, 1);
    return assets;
}

// 1 once the platform runs; later calls give the first answer.
inline int Start()
{
    static int started = [] {
        SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL);
        if (!getenv("DISPLAY")) return 0;
        setenv("XDG_DATA_HOME", velmora_test::ScratchRoot("frontend-gpu").c_str(), 1);
        setenv("SDL_AUDIO_DRIVER", "dummy", 0);
        KelvoInitDesc desc = {};
        desc.organisation = "Ostrevan";
        desc.application_name = "VelmoraFuzz";
        desc.shader_folder = "shaders";
        desc.window_title = "fuzz";
        desc.logical_width = 1920;
        desc.logical_height = 1080;
        desc.presentation_mode = 1;
        return Kelvo_Init(&desc) == 1 ? 1 : 0;
    }();
    return started;
}

}  // namespace frontend_gpu
