/*
 * Serialises the metrics word by word, low byte first, so the result depends on neither the host's
 * byte order nor struct padding.
 */
#include "formats/fnt_writer.h"

namespace formats {

namespace {

void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)(v >> 8));
}

}  // namespace

std::vector<uint8_t> FntFile(const FntHeader &header, const std::vector<FntGlyph> &glyphs)
{
    std::vector<uint8_t> out = {'T', 'F', 'N', 'T'};
    Put16(out, header.version);
    Put16(out, header.firstCode);
    Put16(out, (uint16_t)glyphs.size());
    Put16(out, header.pageWidth);
    Put16(out, header.pageHeight);
    Put16(out, header.cellWidth);
    Put16(out, header.emSize);
    Put16(out, header.baseline);
    // Four zero bytes complete the header: 4 for the tag, 8 words of 2 bytes, and these make 24.
    out.insert(out.end(), 4, 0);
    for (const FntGlyph &g : glyphs) {
        Put16(out, g.x);
        Put16(out, g.y);
        Put16(out, g.width);
        Put16(out, g.height);
        Put16(out, g.advance);
    }
    return out;
}

}  // namespace formats
