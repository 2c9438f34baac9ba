// The music files' byte layouts and codec: the MCMP block container, the Melv header and its map,
// the RIFF WAVE, AIFF and Zorv headers, the VIMA ADPCM decoder with its WVSM variant, and the
// music writer (header and map builder, MCMP encoder) that tests and the demo data use.
// MCMP, Melv and AIFF fields are big-endian; RIFF and Zorv little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum {
    MX_SOUND_NONE = 0,
    MX_SOUND_MELV = 1,
    MX_SOUND_MCMP_MELV = 2,
    MX_SOUND_RIFF = 3,
    MX_SOUND_MCMP_RIFF = 4,
    MX_SOUND_AIFF = 5,
    MX_SOUND_ZORV = 6,
};

enum {
    MX_VIMA_STEPS = 89,
    MX_VIMA_PATTERNS = 64,
    MX_MELV_HEADER_BYTES = 80,
    MX_RIFF_HEADER_BYTES = 44,
    MX_AIFF_HEADER_BYTES = 54,
    MX_WVSM_HEADER_BYTES = 10,
    MX_WVSM_CHUNK_BYTES = 4096,  // output bytes of one chunk: 1,024 stereo frames
    MX_WVSM_ESCAPE_BUDGET = 192,
    MX_MCMP_ENTRY_BYTES = 9,
    MX_MAP_LIMIT_BYTES = 8192,  // the whole map with its "MAP " header
};

// Per channel: the step index and the predictor.
struct MxVimaState {
    uint8_t index[2];
    int16_t predictor[2];
};
static_assert(sizeof(MxVimaState) == 6, "the codec state is two indices and two predictors");

extern const int32_t g_vimaStepTable[MX_VIMA_STEPS];
extern const uint8_t g_vimaCodeBits[MX_VIMA_STEPS];
// Index change by magnitude for code widths 4 to 7 (index = width), both sign halves stored.
extern const int8_t *const g_vimaStepAdjust[8];
extern uint16_t g_vimaDecodeTable[MX_VIMA_STEPS][MX_VIMA_PATTERNS];
extern uint8_t g_vimaTableInit;

uint16_t MxReadBE16(const uint8_t *p);
uint32_t MxReadBE32(const uint8_t *p);
void MxWriteBE32(uint8_t *p, uint32_t value);

// Recognises the header of `size` bytes of a sound file (an MCMP container's block 0 included):
// the pointer to the first sample byte, or null. Every output may be null; kind and the SYNC
// outputs are cleared first. Nothing is read outside the bytes; the samples themselves may lie
// past them (in an MCMP container they are in the later blocks).
const uint8_t *MxParseSoundHeader(const uint8_t *sound, size_t size, int32_t *kind, int32_t *rate, int32_t *bits,
                                  int32_t *channels, int32_t *reserved, int32_t *data_size, const uint8_t **sync,
                                  int32_t *sync_size);

void MxVimaResetState(MxVimaState *state);
// Decodes one packed block of `packed_size` bytes into `output_bytes` bytes of 16-bit samples in
// host order. Bits past the packed block read as 0. Answers the bytes of the block the codes took:
// a sound block takes all of its bytes, so another count tells a damaged block (its codes run out
// early or leave bytes over; in a block of chunks, a chunk whose codes do not end at its own stated
// length counts one byte more).
uint64_t MxVimaDecodeBlock(MxVimaState *state, uint8_t *destination, const uint8_t *packed, size_t packed_size,
                           int32_t output_bytes);
// The ADPCM core over `stream_size` bytes; keep_state 0 zeroes the state first. The bytes read.
uint64_t MxVimaDecodeAdpcm(MxVimaState *state, uint8_t *destination, const uint8_t *stream, size_t stream_size,
                           int32_t samples_per_channel, int32_t channels, int keep_state);
// One WVSM chunk of `chunk_size` available bytes into `output_bytes` bytes: the bytes consumed.
int32_t MxDecodeWvsm(uint8_t *destination, const uint8_t *chunk, size_t chunk_size, int32_t output_bytes);

// The music writer. Headers of kind 1 (Melv), 3 (RIFF) or 5 (AIFF) for D data bytes: the header
// length, 0 for other kinds. `sync` is a SYNC table ("SYNC", count, entries) or null; the
// destination holds at least the header plus the table.
int32_t MxBuildMap(uint8_t *destination, int32_t kind, int32_t rate, int32_t bits, int32_t channels, int32_t data_size,
                   const uint8_t *sync);
// The largest container MxEncodeSoundToMcmp can write for a sound file of `size` bytes.
size_t MxMcmpEncodedBound(size_t size);
// An MCMP container of two blocks (the header raw, the samples VIMA-coded): its size, 0 when the
// header does not parse, the samples are not 16-bit or lie outside the file, or it does not fit.
int32_t MxEncodeSoundToMcmp(uint8_t *destination, size_t capacity, const uint8_t *sound, size_t size);
// Codes `bytes` bytes of little-endian 16-bit samples: mode 2 or less the WVSM form, above 2 the
// ADPCM block of mode - 2 channels. The coded size, 0 when it does not fit.
int32_t MxVimaEncode(uint8_t *destination, size_t capacity, const uint8_t *samples, int32_t bytes, int32_t mode);
// One WVSM chunk of `bytes` (at most 4,096) input bytes; the chunk's size. With a diagnostics file
// it prints the shift histograms.
int32_t MxVimaEncodeStats(uint8_t *destination, const uint8_t *samples, int32_t bytes, FILE *diagnostics);
// The ADPCM header and bit stream of `frames` frames of 1 or 2 channels; the coded size.
int32_t MxVimaEncodeBlock(uint8_t *destination, size_t capacity, const uint8_t *samples, int32_t frames,
                          int32_t channels);
// Estimated size of the sound file converted to the target form (0 values keep the source's).
int32_t MxCalcConvertedSize(int32_t kind, int32_t rate, int32_t bits, int32_t channels, const uint8_t *sound,
                            size_t size);
// A SYNC table of 16-bit mono samples: per window of 256 samples the smoothed peak and the count
// of rises through zero of the samples' high-order bytes (`high_byte_second`: the second byte of
// each sample), as two levels 0-127 kept to `peak_bits` and `rise_bits` bits (1-7); an entry only
// when a level changes. The table's size, 0 for other samples or a destination too small; no
// samples logs "MVC file is corrupt".
int32_t MxBuildSyncChunk(uint8_t *destination, size_t capacity, const uint8_t *samples, int32_t sample_count,
                         int32_t bits, int32_t channels, int high_byte_second, int32_t peak_bits, int32_t rise_bits);
// The two levels of a SYNC table at a position: 0 found, 1 (levels 0) for another table or position.
int32_t MxSyncLookup(const uint8_t *sync, int32_t sync_size, int32_t position, int32_t *level1, int32_t *level2);
