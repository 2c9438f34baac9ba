// OPT models as glTF 2.0 documents held in memory: one binary buffer, decoded RGBA8 base-colour
// (and optionally emissive) images, one material per OPT texture plus "Mat_Untextured", one mesh
// per OPT mesh from its LOD 0 with per-corner normals, material variants for switched textures,
// and a node tree carrying the KELVO_flight_model extension. The document is a plain cgltf_data
// whose arrays point into the OptGltf, so cgltf-based code reads it as if parsed from a file;
// images carry a file-style URI while their pixels stay in memory (OptGltf_ImageView).
//
// Axes: a glTF position is (-x, z, -y) x 25/1024 of the OPT position; directions take the same
// axis change without the scale; spans, being sizes, become (x, z, y) x 25/1024.
//
// A failed build never ends the process: it returns false with "out of memory while converting
// <name>" or the override's message. A mesh of more than 65,535 vertices, which 16-bit indices
// cannot address, is left out with an "opt2gltf:" line on the error stream.
#pragma once

#include <cgltf.h>
#include <stddef.h>
#include <stdint.h>

#include "assets/opt.h"
#include "assets/opt_model.h"

#define OPT_GLTF_MESSAGE_SIZE 256
#define OPT_GLTF_SCALE 0.0244140625f
#define OPT_GLTF_MAX_VARIANTS 4

enum {
    OPT_GLTF_ALPHA_OPAQUE = 0,
    OPT_GLTF_ALPHA_MASK = 1,
    OPT_GLTF_ALPHA_BLEND = 2,
};

struct OptGltfOptions {
    float smoothingAngle;   // degrees; below 0 = no smoothing
    uint8_t repairNormals;  // used only without smoothing
    uint8_t emissive;
    const KelvoOptAlphaOverride *alphaOverrides;
    uint64_t alphaOverrideCount;
};

struct OptGltfImageView {
    const uint8_t *pixels;  // RGBA8, width x height
    uint32_t width;
    uint32_t height;
};

struct OptGltf;

// Vertex sharing finds equal vertices through a hash; set, it searches linearly instead (the
// plain form, kept so the benchmark can measure the two against each other). Both give the same
// first-occurrence order.
extern int32_t g_optGltfLinearVertexSharing;

// Null options: no smoothing, repair on, emissive off, no overrides. `message` (256 characters,
// may be null) is cleared first; `*out` is null unless the build succeeds. A null model or name
// fails with an empty message.
bool OptGltf_BuildMemory(const OptReaderModel *model, const char *name, const OptGltfOptions *options, OptGltf **out,
                         char *message);
cgltf_data *OptGltf_Data(OptGltf *document);
// True with the pixels kept for that image when it has any.
bool OptGltf_ImageView(const OptGltf *document, const cgltf_image *image, OptGltfImageView *out);
void OptGltf_Free(OptGltf *document);
// OPT_GLTF_ALPHA_*: opaque with no clear and no partial texel (or no plane), mask when clear and
// full texels both occur and (clear + full) / 9 is at least the number of partial ones, else blend.
int32_t OptGltf_ClassifyAlpha(const uint8_t *alpha, size_t count);

// Tool path: writes <directory>/<name>.gltf, <name>.bin and textures/*.png, making the folders.
bool OptGltf_WriteFiles(const OptGltf *document, const char *directory, const char *name);
bool opt2gltf_convert(const OptReaderModel *model, const char *directory, const char *name, float smoothing_angle,
                      int repair_normals, int emissive);
