// DAT sprite containers: numbered groups of numbered paletted images. The record layouts are
// shared by the game-side group loader and the texture converter; the memory decoder turns
// one group of a DAT file held in memory into RGBA8 frames.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/qor_2d.h"

#define QOR_DAT_HEADER_SIZE 10
#define QOR_DAT_MAX_GROUPS 512
// The widest image the memory decoder takes: the game's pictures fit its 640-pixel screens.
#define QOR_DAT_MAX_WIDTH 2048

#pragma pack(push, 1)
// The 18-byte header of every image, also the header of a loaded sprite record.
struct QorDatImageHeader {
    uint16_t kind;
    uint16_t width;
    uint16_t height;
    uint16_t color_key;
    uint16_t field8;
    int16_t group_id;
    uint16_t image_id;
    uint32_t payload_size;  // not counting this header
};
// The 44 bytes at the start of the payload of the kinds that have one.
struct QorDatPayloadHeader {
    uint32_t total_size;
    uint32_t palette_offset;  // from the payload start; 3 bytes (R, G, B) per colour
    uint32_t row_data_offset;
    uint32_t palette16_offset;
    uint8_t unused16[8];
    int32_t anchor_x;
    int32_t anchor_y;
    uint8_t unused32[8];
    uint32_t color_count;  // 1 to 256
};
#pragma pack(pop)
static_assert(sizeof(QorDatImageHeader) == 18, "image header is 18 bytes");
static_assert(sizeof(QorDatPayloadHeader) == 44, "payload header is 44 bytes");

// One group record of a directory, in either layout.
struct QorDatGroupRecord {
    int16_t group_id;
    uint16_t image_count;
    uint32_t length;
    uint32_t color_count;  // 24-byte layout only; 0 otherwise
    uint32_t data_offset;  // from the end of the directory
};

// Kinds whose payload starts with a payload header: 7, 9, ..., 23 (odd), 24 and 25.
int QorDat_KindHasPayloadHeader(uint16_t kind);
// Kinds whose palette the game-side loader appends as 16-bit colours: 7, 9, ..., 23 (odd).
int QorDat_KindHasPalette16(uint16_t kind);
// The directory record size chosen by the file header's layout field: 12 or 24.
int QorDat_RecordSize(const uint8_t *file_header);
void QorDat_ReadGroupRecord(const uint8_t *record, int record_size, QorDatGroupRecord *out);

int dat_directory(const uint8_t *data, size_t size, int *out_record_size, int *out_group_count,
                  const uint8_t **out_first_record, char *err, size_t errsize);
int Qor2d_DatListGroups(const uint8_t *data, size_t size, int16_t *ids, int capacity, int *count, char *err,
                        size_t errsize);
int Qor2d_DecodeDatSprite(const uint8_t *record, size_t size, Qor2dFrame *out_frame, char *err, size_t errsize);
int Qor2d_DatAppendGroup(const uint8_t *data, size_t size, int16_t group_id, Qor2dFrameSet *set, char *err,
                         size_t errsize);
