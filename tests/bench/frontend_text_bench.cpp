// A text-heavy 640x480 front-end frame at 16 bits (forty lines of text with the gradient table
// kept warm, rebuilt for every glyph, and with a fade running), and blended atlas blits.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_text.h"

namespace {

// A font of size 12 put straight into its slot: every printable character a 7x12 glyph of
// soft edges and solid middle, in real glyph rows.
struct BenchFont {
    std::vector<uint8_t> data;
    BenchFont()
    {
        FrontendFont &font = g_fontSlots[0];
        memset(&font, 0, sizeof font);
        uint8_t coverage[7] = {0, 8 | 0x20, 31 | 0x20, 31 | 0x20, 31 | 0x20, 16 | 0x20, 0};
        std::vector<uint8_t> row(64);
        uint32_t n = FrontImage_EncodeGlyphRow(row.data(), coverage, 7);
        for (int c = 32; c < 127; c++) {
            font.glyphOffset[c] = (uint32_t)data.size();
            font.glyphWidth[c] = 7;
            font.glyphHeight[c] = 12;
            for (int r = 0; r < 12; r++) data.insert(data.end(), row.begin(), row.begin() + n);
        }
        font.glyphHeight[0] = 12;
        font.glyphData = data.data();
        font.size = 12;
        font.spacing = 1;
        font.inUse = 1;
        g_fontBySize[12] = &font;
    }
};

std::vector<uint16_t> &screen()
{
    static std::vector<uint16_t> pixels(640 * 480);
    g_drawSurfacePtr = (uint8_t *)pixels.data();
    g_drawSurfacePitch = 1280;
    g_displayBpp = 16;
    FrontendDisplay_ResetScreenClipRect();
    return pixels;
}

const char *kLine = "The quick brown fox jumps over the lazy dog. 0123456789 ABCDEFGHIJKLM";

void text_frame(benchmark::State &state, int cold, int fade)
{
    static BenchFont font;
    screen();
    FrontendText_ResetGlyphScratch();
    for (auto _ : state) {
        if (fade) FrontendText_ResetGlyphScratchBuffer(10), g_glyphScratchTtl = 5;
        for (int line = 0; line < 40; line++) {
            // Cold: every line in a colour of its own, and a new background each line.
            if (cold) FrontendText_SetGlyphGradientBg((uint32_t)line);
            FrontendText_Draw(12, kLine, 4, line * 12, cold ? 0x7FFFu - (uint32_t)line : 0x7FFFu);
        }
        benchmark::ClobberMemory();
    }
    FrontendText_ResetGlyphScratch();
    state.SetItemsProcessed(state.iterations() * 40 * (int64_t)strlen(kLine));
}

void BM_TextFrameWarmGradient(benchmark::State &state) { text_frame(state, 0, 0); }
void BM_TextFrameColdGradient(benchmark::State &state) { text_frame(state, 1, 0); }
void BM_TextFrameFading(benchmark::State &state) { text_frame(state, 0, 1); }
BENCHMARK(BM_TextFrameWarmGradient);
BENCHMARK(BM_TextFrameColdGradient);
BENCHMARK(BM_TextFrameFading);

// A 128x96 atlas sprite whose rows alternate opaque, blended and skipped runs.
void BM_AtlasBlendedBlit(benchmark::State &state)
{
    static std::vector<uint8_t> rows;
    static std::vector<uint16_t> colours(16);
    if (rows.empty()) {
        for (int i = 0; i < 16; i++) colours[(size_t)i] = (uint16_t)(0x0841 * i + 0x1F);
        for (int r = 0; r < 96; r++) {
            rows.push_back(4);
            rows.push_back(0x20);  // 32 opaque
            for (int i = 0; i < 32; i++) rows.push_back((uint8_t)(i % 16));
            rows.push_back(0x80 | 32);  // 32 blended
            for (int i = 0; i < 32; i++) rows.push_back((uint8_t)(32 + i * 7)), rows.push_back((uint8_t)(i % 16));
            rows.push_back(0xC0 | 32);  // 32 skipped
            rows.push_back(0x80 | 32);
            for (int i = 0; i < 32; i++) rows.push_back((uint8_t)(255 - i)), rows.push_back((uint8_t)(i % 16));
        }
    }
    screen();
    g_pixelFormat555 = 0;
    if (!g_atlasBlendLut) FrontImage_BuildAtlasBlendLut();
    g_atlasSpriteWidth = 128;
    g_atlasSpriteHeight = 96;
    g_atlasSpriteRows = rows.data();
    g_atlasSpriteRowsEnd = rows.data() + rows.size();
    g_atlasColorTable = colours.data();
    g_atlasColorCount = 16;
    for (auto _ : state) {
        for (int i = 0; i < 20; i++) FrontImage_BlitAtlasSprite(i * 24 - 20, (i % 5) * 96);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_AtlasBlendedBlit);

}  // namespace
