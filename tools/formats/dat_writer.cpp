/*
 * Packs groups of images into one container: a directory, then the image records group after
 * group. DatFile builds each record through DatImageRecord, which encodes the pixels with
 * DatEncodeRows unless the image brings finished rows. The records are built before the directory,
 * which needs their sizes to work out each group's offset. Numbers are stored low byte first.
 */
#include "formats/dat_writer.h"

namespace formats {

static void put16(std::vector<uint8_t> *out, uint32_t v)
{
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

static void put32(std::vector<uint8_t> *out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

static void set32(std::vector<uint8_t> *out, size_t at, uint32_t v)
{
    // Overwrites four bytes that must already exist; it does not grow the vector.
    for (int i = 0; i < 4; ++i) (*out)[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

// Appends runs of pixels of one class (0 transparent, 1 opaque, 2 partly transparent) and
// returns how many runs were written.
static int encode_row(const DatPixel *row, int width, int one_bit, std::vector<uint8_t> *out)
{
    int runs = 0;
    auto cls = [&](const DatPixel &p) { return p.alpha == 0 ? 0 : (one_bit || p.alpha == 255) ? 1 : 2; };
    for (int x = 0; x < width;) {
        int c = cls(row[x]);
        // The run length shares its byte with the class, which leaves seven bits for it in the
        // one-bit form and six in the other. A longer stretch is split into several runs of the
        // same class.
        int limit = one_bit ? 127 : 63;
        int n = 1;
        while (x + n < width && n < limit && cls(row[x + n]) == c) ++n;
        if (one_bit) {
            // Five transparent pixels become the single byte 0x85; five opaque ones become 0x05
            // and their five indices.
            out->push_back((uint8_t)(c == 0 ? 0x80 | n : n));
            if (c != 0)
                for (int i = 0; i < n; ++i) out->push_back(row[x + i].index);
        } else if (c == 0) {
            out->push_back((uint8_t)(0xC0 | n));
        } else if (c == 1) {
            out->push_back((uint8_t)n);
            for (int i = 0; i < n; ++i) out->push_back(row[x + i].index);
        } else {
            // Three partly transparent pixels give 0x43 and six bytes. Alpha comes before the
            // index here, the reverse of the plain pairs in DatEncodeRows.
            out->push_back((uint8_t)(0x40 | n));
            for (int i = 0; i < n; ++i) {
                out->push_back(row[x + i].alpha);
                out->push_back(row[x + i].index);
            }
        }
        ++runs;
        x += n;
    }
    return runs;
}

std::vector<uint8_t> DatEncodeRows(const DatImage &image)
{
    std::vector<uint8_t> out;
    // Too few pixels for the stated size give empty row data instead of a read past the end.
    if (image.pixels.size() < (size_t)image.width * image.height) return out;
    if (image.kind == 24 || image.kind == 25) {
        for (const DatPixel &p : image.pixels) {
            out.push_back(p.index);
            out.push_back(p.alpha);
        }
        return out;
    }
    for (int y = 0; y < image.height; ++y) {
        // The run count stands before its runs but is known only after them, so a byte is reserved
        // and filled in later.
        size_t count_at = out.size();
        out.push_back(0);
        out[count_at] =
            (uint8_t)encode_row(image.pixels.data() + (size_t)y * image.width, image.width, image.kind == 7, &out);
    }
    return out;
}

std::vector<uint8_t> DatImageRecord(const DatImage &image)
{
    std::vector<uint8_t> rows = image.raw_rows.empty() ? DatEncodeRows(image) : image.raw_rows;
    uint32_t colors = image.color_count ? image.color_count : (uint32_t)(image.palette.size() / 3);
    // The payload begins with eleven 32-bit fields, 44 bytes. With a 768-byte palette and 100
    // bytes of rows, the rows start at 812 and the payload size is 912.
    uint32_t payload_size = (uint32_t)(44 + image.palette.size() + rows.size());

    std::vector<uint8_t> out;
    put16(&out, image.kind);
    put16(&out, image.width);
    put16(&out, image.height);
    put16(&out, image.color_key);
    put16(&out, 0);
    put16(&out, (uint16_t)image.group_id);
    put16(&out, image.image_id);
    put32(&out, payload_size);

    put32(&out, payload_size);
    put32(&out, 44);                                     // palette
    put32(&out, (uint32_t)(44 + image.palette.size()));  // rows
    put32(&out, payload_size);                           // 16-bit palette, appended by the loader
    put32(&out, 0);
    put32(&out, 0);
    put32(&out, (uint32_t)image.anchor_x);
    put32(&out, (uint32_t)image.anchor_y);
    put32(&out, 0);
    put32(&out, 0);
    put32(&out, colors);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<uint8_t> DatFile(const std::vector<DatGroup> &groups, int wide_records)
{
    const size_t record_size = wide_records ? 24 : 12;
    std::vector<std::vector<uint8_t>> data(groups.size());
    std::vector<uint32_t> colors(groups.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const DatImage &image : groups[g].images) {
            std::vector<uint8_t> record = DatImageRecord(image);
            data[g].insert(data[g].end(), record.begin(), record.end());
            colors[g] += image.color_count ? image.color_count : (uint32_t)(image.palette.size() / 3);
        }
    }

    std::vector<uint8_t> out(8, 0);
    put16(&out, wide_records ? 1 : 0);
    // The group count sits in a record as long as the group records, so the directory is
    // groups.size() + 1 equal steps.
    std::vector<uint8_t> summary(record_size, 0);
    summary[0] = (uint8_t)groups.size();
    summary[1] = (uint8_t)(groups.size() >> 8);
    out.insert(out.end(), summary.begin(), summary.end());
    uint32_t offset = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        size_t at = out.size();
        out.resize(at + record_size, 0);
        out[at] = (uint8_t)groups[g].group_id;
        out[at + 1] = (uint8_t)((uint16_t)groups[g].group_id >> 8);
        out[at + 2] = (uint8_t)groups[g].images.size();
        out[at + 3] = (uint8_t)(groups[g].images.size() >> 8);
        set32(&out, at + 4, (uint32_t)data[g].size());
        if (wide_records) set32(&out, at + 8, colors[g]);
        // The offset fills the last four bytes of either layout: byte 8 of a short record, byte 20
        // of a wide one. It counts from the end of the directory, so the first group has 0.
        set32(&out, at + record_size - 4, offset);
        offset += (uint32_t)data[g].size();
    }
    for (const std::vector<uint8_t> &d : data) out.insert(out.end(), d.begin(), d.end());
    return out;
}

}  // namespace formats
