// A resolver over a temporary remaster root and game-data folder, with the project's format
// writers for the files both sides read.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/ktx2.h"
#include "formats/bmp_writer.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/render_test_util.h"
#include "platform/vfs.h"
#include "remaster/ui/assets.h"
#include "support/test_support.h"

namespace assets_fixture {

// An 8-bit image filled with one palette index. The palette is black except for the first
// component of entry `index`, which is 200, so the default picture is one flat colour.
inline std::vector<uint8_t> Bmp(int w, int h, uint8_t index = 1)
{
    std::vector<uint8_t> rgb(256 * 3, 0);
    rgb[index * 3] = 200;
    return formats::BmpFile(w, h, 8, std::vector<uint8_t>((size_t)w * h, index), rgb);
}

// A DAT group of opaque images, image ids from 1.
inline formats::DatGroup Group(int16_t id, const std::vector<std::pair<int, int>> &sizes)
{
    formats::DatGroup group;
    group.group_id = id;
    uint16_t image_id = 1;
    for (auto [w, h] : sizes) {
        formats::DatImage image;
        image.width = (uint16_t)w;
        image.height = (uint16_t)h;
        image.group_id = id;
        // Ids follow the order of `sizes`: {{5, 3}, {2, 2}} gives image 1 at 5x3 and image 2 at
        // 2x2. Tests look frames up by these numbers.
        image.image_id = image_id++;
        image.palette = {0, 0, 0, 255, 255, 255};
        image.pixels.assign((size_t)w * h, formats::DatPixel{1, 255});
        group.images.push_back(image);
    }
    return group;
}

// Owns the two folders, the snapshot and one resolver at a time. A test writes files, calls Make,
// describes what is in use in snapshot_, calls NewGeneration and then synchronises.
class Resolver : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, game_.path().c_str()), 1);
        snapshot_.reset(new QorSnapshot());
    }
    void TearDown() override
    {
        // The resolver goes before the base class takes the platform down, because it was created
        // on that platform.
        QorRemasterAssets_Destroy(assets_);
        assets_ = nullptr;
        render_test::Platform::TearDown();
    }
    QorRemasterAssets *Make(int32_t prefer_original) { return MakeAt(remaster_.path(), prefer_original); }
    QorRemasterAssets *MakeAt(const std::string &root, int32_t prefer_original)
    {
        // Replaces the resolver of an earlier call, so a test may call Make repeatedly and start
        // with nothing loaded. The fixture keeps ownership of the returned pointer.
        QorRemasterAssets_Destroy(assets_);
        assets_ = QorRemasterAssets_Create(root.c_str(), prefer_original);
        return assets_;
    }
    void Ktx2(const std::string &relative, int w, int h)
    {
        std::string path = remaster_.Join(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Four bytes per pixel, all 0x80; tests tell these textures apart by size, not by content.
        std::vector<uint8_t> px((size_t)w * h * 4, 0x80);
        Ktx2LevelData level = {w, h, px.data(), px.size()};
        ASSERT_TRUE(write_ktx2_levels(path.c_str(), &level, 1, KTX2_VK_R8G8B8A8_SRGB, 1, 0)) << path;
    }
    void Remaster(const std::string &relative, const std::string &text)
    {
        ASSERT_EQ(formats::WriteText(remaster_.path(), relative, text), 1);
    }
    void Game(const std::string &relative, const std::vector<uint8_t> &bytes)
    {
        ASSERT_EQ(formats::WriteFile(game_.path(), relative, bytes), 1);
    }
    void Remove(const std::string &path) { std::filesystem::remove(path); }
    // The snapshot names the file (its id kept to 40 characters like the snapshot's own).
    void Name(const std::string &id, const std::string &source, uint16_t frames = 1)
    {
        // Appends at the current count, so setting frontend_file_count to 0 makes the next call
        // reuse row 0. The memset clears what that row held before.
        QorSnapshotFrontendFile &f = snapshot_->frontend_files[snapshot_->frontend_file_count++];
        memset(&f, 0, sizeof f);
        // An id that fills the field is stored without a terminating zero, so readers must bound
        // it by the field size.
        memcpy(f.resource_id, id.data(), id.size() < sizeof f.resource_id ? id.size() : sizeof f.resource_id);
        snprintf(f.source_path, sizeof f.source_path, "%s", source.c_str());
        f.frame_count = frames;
    }
    void NewGeneration()
    {
        // Raises both counters, so one call serves the frontend and the flight side alike.
        snapshot_->frontend_generation++;
        snapshot_->texture_generation++;
    }
    // One synchronisation on its own command buffer, committed after submission; cancelled
    // when it fails. Returns the synchronisation's result.
    int SyncFrontend(bool commit = true)
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        EXPECT_NE(cb, nullptr);
        int ok = QorRemasterAssets_SyncFrontendAssets(assets_, cb, snapshot_.get());
        // With commit false a successful synchronisation is cancelled as well, and the commit call
        // is skipped; the return value still tells that the synchronisation itself worked.
        if (!ok || !commit) {
            Kelvo_CancelCommandBuffer(cb);
            return ok;
        }
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        QorRemasterAssets_CommitFrontendAssets(assets_, snapshot_->frontend_generation);
        return ok;
    }
    int SyncFlight()
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        EXPECT_NE(cb, nullptr);
        int ok = QorRemasterAssets_SyncFlightTextures(assets_, cb, snapshot_.get());
        if (!ok) {
            Kelvo_CancelCommandBuffer(cb);
            return ok;
        }
        // The flight side has its own commit, keyed by texture_generation instead of
        // frontend_generation, and it too comes after the submission.
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        QorRemasterAssets_CommitFlightTextures(assets_, snapshot_->texture_generation);
        return ok;
    }
    velmora_test::TempDir game_, remaster_;
    std::unique_ptr<QorSnapshot> snapshot_;
    QorRemasterAssets *assets_ = nullptr;
};

}  // namespace assets_fixture
