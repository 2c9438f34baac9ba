// kelvo_gltf_cook: packs the textures of a .gltf (as opt2gltf writes it: one buffer, PNG images)
// into four channel atlases and writes the cooked binary glTF a flight model is built from.
//   kelvo_gltf_cook [--uncompressed] [--no-zstd] [--verbose] [--max-side N] [--padding N] IN.gltf OUT.glb
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets/gltf_cook.h"

static int usage(void)
{
    fprintf(stderr,
            "usage: kelvo_gltf_cook [--uncompressed] [--no-zstd] [--verbose] [--max-side N] [--padding N] IN.gltf "
            "OUT.glb\n");
    return 2;
}

static bool number(const char *text, int32_t *out)
{
    char *end;
    long v = strtol(text, &end, 10);
    if (*end || v < 0 || v > 1 << 20) return false;
    *out = (int32_t)v;
    return true;
}

int main(int argc, char **argv)
{
    KelvoGltfCookOptions options;
    kelvo_gltf_cook_default_options(&options);
    const char *paths[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--uncompressed") == 0) {
            options.uncompressed = 1;
        } else if (strcmp(argv[i], "--no-zstd") == 0) {
            options.zstd = 0;
        } else if (strcmp(argv[i], "--verbose") == 0) {
            options.verbose = 1;
        } else if (strcmp(argv[i], "--max-side") == 0 && i + 1 < argc) {
            if (!number(argv[++i], &options.maxAtlasSide)) return usage();
        } else if (strcmp(argv[i], "--padding") == 0 && i + 1 < argc) {
            if (!number(argv[++i], &options.padding)) return usage();
        } else if (argv[i][0] == '-' || count == 2) {
            return usage();
        } else {
            paths[count++] = argv[i];
        }
    }
    if (count != 2) return usage();
    return kelvo_gltf_cook(paths[0], paths[1], &options) ? 0 : 1;
}
