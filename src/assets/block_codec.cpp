/*
 * Packs 4x4 texel blocks of an image into 16-byte blocks of three formats and unpacks what it
 * packed. An image encoder walks the blocks row by row, gathers each one's texels with edge
 * clamping, fits two endpoints to them, picks an index per texel against the palette a decoder
 * would build, and writes the fields bit by bit. Decoders read the fields back in the same order,
 * so a layout change has to be made on both sides. The BC6H image encoder can spread its blocks
 * over threads, and keeps its thread-count function and last split in file statics.
 */
#include "assets/block_codec.h"

#include <SDL3/SDL_cpuinfo.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/sync.h"

// ---- Shared ---------------------------------------------------------------------------------

static size_t block_bytes(int32_t width, int32_t height)
{
    // Sides round up to whole blocks: 5x4 texels make 2x1 blocks and 32 bytes.
    if (width < 1 || height < 1) return 0;
    return (size_t)((width + 3) / 4) * (size_t)((height + 3) / 4) * 16u;
}

// One block of texels of any size, coordinates past the edge clamped to the last row or column.
static void gather_block(const uint8_t *pixels, size_t texel_bytes, int32_t width, int32_t height, int32_t bx,
                         int32_t by, uint8_t *out)
{
    for (int j = 0; j < 4; ++j) {
        int32_t y = by * 4 + j;
        // A 5-texel row asks its second block for columns 4 to 7 and gets column 4 each time, so
        // partial blocks add no colours of their own and never read past the image.
        if (y > height - 1) y = height - 1;
        for (int i = 0; i < 4; ++i) {
            int32_t x = bx * 4 + i;
            if (x > width - 1) x = width - 1;
            memcpy(out + (size_t)(j * 4 + i) * texel_bytes,
                   pixels + ((size_t)y * (size_t)width + (size_t)x) * texel_bytes, texel_bytes);
        }
    }
}

void block_codec_gather_rgba8(const uint8_t *rgba, int32_t width, int32_t height, int32_t bx, int32_t by,
                              uint8_t out[64])
{
    gather_block(rgba, 4, width, height, bx, by, out);
}

void block_codec_gather_rgb32f(const float *rgb, int32_t width, int32_t height, int32_t bx, int32_t by, float out[48])
{
    // Twelve bytes are one texel of three floats, copied as raw bytes, so no value changes on the
    // way.
    gather_block((const uint8_t *)rgb, 12, width, height, bx, by, (uint8_t *)out);
}

// Bits are packed from the lowest bit of byte 0 upward.
struct BitWriter {
    uint8_t *bytes;
    int pos;
};

// Only sets bits and never clears them, so the target bytes must be zero before the first call.
// The position moves on with each call, which makes the order of the calls the block's layout.
// Bits of `value` above `count` are dropped.
static void put_bits(BitWriter *w, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i, ++w->pos)
        if ((value >> i) & 1u) w->bytes[w->pos >> 3] |= (uint8_t)(1u << (w->pos & 7));
}

// The mirror of put_bits: the first bit read becomes the lowest bit of the result, and `pos` is
// left at the next field.
static uint32_t get_bits(const uint8_t *bytes, int *pos, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++*pos) value |= (uint32_t)((bytes[*pos >> 3] >> (*pos & 7)) & 1u) << i;
    return value;
}

// The interpolation weights of 4-bit indices (BC7 and BC6H).
static const int32_t k_weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// ---- BC7: mode 6 (one subset, 7-bit RGBA endpoints with a p-bit each, 4-bit indices) ---------

// The encoder keeps no tables, so there is nothing to set up; callers still call it first.
int bc7_codec_init(void) { return 0; }

size_t bc7_codec_image_size(int32_t width, int32_t height)
{
    // Computed from the formula even for an empty side, as callers size buffers with it.
    return (size_t)(((int64_t)width + 3) / 4) * (size_t)(((int64_t)height + 3) / 4) * 16u;
}

// The 32 rounds to nearest before the division by 64. Weights 0 and 64 return `a` and `b` exactly;
// 0 and 255 at weight 4 give 1052 >> 6 = 16.
static inline int32_t bc7_interp(int32_t a, int32_t b, int32_t w) { return ((64 - w) * a + w * b + 32) >> 6; }

// The 8-bit endpoint nearest to `value` (4 channels) with one shared p-bit.
static void bc7_quantize_endpoint(const float value[4], uint8_t out7[4], uint8_t *out_p)
{
    float best = 1e30f;
    // An endpoint channel is q * 2 + p, so the p-bit fixes whether all four channels are even or
    // odd. Both are tried: for four channels of 255, p = 0 reaches only 254, while p = 1 gives q =
    // 127 and an exact 255.
    for (int p = 0; p < 2; ++p) {
        uint8_t c[4];
        float err = 0;
        for (int ch = 0; ch < 4; ++ch) {
            float v = value[ch];
            int q = (int)floorf((v - (float)p) / 2.0f + 0.5f);
            if (q < 0) q = 0;
            if (q > 127) q = 127;
            c[ch] = (uint8_t)q;
            float d = (float)(q * 2 + p) - v;
            err += d * d;
        }
        if (err < best) {
            best = err;
            memcpy(out7, c, 4);
            *out_p = (uint8_t)p;
        }
    }
}

// Picks each texel's nearest palette entry; returns the total squared error.
static float bc7_pick_indices(const uint8_t rgba[64], const uint8_t e7[2][4], const uint8_t p[2], uint8_t idx[16])
{
    // The palette goes through the same expansion and interpolation as the decoder, so the error
    // measured here is the error of the decoded block.
    int32_t pal[16][4];
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 4; ++ch)
            pal[k][ch] = bc7_interp(e7[0][ch] * 2 + p[0], e7[1][ch] * 2 + p[1], k_weights4[k]);
    // The sum stays exact in a float: at most 16 * 4 * 255 * 255 = 4161600, below 2^24. Totals of
    // two attempts can therefore be compared directly.
    float total = 0;
    for (int t = 0; t < 16; ++t) {
        int32_t best = 0x7fffffff, best_k = 0;
        for (int k = 0; k < 16; ++k) {
            int32_t err = 0;
            for (int ch = 0; ch < 4; ++ch) {
                int32_t d = pal[k][ch] - rgba[t * 4 + ch];
                err += d * d;
            }
            // The strict comparison keeps the lowest index among equal entries, as when both
            // endpoints are the same.
            if (err < best) {
                best = err;
                best_k = k;
            }
        }
        idx[t] = (uint8_t)best_k;
        total += (float)best;
    }
    return total;
}

// Endpoints at the ends of the texels' spread along their principal axis.
static void bc7_initial_endpoints(const uint8_t rgba[64], float lo[4], float hi[4])
{
    float mean[4] = {0, 0, 0, 0};
    for (int t = 0; t < 16; ++t)
        for (int ch = 0; ch < 4; ++ch) mean[ch] += rgba[t * 4 + ch] / 16.0f;
    // The covariance of the channels is left unscaled, since only the direction of its main axis
    // is used.
    float cov[4][4] = {};
    for (int t = 0; t < 16; ++t)
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) cov[a][b] += (rgba[t * 4 + a] - mean[a]) * (rgba[t * 4 + b] - mean[b]);
    float axis[4] = {1, 1, 1, 1};
    // Power iteration: multiplying by the covariance again and again turns the vector towards the
    // axis of greatest spread.
    for (int it = 0; it < 8; ++it) {
        float next[4] = {0, 0, 0, 0};
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) next[a] += cov[a][b] * axis[b];
        float len = sqrtf(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] + next[3] * next[3]);
        // A block of one colour has zero covariance. The axis then keeps its start value, every
        // projection below is 0 and both endpoints land on the mean. Written as a negated test, it
        // also stops on NaN.
        if (!(len > 1e-6f)) break;
        for (int a = 0; a < 4; ++a) axis[a] = next[a] / len;
    }
    float tmin = 1e30f, tmax = -1e30f;
    for (int t = 0; t < 16; ++t) {
        float d = 0;
        for (int ch = 0; ch < 4; ++ch) d += (rgba[t * 4 + ch] - mean[ch]) * axis[ch];
        if (d < tmin) tmin = d;
        if (d > tmax) tmax = d;
    }
    for (int ch = 0; ch < 4; ++ch) {
        // The line through the mean can leave the 0 to 255 range in some channel before it reaches
        // the outermost texel, hence the clamp.
        lo[ch] = fminf(255.0f, fmaxf(0.0f, mean[ch] + axis[ch] * tmin));
        hi[ch] = fminf(255.0f, fmaxf(0.0f, mean[ch] + axis[ch] * tmax));
    }
}

// Least-squares endpoints for fixed indices; 0 when the system is singular.
static int bc7_refine(const uint8_t rgba[64], const uint8_t idx[16], float lo[4], float hi[4])
{
    // Each texel is modelled as v * lo + w * hi with v + w = 1. The sums form the 2x2 normal
    // equations, whose matrix is shared by all channels; only the right-hand sides `ra` and `rb`
    // differ.
    float aa = 0, ab = 0, bb = 0, ra[4] = {0, 0, 0, 0}, rb[4] = {0, 0, 0, 0};
    for (int t = 0; t < 16; ++t) {
        float w = k_weights4[idx[t]] / 64.0f, v = 1.0f - w;
        aa += v * v;
        ab += v * w;
        bb += w * w;
        for (int ch = 0; ch < 4; ++ch) {
            ra[ch] += v * rgba[t * 4 + ch];
            rb[ch] += w * rgba[t * 4 + ch];
        }
    }
    // The determinant is 0 when all texels use one weight: sixteen indices of 0 give aa = 16 and
    // ab = bb = 0. It returns before touching `lo` and `hi`. Otherwise Cramer's rule solves each
    // channel.
    float det = aa * bb - ab * ab;
    if (fabsf(det) < 1e-6f) return 0;
    for (int ch = 0; ch < 4; ++ch) {
        lo[ch] = fminf(255.0f, fmaxf(0.0f, (ra[ch] * bb - rb[ch] * ab) / det));
        hi[ch] = fminf(255.0f, fmaxf(0.0f, (rb[ch] * aa - ra[ch] * ab) / det));
    }
    return 1;
}

void bc7_codec_encode_block(uint8_t out[16], const uint8_t rgba[64], int quality)
{
    if (quality < 0 || quality > 2) quality = 1;
    float lo[4], hi[4];
    bc7_initial_endpoints(rgba, lo, hi);
    uint8_t e7[2][4], p[2], idx[16];
    bc7_quantize_endpoint(lo, e7[0], &p[0]);
    bc7_quantize_endpoint(hi, e7[1], &p[1]);
    float err = bc7_pick_indices(rgba, e7, p, idx);
    // Upper limits only: the loop ends sooner at zero error, on a singular system or when a round
    // brings no gain.
    const int rounds = quality == 0 ? 0 : (quality == 1 ? 1 : 4);
    for (int r = 0; r < rounds && err > 0; ++r) {
        if (!bc7_refine(rgba, idx, lo, hi)) break;
        // Each round works in arrays of its own, so one that turns out no better leaves the best
        // block so far intact. New endpoints can change the nearest indices, and new indices the
        // best endpoints, which is why repeating can help.
        uint8_t t7[2][4], tp[2], tidx[16];
        bc7_quantize_endpoint(lo, t7[0], &tp[0]);
        bc7_quantize_endpoint(hi, t7[1], &tp[1]);
        float terr = bc7_pick_indices(rgba, t7, tp, tidx);
        if (terr >= err) break;
        err = terr;
        memcpy(e7, t7, sizeof e7);
        memcpy(p, tp, sizeof p);
        memcpy(idx, tidx, sizeof idx);
    }
    // Swapping the endpoints and mirroring the indices leaves the colours as they were, because
    // the weights of k and 15 - k add up to 64. Index 12 (weight 51) becomes 3 (weight 13),
    // counted from the other end. The p-bits have to move with their endpoints.
    if (idx[0] & 8) {  // the first index is stored without its top bit
        uint8_t t[4];
        memcpy(t, e7[0], 4);
        memcpy(e7[0], e7[1], 4);
        memcpy(e7[1], t, 4);
        uint8_t tp = p[0];
        p[0] = p[1];
        p[1] = tp;
        // All sixteen are mirrored, not just the first, as the swapped endpoints serve the whole
        // block. A first index of 8 or more ends up at 7 or less and fits three bits.
        for (int t2 = 0; t2 < 16; ++t2) idx[t2] = (uint8_t)(15 - idx[t2]);
    }
    memset(out, 0, 16);
    BitWriter w = {out, 0};
    // Six zero bits and a one mark the mode. The fields fill the block exactly: 7 + 8 * 7 + 2 + 3
    // + 15 * 4 = 128 bits.
    put_bits(&w, 1u << 6, 7);
    for (int ch = 0; ch < 4; ++ch) {
        put_bits(&w, e7[0][ch], 7);
        put_bits(&w, e7[1][ch], 7);
    }
    put_bits(&w, p[0], 1);
    put_bits(&w, p[1], 1);
    put_bits(&w, idx[0], 3);
    for (int t = 1; t < 16; ++t) put_bits(&w, idx[t], 4);
}

int bc7_codec_decode_block(const uint8_t block[16], uint8_t rgba[64])
{
    // Only the low seven bits are the mode; bit 7 already belongs to the first red endpoint. On a
    // refusal `rgba` is left unwritten.
    if (block[0] != 0x40 && (block[0] & 0x7f) != 0x40) return 0;
    int pos = 7;
    uint32_t e[2][4];
    for (int ch = 0; ch < 4; ++ch) {
        e[0][ch] = get_bits(block, &pos, 7);
        e[1][ch] = get_bits(block, &pos, 7);
    }
    uint32_t p0 = get_bits(block, &pos, 1), p1 = get_bits(block, &pos, 1);
    for (int ch = 0; ch < 4; ++ch) {
        e[0][ch] = e[0][ch] * 2 + p0;
        e[1][ch] = e[1][ch] * 2 + p1;
    }
    for (int t = 0; t < 16; ++t) {
        // The first index comes as three bits with its top bit taken as 0, which the encoder's
        // swap guarantees.
        uint32_t i = get_bits(block, &pos, t == 0 ? 3 : 4);
        for (int ch = 0; ch < 4; ++ch)
            rgba[t * 4 + ch] = (uint8_t)bc7_interp((int32_t)e[0][ch], (int32_t)e[1][ch], k_weights4[i]);
    }
    return 1;
}

size_t bc7_codec_encode_image(uint8_t *out, size_t capacity, const uint8_t *rgba, int32_t width, int32_t height,
                              int quality)
{
    if (!out || !rgba || width < 1 || height < 1) return 0;
    size_t size = block_bytes(width, height);
    // Checked before the first block, so a call that fails writes nothing.
    if (capacity < size) return 0;
    bc7_codec_init();
    int32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    uint8_t texels[64];
    for (int32_t by = 0; by < bh; ++by)
        for (int32_t bx = 0; bx < bw; ++bx) {
            block_codec_gather_rgba8(rgba, width, height, bx, by, texels);
            bc7_codec_encode_block(out + ((size_t)by * (size_t)bw + (size_t)bx) * 16, texels, quality);
        }
    return size;
}

// ---- BC5: two BC4 blocks, red then green ------------------------------------------------------

static void bc4_palette(uint8_t e0, uint8_t e1, int32_t pal[8])
{
    pal[0] = e0;
    pal[1] = e1;
    // The order of the endpoints selects the palette, with no flag stored. With e0 = 255 and e1 =
    // 0 there are six steps between them, from (6 * 255 + 3) / 7 = 219 down to 36.
    if (e0 > e1) {
        for (int k = 2; k < 8; ++k) pal[k] = ((8 - k) * e0 + (k - 1) * e1 + 3) / 7;
    } else {
        // Equal endpoints come here too. Four steps lie between the endpoints, and the last two
        // entries are fixed at 0 and 255.
        for (int k = 2; k < 6; ++k) pal[k] = ((6 - k) * e0 + (k - 1) * e1 + 2) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
}

// Encodes one channel, taking every `stride`-th byte. The larger value goes first, which selects
// the palette with six steps in between; a flat channel has equal ends and takes the other one,
// where index 0 is already exact.
static void bc4_encode(uint8_t out[8], const uint8_t *values, int stride)
{
    uint8_t lo = 255, hi = 0;
    for (int t = 0; t < 16; ++t) {
        uint8_t v = values[t * stride];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    int32_t pal[8];
    bc4_palette(hi, lo, pal);
    uint64_t bits = 0;
    for (int t = 0; t < 16; ++t) {
        int32_t best = 1 << 30, best_k = 0;
        for (int k = 0; k < 8; ++k) {
            int32_t d = abs(pal[k] - values[t * stride]);
            if (d < best) {
                best = d;
                best_k = k;
            }
        }
        // Three bits per texel, texel 0 lowest, make 48 bits. The cast comes before the shift
        // because the shift reaches 45.
        bits |= (uint64_t)best_k << (3 * t);
    }
    out[0] = hi;
    out[1] = lo;
    for (int b = 0; b < 6; ++b) out[2 + b] = (uint8_t)(bits >> (8 * b));
}

static void bc4_decode(const uint8_t in[8], uint8_t *values, int stride)
{
    int32_t pal[8];
    bc4_palette(in[0], in[1], pal);
    uint64_t bits = 0;
    for (int b = 0; b < 6; ++b) bits |= (uint64_t)in[2 + b] << (8 * b);
    for (int t = 0; t < 16; ++t) values[t * stride] = (uint8_t)pal[(bits >> (3 * t)) & 7];
}

size_t bc5_codec_image_size(int32_t width, int32_t height) { return block_bytes(width, height); }

void bc5_codec_encode_block_from_rgba(uint8_t out[16], const uint8_t rgba[64])
{
    // Red and green are picked out by the start offset and a stride of 4; blue and alpha are not
    // stored.
    bc4_encode(out, rgba + 0, 4);
    bc4_encode(out + 8, rgba + 1, 4);
}

void bc5_codec_decode_block(const uint8_t block[16], uint8_t rg[32])
{
    // A stride of 2 interleaves the channels, so texel t has red at 2t and green at 2t + 1.
    bc4_decode(block, rg + 0, 2);
    bc4_decode(block + 8, rg + 1, 2);
}

size_t bc5_codec_encode_image_from_rgba(uint8_t *out, size_t capacity, const uint8_t *rgba, int32_t width,
                                        int32_t height)
{
    if (!out || !rgba || width < 1 || height < 1) return 0;
    size_t size = block_bytes(width, height);
    if (capacity < size) return 0;
    int32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    uint8_t texels[64];
    for (int32_t by = 0; by < bh; ++by)
        for (int32_t bx = 0; bx < bw; ++bx) {
            block_codec_gather_rgba8(rgba, width, height, bx, by, texels);
            bc5_codec_encode_block_from_rgba(out + ((size_t)by * (size_t)bw + (size_t)bx) * 16, texels);
        }
    return size;
}

// ---- BC6H unsigned float: mode 11 (one region, 10-bit endpoints, 4-bit indices) --------------

static uint16_t half_from_float(float f)
{
    if (!(f > 0.0f)) return 0;  // negatives and NaN
    // 65504 is the largest finite half, 0x7BFF. Positive infinity also takes this branch.
    if (f >= 65504.0f) return 0x7BFF;
    uint32_t b;
    memcpy(&b, &f, 4);
    // Moves the exponent from a bias of 127 to one of 15: 1.0 has 127, becomes 15 and ends as
    // 0x3C00.
    int32_t e = (int32_t)((b >> 23) & 0xff) - 127 + 15;
    uint32_t m = b & 0x7fffff;
    // Too small for a normal half, so the implicit leading one is made explicit and shifted down.
    // For 2^-15, e is 0, the shift is 14 and h is 512, in units of 2^-24. Below 2^-25 the result
    // rounds to 0.
    if (e <= 0) {
        if (e < -10) return 0;
        m |= 0x800000;
        int shift = 14 - e;
        uint32_t h = m >> shift;
        if ((m >> (shift - 1)) & 1u) ++h;
        return (uint16_t)h;
    }
    uint32_t h = ((uint32_t)e << 10) | (m >> 13);
    // Rounds by the highest dropped bit. A carry out of the mantissa runs into the exponent, which
    // is the right next value: 0x3BFF + 1 is 0x3C00.
    if (m & 0x1000u) ++h;
    return (uint16_t)(h > 0x7BFF ? 0x7BFF : h);
}

static float float_from_half(uint16_t h)
{
    // Exponent 31, infinity and NaN in a half, needs no case here: bc6h_finish yields at most
    // 0x7BFF.
    uint32_t e = (h >> 10) & 0x1f, m = h & 0x3ff;
    if (e == 0) return ldexpf((float)m, -24);
    return ldexpf((float)(m | 0x400), (int)e - 25);
}

// Spreads 10 bits over 16. The two ends map exactly to 0 and 0xFFFF, and any other q to the middle
// of its step, q * 64 + 32.
static int32_t bc6h_unquantize10(int32_t q)
{
    if (q == 0) return 0;
    if (q == 1023) return 0xFFFF;
    return ((q << 16) + 0x8000) >> 10;
}

// Interpolates in 16 bits and only then scales by 31/64 into the range of finite halves: 65535
// becomes 31743, which is 0x7BFF.
static int32_t bc6h_finish(int32_t a, int32_t b, int32_t w) { return ((((64 - w) * a + w * b + 32) >> 6) * 31) >> 6; }

// The 10-bit endpoint whose unquantized, finished value is nearest to half `h`.
static int32_t bc6h_quantize10(uint16_t h)
{
    // Inverts the scaling and the unquantizing with truncating divisions, so neighbours up to two
    // steps away are compared as well. For 0x3C00 (15360) the guess is 495, which unquantizes to
    // 31712 and finishes as 15360, an exact hit.
    int32_t guess = (int32_t)(((int64_t)h * 64 / 31) * 1024 / 65536);
    int32_t best = 0, best_err = 1 << 30;
    for (int32_t q = guess - 2; q <= guess + 2; ++q) {
        if (q < 0 || q > 1023) continue;
        int32_t u = bc6h_unquantize10(q);
        int32_t err = abs(((u * 31) >> 6) - h);
        if (err < best_err) {
            best_err = err;
            best = q;
        }
    }
    return best;
}

int bc6h_codec_init(void) { return 0; }

size_t bc6h_codec_image_size(int32_t width, int32_t height) { return block_bytes(width, height); }

void bc6h_codec_encode_block(uint8_t out[16], const float rgb[48])
{
    // Works on the bit patterns of the halves. For non-negative values their integer order is the
    // order of the numbers, so minimum and maximum can be taken directly. The endpoints are these
    // per-channel extremes, with no refinement afterwards.
    uint16_t h[16][3];
    uint16_t lo[3] = {0xFFFF, 0xFFFF, 0xFFFF}, hi[3] = {0, 0, 0};
    for (int t = 0; t < 16; ++t)
        for (int ch = 0; ch < 3; ++ch) {
            h[t][ch] = half_from_float(rgb[t * 3 + ch]);
            if (h[t][ch] < lo[ch]) lo[ch] = h[t][ch];
            if (h[t][ch] > hi[ch]) hi[ch] = h[t][ch];
        }
    int32_t e[2][3];
    for (int ch = 0; ch < 3; ++ch) {
        e[0][ch] = bc6h_quantize10(lo[ch]);
        e[1][ch] = bc6h_quantize10(hi[ch]);
    }
    uint8_t idx[16];
    for (int t = 0; t < 16; ++t) {
        // Needs 64 bits: three channels that are each off by 31743 add up to about 3.02e9, more
        // than an int32_t holds.
        int64_t best = INT64_MAX;
        for (int k = 0; k < 16; ++k) {
            int64_t err = 0;
            for (int ch = 0; ch < 3; ++ch) {
                int32_t v = bc6h_finish(bc6h_unquantize10(e[0][ch]), bc6h_unquantize10(e[1][ch]), k_weights4[k]);
                int64_t d = v - h[t][ch];
                err += d * d;
            }
            if (err < best) {
                best = err;
                idx[t] = (uint8_t)k;
            }
        }
    }
    if (idx[0] & 8) {  // the first index is stored without its top bit
        for (int ch = 0; ch < 3; ++ch) {
            int32_t t = e[0][ch];
            e[0][ch] = e[1][ch];
            e[1][ch] = t;
        }
        for (int t = 0; t < 16; ++t) idx[t] = (uint8_t)(15 - idx[t]);
    }
    memset(out, 0, 16);
    BitWriter w = {out, 0};
    // The field sizes add up to the whole block: 5 + 6 * 10 + 3 + 15 * 4 = 128 bits.
    put_bits(&w, 0x03, 5);
    // One endpoint's three channels are written before the other's, whereas the BC7 block
    // alternates endpoints within each channel.
    for (int side = 0; side < 2; ++side)
        for (int ch = 0; ch < 3; ++ch) put_bits(&w, (uint32_t)e[side][ch], 10);
    put_bits(&w, idx[0], 3);
    for (int t = 1; t < 16; ++t) put_bits(&w, idx[t], 4);
}

int bc6h_codec_decode_block(const uint8_t block[16], float rgb[48])
{
    if ((block[0] & 0x1f) != 0x03) return 0;
    int pos = 5;
    int32_t e[2][3];
    // Endpoints are unquantized once per block; bc6h_finish has to follow the interpolation and so
    // runs per texel.
    for (int side = 0; side < 2; ++side)
        for (int ch = 0; ch < 3; ++ch) e[side][ch] = bc6h_unquantize10((int32_t)get_bits(block, &pos, 10));
    for (int t = 0; t < 16; ++t) {
        uint32_t i = get_bits(block, &pos, t == 0 ? 3 : 4);
        for (int ch = 0; ch < 3; ++ch)
            rgb[t * 3 + ch] = float_from_half((uint16_t)bc6h_finish(e[0][ch], e[1][ch], k_weights4[i]));
    }
    return 1;
}

static int platform_thread_count(void) { return SDL_GetNumLogicalCPUCores(); }

static Bc6hThreadCountFn bc6h_thread_count = platform_thread_count;
// Written by each image encode that passes its argument checks, without a lock, so encodes and
// readers of the split must not overlap.
static Bc6hSplit bc6h_last_split;

void bc6h_codec_set_thread_count_fn(Bc6hThreadCountFn fn) { bc6h_thread_count = fn ? fn : platform_thread_count; }

Bc6hSplit bc6h_codec_last_split(void) { return bc6h_last_split; }

// A run of blocks in row order. The pointers are borrowed, so image, output and job must stay
// valid until the worker has been joined.
struct Bc6hJob {
    uint8_t *out;
    const float *rgb;
    int32_t width, height;
    int32_t first, end;  // block range
};

// Turns a block number into its place: with 3 blocks per row, block 7 is column 1 of row 2. Each
// block writes only its own 16 bytes, so jobs with separate ranges need no locking.
static int32_t bc6h_encode_range(void *user)
{
    const Bc6hJob *job = (const Bc6hJob *)user;
    int32_t bw = (job->width + 3) / 4;
    float texels[48];
    for (int32_t b = job->first; b < job->end; ++b) {
        block_codec_gather_rgb32f(job->rgb, job->width, job->height, b % bw, b / bw, texels);
        bc6h_codec_encode_block(job->out + (size_t)b * 16, texels);
    }
    return 0;
}

size_t bc6h_codec_encode_image(uint8_t *out, size_t capacity, const float *rgb, int32_t width, int32_t height)
{
    if (!out || !rgb || width < 1 || height < 1) return 0;
    size_t size = block_bytes(width, height);
    // Block numbers are int32_t from here on, so a count beyond that range is refused.
    if (capacity < size || size / 16 > 0x7fffffff) return 0;
    int32_t blocks = (int32_t)(size / 16);
    Bc6hJob whole = {out, rgb, width, height, 0, blocks};
    int reported = bc6h_thread_count();
    int32_t threads = reported < 1 ? 1 : reported;
    if (threads > blocks) threads = blocks;
    if (blocks < 256 || (threads <= 1)) {
        bc6h_last_split = {0, blocks, blocks};
        bc6h_encode_range(&whole);
        return size;
    }
    // Rounded up so that the chunks cover every block: 300 blocks on 7 threads give chunks of 43,
    // the last one of 42.
    int32_t chunk = (blocks + threads - 1) / threads;
    Bc6hJob *jobs = (Bc6hJob *)calloc((size_t)threads, sizeof *jobs);
    KelvoThread **workers = (KelvoThread **)calloc((size_t)threads, sizeof *workers);
    // Running out of memory here costs only the parallelism; the image is still encoded in full.
    if (!jobs || !workers) {
        free(jobs);
        free(workers);
        bc6h_last_split = {0, blocks, blocks};
        bc6h_encode_range(&whole);
        return size;
    }
    int32_t started = 0;
    // Rounding up can use up the blocks before the threads: 256 blocks on 100 threads make chunks
    // of 3 and only 86 jobs, so the second condition ends the loop.
    for (int32_t k = 0; k < threads && k * chunk < blocks; ++k) {
        jobs[k] = whole;
        jobs[k].first = k * chunk;
        jobs[k].end = (k + 1) * chunk < blocks ? (k + 1) * chunk : blocks;
        workers[k] = Kelvo_ThreadCreate("kelvo-bc6h", bc6h_encode_range, &jobs[k]);
        if (!workers[k]) bc6h_encode_range(&jobs[k]);  // no thread: this chunk runs here
        // Counts chunks, including those that ran on this thread.
        ++started;
    }
    // The workers read `jobs` and write `out`, so all must have ended before the arrays are freed
    // and the size is returned.
    for (int32_t k = 0; k < started; ++k) Kelvo_ThreadJoin(workers[k]);
    bc6h_last_split = {started, chunk, blocks};
    free(jobs);
    free(workers);
    return size;
}
