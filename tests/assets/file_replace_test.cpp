// The asset writers write a whole file under a temporary name and then rename it over the real
// one: a second write to the same path must replace the first on every system (the C runtime's
// rename refuses an existing target on Windows).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/gltf_write.h"
#include "assets/ktx2.h"
#include "support/test_support.h"

namespace {

std::string Contents(const std::string &path)
{
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
}

bool WriteKtx2(const std::string &path, uint8_t shade)
{
    const std::vector<uint8_t> rgba(4 * 4 * 4, shade);
    return write_ktx2_rgba_with_generated_mips(path.c_str(), rgba.data(), 4, 4, 0, 0);
}

bool WriteGltf(const std::string &path, uint8_t shade)
{
    // The document's generator names the write, so the two files differ.
    std::string generator = "write " + std::to_string(shade);
    cgltf_data data = {};
    data.asset.version = (char *)"2.0";
    data.asset.generator = generator.data();
    return Kelvo_GltfWriteFile(&data, path.c_str(), 0);
}

TEST(AssetWriters, ASecondWriteReplacesTheFirstWhole)
{
    const struct {
        const char *name;
        bool (*write)(const std::string &path, uint8_t shade);
    } writers[] = {{"model.ktx2", WriteKtx2}, {"model.gltf", WriteGltf}};
    velmora_test::TempDir dir;
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        const std::string path = dir.Join(w.name);
        ASSERT_TRUE(w.write(path, 1));
        const std::string first = Contents(path);
        ASSERT_TRUE(w.write(path, 200));
        const std::string second = Contents(path);
        EXPECT_NE(first, second);
        EXPECT_FALSE(std::filesystem::exists(path + ".part")) << "no temporary file is left";
    }
}

}  // namespace
