/*
 * Generates the demo data in a temporary folder, checks the folder as game data, then walks it
 * once and sends each file by its extension to the matching reader. The helpers above the test
 * read files whole, put names in one case and split list files into words; the lists' entries are
 * then looked up in the same folder. Each branch raises a counter, and the totals are compared
 * after the walk, so a kind of file that was never generated fails the test instead of passing
 * unnoticed. A failed EXPECT lets the walk go on to the next file, while a failed ASSERT ends the
 * whole test.
 */
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/font_atlas.h"
#include "assets/ktx2.h"
#include "assets/sprite_atlas.h"
#include "audio/mxcodec.h"
#include "flight/fe_disk_io.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "gamedata/qor_dat.h"
#include "gamedata/qor_flc.h"
#include "gamedata/qor_font.h"
#include "gamedata/qor_frontend_image.h"
#include "host/runtime/memory.h"
#include "host/setup.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

// A file that can't be opened gives an empty vector, not an error, so callers notice a missing
// file only when the reader or a size check refuses the empty bytes.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string upper(std::string s)
{
    // The parameter is unsigned because toupper is undefined for negative values, which a plain
    // char above 127 may be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)toupper(c); });
    return s;
}

// The dot stays in the result: "a.flc" gives ".FLC", and a name without an extension gives an
// empty string.
std::string upper_extension(const std::filesystem::path &p) { return upper(p.extension().string()); }

// The words of a list's lines after its first, split at blanks; "\\" read as "/".
std::vector<std::vector<std::string>> list_lines(const std::vector<uint8_t> &bytes)
{
    std::vector<std::vector<std::string>> lines;
    std::string text(bytes.begin(), bytes.end()), line;
    // The loop runs one step past the last character, so a final line without a line feed is still
    // finished and kept.
    for (size_t at = 0, first = 1; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\n') {
            line += text[at] == '\\' ? '/' : text[at];
            continue;
        }
        std::vector<std::string> words;
        std::string word;
        // The added blank ends the last word of the line; without it that word would never be
        // pushed.
        for (char c : line + " ")
            if (c == ' ' || c == '\r' || c == '\t') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        // The first line is dropped whatever it holds, and blank lines leave no entry. For example
        // "1\r\nA\\B.BMP b\r\n" gives a single line with the words "A/B.BMP" and "b".
        if (!first && !words.empty()) lines.push_back(words);
        first = 0, line.clear();
    }
    return lines;
}

// The demo data is generated fresh, passes the game-data folder check, and every font, picture,
// animation and model in it decodes with the program's own readers. The generation time goes to
// the test's log.
TEST(DemoData, EveryGeneratedFileReadsBackWithTheProgramsReaders)
{
    velmora_test::TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("demo data generated in %.2f s\n", seconds);
    RecordProperty("demo_data_seconds", std::to_string(seconds));

    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
    char accepted[1024] = "", reason[1024] = "";
    EXPECT_EQ(QorSetup_ValidateGameData(&vfs, dir.path().c_str(), accepted, sizeof accepted, reason, sizeof reason), 1)
        << reason;

    int fonts = 0, pictures = 0, models = 0, sprites = 0, sounds = 0, lists = 0, remastered = 0;
    // Lists may spell a name in another case than the file on disk, which matters on a
    // case-sensitive file system. The path below the folder is tried in capitals first, then as
    // written; the temporary folder's own path keeps its case.
    auto exists = [&](const std::string &relative) {
        return std::filesystem::exists(dir.path() + "/" + upper(relative)) ||
               std::filesystem::exists(dir.path() + "/" + relative);
    };
    char err[256] = "";
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string(), ext = upper_extension(entry.path());
        // '/' apart on every system, as the checks below compare.
        const std::string relative = std::filesystem::relative(entry.path(), dir.path()).generic_string();
        // Puts the file's name on every failure in this round, so the checks below needn't repeat
        // it.
        SCOPED_TRACE(relative);
        const std::vector<uint8_t> bytes = read_file(path);
        // This comes before the extension tests because a ".FNT" here is in another format than
        // the software fonts further down; the continue also keeps these files out of the font
        // count.
        if (relative.rfind("remaster/", 0) == 0) {
            // The remastered assets, read with the remaster's own readers.
            if (ext == ".FNT") {
                KelvoFontAtlas metrics = {};
                KelvoFontGlyph *glyphs = nullptr;
                ASSERT_TRUE(KelvoFontAtlas_ParseMetrics(bytes.data(), bytes.size(), path.c_str(), &metrics, &glyphs));
                int w = 0, h = 0, channels = 0;
                // The page image has the same name with the four characters of ".fnt" replaced. If
                // it is missing, the bytes are empty and the next check fails.
                const std::vector<uint8_t> png = read_file(path.substr(0, path.size() - 4) + ".png");
                ASSERT_EQ(stbi_info_from_memory(png.data(), (int)png.size(), &w, &h, &channels), 1);
                EXPECT_EQ(w, metrics.pageWidth);
                EXPECT_EQ(h, metrics.pageHeight);
                // The glyph table starts at firstCode, not at 0: with a firstCode of 32, 'W' (87)
                // is entry 55.
                EXPECT_GT(glyphs['W' - metrics.firstCode].advance, glyphs['i' - metrics.firstCode].advance);
                free(glyphs);
            } else if (ext == ".YAML") {
                KelvoSpriteAtlas atlas = {};
                ASSERT_TRUE(Kelvo_SpriteAtlasLoad(&atlas, path.c_str()));
                Ktx2Reader *page = ktx2_open((path.substr(0, path.size() - 5) + ".ktx2").c_str());
                ASSERT_NE(page, nullptr);
                EXPECT_EQ((int32_t)ktx2_width(page), atlas.width);
                EXPECT_EQ((int32_t)ktx2_height(page), atlas.height);
                EXPECT_EQ(atlas.classicWidth * 4, atlas.width) << "the backdrop at four times its size";
                ktx2_close(page);
                Kelvo_SpriteAtlasFree(&atlas);
            }
            // Both halves of a pair are counted, including the picture files that have no branch
            // of their own and are read through their partner.
            remastered++;
            continue;
        }
        if (ext == ".ABP") {
            Qor2dFontAtlas atlas = {};
            EXPECT_EQ(Qor2d_DecodeAbpFont(bytes.data(), bytes.size(), &atlas, err, sizeof err), 1) << err;
            // Readable text: every letter sits in a cell of the line's height, and letters differ.
            int same_height = 1;
            // Covers the printable ASCII characters after the space, 33 to 126; one glyph of
            // another height turns the flag to 0 for good.
            for (int c = 33; c < 127; ++c) same_height &= atlas.glyphs[c].height == atlas.glyphs['A'].height;
            EXPECT_TRUE(same_height) << "glyphs of one font stand on one baseline";
            EXPECT_GT(atlas.glyphs['W'].advance, atlas.glyphs['i'].advance);
            Qor2dFontAtlas_Free(&atlas);
            fonts++;
        } else if (ext == ".FLC" || ext == ".CBM" || ext == ".BMP") {
            Qor2dFrameSet set = {};
            const int ok = ext == ".FLC"   ? Qor2d_DecodeFlc(bytes.data(), bytes.size(), &set, err, sizeof err)
                           : ext == ".CBM" ? Qor2d_DecodeCbm(bytes.data(), bytes.size(), &set, err, sizeof err)
                                           : Qor2d_DecodeBmp(bytes.data(), bytes.size(), &set, err, sizeof err);
            EXPECT_EQ(ok, 1) << err;
            EXPECT_GT(set.count, 0);
            Qor2dFrameSet_Free(&set);
            pictures++;
        } else if (ext == ".DAT") {
            // Every sprite of every group decodes: the side bars, buttons, cursor, map icons
            // and HUD pieces.
            int16_t ids[256];
            int count = 0;
            ASSERT_EQ(Qor2d_DatListGroups(bytes.data(), bytes.size(), ids, 256, &count, err, sizeof err), 1) << err;
            for (int g = 0; g < count; ++g) {
                // The reader appends to the set it is given, so each group gets an empty one;
                // otherwise an empty group would hide behind the frames of the group before.
                Qor2dFrameSet set = {};
                EXPECT_EQ(Qor2d_DatAppendGroup(bytes.data(), bytes.size(), ids[g], &set, err, sizeof err), 1)
                    << ids[g] << ": " << err;
                EXPECT_GT(set.count, 0) << ids[g];
                sprites += set.count;
                Qor2dFrameSet_Free(&set);
            }
        } else if (ext == ".WAV") {
            int32_t kind = 0, rate = 0, bits = 0, channels = 0, data = 0;
            EXPECT_NE(MxParseSoundHeader(bytes.data(), bytes.size(), &kind, &rate, &bits, &channels, nullptr, &data,
                                         nullptr, nullptr),
                      nullptr);
            EXPECT_EQ(kind, MX_SOUND_RIFF);
            EXPECT_EQ(bits, 16);
            EXPECT_TRUE(rate == 11025 || rate == 22050) << rate;
            EXPECT_GT(data, 0);
            sounds++;
        } else if (ext == ".FNT") {
            // The software fonts: a record for each character from the space on, its width first.
            const size_t stride = relative.find("48") != std::string::npos ? 66 : 82;
            // 224 records cover the codes 32 to 255, so the file is 14784 bytes at a stride of 66
            // and 18368 at 82. 'W' is record 55, its width at byte 3630 for the smaller stride.
            ASSERT_EQ(bytes.size(), stride * 224);
            EXPECT_GT(bytes[(size_t)('W' - 32) * stride], bytes[(size_t)('i' - 32) * stride]);
            fonts++;
        } else if (ext == ".ICO") {
            std::vector<uint8_t> buffer(FEDISKIO_ICON_BUFFER_BYTES);
            EXPECT_EQ(FeDiskIo_ParseIconFile(bytes.data(), bytes.size(), buffer.data()), 7) << "one icon a craft";
        } else if (ext == ".LST" && (relative.rfind("FRONTRES", 0) == 0 || relative.rfind("SFX", 0) == 0)) {
            // Every picture or sound a front-end list names is in the folder, a picture also as
            // its ready image cache.
            for (const std::vector<std::string> &line : list_lines(bytes)) {
                // The checks below use the first two words, so a shorter line must stop the test
                // here.
                ASSERT_GE(line.size(), 2u);
                // Only the extension is swapped: "A/B.BMP" looks for "A/B.cbm", and exists() also
                // tries it in capitals.
                const std::string cache = line[0].substr(0, line[0].rfind('.')) + ".cbm";
                EXPECT_TRUE(exists(line[0]) || exists(cache)) << line[0] << " named " << line[1];
            }
            lists++;
        } else if (relative.rfind("WAVE", 0) == 0 && ext == ".LST" && relative.find("BLAST") != std::string::npos) {
            // The flight's list names a sound in both quality folders on every line.
            std::string text(bytes.begin(), bytes.end());
            for (size_t at = 0, end; at < text.size(); at = end + 1) {
                end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                // The name ends at the first blank, but only if that blank lies on this line; a
                // blank found on a later line, or none at all, makes the whole line the name.
                const std::string name = text.substr(at, text.find(' ', at) < end ? text.find(' ', at) - at : end - at);
                if (name.empty()) continue;
                for (const char *folder : {"WAVE/FE_HIGH_RES/", "WAVE/FE_LOW_RES/"})
                    EXPECT_TRUE(exists(folder + name + ".wav")) << folder << name;
            }
            lists++;
        } else if (ext == ".OPT") {
            int32_t version = 0;
            // The model loader takes the path relative to the game-data folder, unlike the readers
            // above, which get the file's bytes.
            const int32_t handle = OptModel_LoadFileToHandle(relative.c_str(), &version);
            ASSERT_NE(handle, 0);
            // Every craft is a textured model of several meshes, each with two levels of detail.
            OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)handle);
            ASSERT_NE(m, nullptr);
            if (relative.find("DEMOPROP") == std::string::npos) {
                EXPECT_GE(m->root_count, 2);
                // The count is tested again because the EXPECT before it doesn't stop the test,
                // and roots[0] may only be read when there is a root.
                EXPECT_TRUE(m->root_count > 0 && ModelMesh_RootIsTexture(m->roots[0])) << "the texture root";
                // Starts at 1 because root 0 holds the textures. In each further root the first
                // face-grouping child is taken as the list of detail levels, passing over null
                // children.
                for (int32_t r = 1; r < m->root_count; ++r) {
                    const OptNode *lods = nullptr;
                    for (int32_t c = 0; m->roots[r] && c < m->roots[r]->child_count && !lods; ++c)
                        if (m->roots[r]->children[c] && m->roots[r]->children[c]->type == OPT_NODE_FACE_GROUPING)
                            lods = m->roots[r]->children[c];
                    ASSERT_NE(lods, nullptr) << "mesh " << r;
                    EXPECT_EQ(lods->child_count, 2) << "mesh " << r;
                }
            }
            // The lock is given back before the handle is freed, and m must not be used after
            // this.
            Memory_UnlockHandle((MemHandle)handle);
            OptModel_FreeHandle(handle);
            models++;
        }
    }
    // The ".ABP" fonts and the software ".FNT" fonts share one counter, so only their sum of 7 is
    // checked.
    EXPECT_EQ(fonts, 5 + 2);
    EXPECT_GT(pictures, 40);
    EXPECT_GE(models, 6);
    EXPECT_GE(sprites, 200) << "the side bars' frames among them";
    EXPECT_GE(sounds, 40);
    EXPECT_GE(lists, 10);
    EXPECT_EQ(remastered, 6) << "font 12, the concourse backdrop and the flight's planet, each a pair";
    KelvoVfs_DeinitInternal(&vfs);
}

}  // namespace
