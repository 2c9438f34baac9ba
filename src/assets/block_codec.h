// Block compression of CPU images into 4x4 blocks of 16 bytes: BC7 (colour), BC5 (two-channel
// normals, from red and green) and unsigned-float BC6H (HDR cube maps). The encoders are the
// program's own, each writing one standard block mode; the decoders read back what they write
// and serve tests and checks. Blocks are stored row by row; edge blocks repeat edge texels.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Must have run before BC7 encoding; once per process, thread-safe. Returns 0.
int bc7_codec_init(void);
size_t bc7_codec_image_size(int32_t width, int32_t height);
// quality 0 fast, 1 better, 2 best; any other value encodes as 1.
void bc7_codec_encode_block(uint8_t out[16], const uint8_t rgba[64], int quality);
// Bytes written, 0 on bad arguments or a capacity below the size.
size_t bc7_codec_encode_image(uint8_t *out, size_t capacity, const uint8_t *rgba, int32_t width, int32_t height,
                              int quality);
// 1 with the block's 16 texels as RGBA8; 0 for a mode this program does not write.
int bc7_codec_decode_block(const uint8_t block[16], uint8_t rgba[64]);

// 0 when either side is below 1.
size_t bc5_codec_image_size(int32_t width, int32_t height);
void bc5_codec_encode_block_from_rgba(uint8_t out[16], const uint8_t rgba[64]);
size_t bc5_codec_encode_image_from_rgba(uint8_t *out, size_t capacity, const uint8_t *rgba, int32_t width,
                                        int32_t height);
// The two channels of one block: red then green per texel (32 bytes).
void bc5_codec_decode_block(const uint8_t block[16], uint8_t rg[32]);

int bc6h_codec_init(void);
size_t bc6h_codec_image_size(int32_t width, int32_t height);
// 16 texels of three floats (R, G, B); negative and non-finite values encode as 0.
void bc6h_codec_encode_block(uint8_t out[16], const float rgb[48]);
// Images of 256 blocks or more are split over the reported hardware threads, one chunk each.
size_t bc6h_codec_encode_image(uint8_t *out, size_t capacity, const float *rgb, int32_t width, int32_t height);
// 1 with 16 texels of three floats; 0 for a mode this program does not write.
int bc6h_codec_decode_block(const uint8_t block[16], float rgb[48]);

// The hardware thread count the BC6H image encoder splits by; null restores the platform's.
typedef int (*Bc6hThreadCountFn)(void);
void bc6h_codec_set_thread_count_fn(Bc6hThreadCountFn fn);

// How the last BC6H image was split: workers 0 when it ran on the calling thread.
struct Bc6hSplit {
    int32_t workers;
    int32_t chunk_blocks;
    int32_t blocks;
};
Bc6hSplit bc6h_codec_last_split(void);

// Gathers block (bx, by) of an image, clamping coordinates past the edge; row j first.
void block_codec_gather_rgba8(const uint8_t *rgba, int32_t width, int32_t height, int32_t bx, int32_t by,
                              uint8_t out[64]);
void block_codec_gather_rgb32f(const float *rgb, int32_t width, int32_t height, int32_t bx, int32_t by, float out[48]);
