// The flight render settings on arbitrary YAML: the first byte picks the document that is
// replaced (even: the scene defaults, odd: remaster/config.yaml), the other one is the shipped
// file, so the fuzzed text reaches every check behind the type checks. A load either fails and
// leaves the settings unloaded, or holds values inside the ranges it promises.
#include <SDL3/SDL_log.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/vfs.h"
#include "remaster/flight/flight_settings.h"
#include "support/scratch_dir.h"

// Finds the file from the running binary's own path, so the working directory does not matter.
static std::string shipped(const char *relative)
{
    char exe[4096];
    // readlink writes no terminator, so one byte of the buffer is kept back for the zero stored
    // below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) abort();
    exe[n] = 0;
    std::string dir(exe);
    dir.resize(dir.rfind('/'));
    std::ifstream in(dir + "/resources/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str().empty()) abort();  // the build copies the resources beside the binaries
    return ss.str();
}

// Built on the first call and then reused. All four roots are one scratch directory, so a file
// written through the user root is also where a lookup through another root would search.
static KelvoVfs *fuzz_vfs(void)
{
    static KelvoVfs vfs;
    static int ready = 0;
    if (!ready) {
        const std::string &dir = velmora_test::ScratchRoot("fuzz-flight-settings", true);
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir.c_str();
        KelvoVfs_Init(&vfs, &desc);
        KelvoVfs_CreateDirectory(&vfs, KELVO_VFS_ROOT_USER, "remaster");
        KelvoVfs_CreateDirectory(&vfs, KELVO_VFS_ROOT_USER, "kelvo");
        ready = 1;
    }
    return &vfs;
}

// False for NaN, since both comparisons fail, so callers treat NaN as out of range.
static bool in(float v, float lo, float hi) { return v >= lo && v <= hi; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    static const std::string defaults = shipped("kelvo/scene3d_defaults.yaml");
    static const std::string config = shipped("remaster/config.yaml");
    // The first byte is only the selector, so a one-byte input is valid and writes an empty
    // document.
    if (size < 1 || size > 64 * 1024) return 0;
    KelvoVfs *vfs = fuzz_vfs();
    const bool fuzz_config = data[0] & 1;
    const std::string &other = fuzz_config ? defaults : config;
    const char *fuzzed_path = fuzz_config ? "remaster/config.yaml" : "kelvo/scene3d_defaults.yaml";
    const char *other_path = fuzz_config ? "kelvo/scene3d_defaults.yaml" : "remaster/config.yaml";
    // Both files are written every time: the selector may differ from the last input's, which
    // would leave its fuzzed text in the file meant to be the shipped one.
    if (!KelvoVfs_WriteAllAtomic(vfs, KELVO_VFS_ROOT_USER, fuzzed_path, data + 1, size - 1) ||
        !KelvoVfs_WriteAllAtomic(vfs, KELVO_VFS_ROOT_USER, other_path, other.data(), other.size()))
        abort();
    // Drops what the previous input loaded, so the checks below see only this load.
    QorRemasterFlight_ShutdownSettings();
    // Refusing the text is a valid outcome; only an accepted load is held to the ranges.
    if (!QorRemasterFlight_InitConfig(vfs)) return 0;
    int32_t msaa = 0, hdr = 0;
    if (!QorRemasterFlight_GetPresentationDefaults(&msaa, &hdr)) abort();
    if (msaa != 1 && msaa != 2 && msaa != 4 && msaa != 8) abort();
    QorRemasterHangarLightingSettings h;
    QorRemasterFlight_GetHangarLighting(&h);
    const float len =
        sqrtf(h.direction[0] * h.direction[0] + h.direction[1] * h.direction[1] + h.direction[2] * h.direction[2]);
    // Written as a negated comparison so that a NaN length aborts too; length > limit would let it
    // through.
    if (!(fabsf(len - 1.0f) < 1e-3f) || !in(h.shadow_filter_radius, 0.5f, 3.0f)) abort();
    QorRemasterPointLightSettings p;
    QorRemasterFlight_GetPointLights(&p);
    if (p.cluster_depth_slices < 4 || p.cluster_depth_slices > 64 || !(p.range_scale > 0.0f)) abort();
    QorRemasterTemporalSettings t;
    QorRemasterFlight_GetTemporal(&t);
    // Any mode but 0 needs msaa 1: mode 2 with msaa 4 aborts, while mode 0 with msaa 4 passes.
    if (t.mode < 0 || t.mode > 4 || (t.mode && msaa != 1) || !in(t.sharpness, 0.0f, 1.0f)) abort();
    QorRemasterSkySettings sky;
    QorRemasterFlight_GetSky(&sky);
    if (!sky.path[0] || (sky.mode != 0 && sky.mode != 1)) abort();
    QorRemasterHyperspaceTunnelSettings tunnel;
    QorRemasterFlight_GetHyperspaceTunnel(&tunnel);
    // The first test catches zero, negatives and NaN, the second infinity and anything else above
    // 64.
    if (!(tunnel.travel_speed > 0.0f) || tunnel.travel_speed > 64.0f) abort();
    return 0;
}
