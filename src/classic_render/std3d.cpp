// std3D device set-up: start-up on the DirectDraw object, the device and texture-format tables,
// opening and closing the one device, the result-code names and the capability questions.
#include "classic_render/std3d.h"

#include <string.h>

#include "host/runtime/debug.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"

// Filled by std3D_EnumDevicesCallback in enumeration order. The index is what
// std3D_SelectBestDevice returns and std3D_CreateDevice takes.
Std3DDevice g_std3DDevices[STD3D_MAX_DEVICES];
int32_t g_std3DNumDevices;
// Points into g_std3DDevices. std3D_DestroyDevice leaves it set, so g_std3DDeviceOpen, not this
// pointer, tells whether a device is open.
Std3DDevice *g_pStd3DCurDevice;
Std3DTextureFormat g_std3DTextureFormats[STD3D_MAX_TEX_FORMATS];
int32_t g_std3DNumTexFormats;
// The layouts asked for. The pointers and indices below name the closest entries the open device
// offers, which may differ in layout; the exact flags tell whether they do.
Std3DColorFormat g_cfRGB565, g_cfRGBA1555, g_cfRGBA4444, g_cfPal8;
Std3DTextureFormat *g_pFmtRGB565, *g_pFmtRGBA1555, *g_pFmtRGBA4444, *g_pFmtPal8;
int32_t g_iFmtRGB565, g_iFmtRGBA1555, g_iFmtRGBA4444, g_iFmtPal8;
int32_t g_bFmtExactRGB565, g_bFmtExactRGBA1555, g_bFmtExactRGBA4444;
int32_t g_bPal8Available;
// Width and height must be set before std3D_CreateDevice, which sizes the Z-buffer and the
// viewport by them.
RasterDesc g_std3DRenderTargetDesc;
DDDevice *g_std3DDirectDraw2;
D3D *g_lpD3D;
D3DDevice *g_d3dDevice;
D3DViewport *g_d3dViewport;
D3DExecBuf *g_d3dExecuteBuffer;
uint32_t g_d3dExecuteBufferSize;
DDSurface *g_std3DZBufferSurface;
uint32_t g_std3DCapFlags;
int32_t g_std3DZBufferEnabled;
// 2 compares for less, 16 for greater; std3D_CreateDevice chooses when it makes a Z-buffer.
int32_t g_std3DZCmpMode = 2;
int32_t g_std3DStartupDone, g_std3DDeviceOpen;
int32_t g_d3dMaxVerts = 512;

static DDDevice *start_direct_draw;
// Borrowed: no reference is added, so the surface has to outlive the device opened on it.
static DDSurface *render_surface;

// Takes the name from the constant itself, so code and text cannot drift apart.
#define STD3D_ERR(code) \
    {                   \
        code, #code     \
    }
// The lookup returns the first match, so where two names share a value the earlier one is
// reported: success reads D3D_OK, since DD_OK is 0 as well.
const Std3DErrorString g_std3DErrorStringTable[STD3D_ERROR_STRINGS] = {
    STD3D_ERR(D3D_OK),
    STD3D_ERR(D3DERR_BADMAJORVERSION),
    STD3D_ERR(D3DERR_BADMINORVERSION),
    STD3D_ERR(D3DERR_EXECUTE_CREATE_FAILED),
    STD3D_ERR(D3DERR_EXECUTE_DESTROY_FAILED),
    STD3D_ERR(D3DERR_EXECUTE_LOCK_FAILED),
    STD3D_ERR(D3DERR_EXECUTE_UNLOCK_FAILED),
    STD3D_ERR(D3DERR_EXECUTE_FAILED),
    STD3D_ERR(D3DERR_TEXTURE_NO_SUPPORT),
    STD3D_ERR(D3DERR_TEXTURE_CREATE_FAILED),
    STD3D_ERR(D3DERR_TEXTURE_DESTROY_FAILED),
    STD3D_ERR(D3DERR_TEXTURE_LOCK_FAILED),
    STD3D_ERR(D3DERR_TEXTURE_UNLOCK_FAILED),
    STD3D_ERR(D3DERR_TEXTURE_LOAD_FAILED),
    STD3D_ERR(D3DERR_TEXTURE_SWAP_FAILED),
    STD3D_ERR(D3DERR_MATRIX_CREATE_FAILED),
    STD3D_ERR(D3DERR_MATRIX_DESTROY_FAILED),
    STD3D_ERR(D3DERR_MATRIX_SETDATA_FAILED),
    STD3D_ERR(D3DERR_MATRIX_GETDATA_FAILED),
    STD3D_ERR(D3DERR_SETVIEWPORTDATA_FAILED),
    STD3D_ERR(D3DERR_MATERIAL_CREATE_FAILED),
    STD3D_ERR(D3DERR_MATERIAL_DESTROY_FAILED),
    STD3D_ERR(D3DERR_MATERIAL_SETDATA_FAILED),
    STD3D_ERR(D3DERR_MATERIAL_GETDATA_FAILED),
    STD3D_ERR(D3DERR_SCENE_IN_SCENE),
    STD3D_ERR(D3DERR_SCENE_NOT_IN_SCENE),
    STD3D_ERR(D3DERR_SCENE_BEGIN_FAILED),
    STD3D_ERR(D3DERR_SCENE_END_FAILED),
    STD3D_ERR(DD_OK),
    STD3D_ERR(DDERR_ALREADYINITIALIZED),
    STD3D_ERR(DDERR_CANNOTATTACHSURFACE),
    STD3D_ERR(DDERR_CANNOTDETACHSURFACE),
    STD3D_ERR(DDERR_CURRENTLYNOTAVAIL),
    STD3D_ERR(DDERR_EXCEPTION),
    STD3D_ERR(DDERR_GENERIC),
    STD3D_ERR(DDERR_HEIGHTALIGN),
    STD3D_ERR(DDERR_INCOMPATIBLEPRIMARY),
    STD3D_ERR(DDERR_INVALIDCAPS),
    STD3D_ERR(DDERR_INVALIDCLIPLIST),
    STD3D_ERR(DDERR_INVALIDMODE),
    STD3D_ERR(DDERR_INVALIDOBJECT),
    STD3D_ERR(DDERR_INVALIDPARAMS),
    STD3D_ERR(DDERR_INVALIDPIXELFORMAT),
    STD3D_ERR(DDERR_INVALIDRECT),
    STD3D_ERR(DDERR_LOCKEDSURFACES),
    STD3D_ERR(DDERR_NO3D),
    STD3D_ERR(DDERR_NOALPHAHW),
    STD3D_ERR(DDERR_NOCLIPLIST),
    STD3D_ERR(DDERR_NOCOLORCONVHW),
    STD3D_ERR(DDERR_NOCOOPERATIVELEVELSET),
    STD3D_ERR(DDERR_NOCOLORKEY),
    STD3D_ERR(DDERR_NOCOLORKEYHW),
    STD3D_ERR(DDERR_NODIRECTDRAWSUPPORT),
    STD3D_ERR(DDERR_NOEXCLUSIVEMODE),
    STD3D_ERR(DDERR_NOFLIPHW),
    STD3D_ERR(DDERR_NOGDI),
    STD3D_ERR(DDERR_NOMIRRORHW),
    STD3D_ERR(DDERR_NOOVERLAYHW),
    STD3D_ERR(DDERR_NORASTEROPHW),
    STD3D_ERR(DDERR_NOROTATIONHW),
    STD3D_ERR(DDERR_NOSTRETCHHW),
    STD3D_ERR(DDERR_NOT4BITCOLOR),
    STD3D_ERR(DDERR_NOT4BITCOLORINDEX),
    STD3D_ERR(DDERR_NOT8BITCOLOR),
    STD3D_ERR(DDERR_NOTEXTUREHW),
    STD3D_ERR(DDERR_NOVSYNCHW),
    STD3D_ERR(DDERR_NOZBUFFERHW),
    STD3D_ERR(DDERR_NOZOVERLAYHW),
    STD3D_ERR(DDERR_OUTOFCAPS),
    STD3D_ERR(DDERR_OUTOFMEMORY),
    STD3D_ERR(DDERR_OUTOFVIDEOMEMORY),
    STD3D_ERR(DDERR_OVERLAYCANTCLIP),
    STD3D_ERR(DDERR_OVERLAYCOLORKEYONLYONEACTIVE),
    STD3D_ERR(DDERR_PALETTEBUSY),
    STD3D_ERR(DDERR_COLORKEYNOTSET),
    STD3D_ERR(DDERR_SURFACEALREADYATTACHED),
    STD3D_ERR(DDERR_SURFACEALREADYDEPENDENT),
    STD3D_ERR(DDERR_SURFACEBUSY),
    STD3D_ERR(DDERR_CANTLOCKSURFACE),
    STD3D_ERR(DDERR_SURFACEISOBSCURED),
    STD3D_ERR(DDERR_SURFACELOST),
    STD3D_ERR(DDERR_SURFACENOTATTACHED),
    STD3D_ERR(DDERR_TOOBIGHEIGHT),
    STD3D_ERR(DDERR_TOOBIGSIZE),
    STD3D_ERR(DDERR_TOOBIGWIDTH),
    STD3D_ERR(DDERR_UNSUPPORTED),
    STD3D_ERR(DDERR_UNSUPPORTEDFORMAT),
    STD3D_ERR(DDERR_UNSUPPORTEDMASK),
    STD3D_ERR(DDERR_VERTICALBLANKINPROGRESS),
    STD3D_ERR(DDERR_WASSTILLDRAWING),
    STD3D_ERR(DDERR_XALIGN),
    STD3D_ERR(DDERR_INVALIDDIRECTDRAWGUID),
    STD3D_ERR(DDERR_DIRECTDRAWALREADYCREATED),
    STD3D_ERR(DDERR_NODIRECTDRAWHW),
    STD3D_ERR(DDERR_PRIMARYSURFACEALREADYEXISTS),
    STD3D_ERR(DDERR_NOEMULATION),
    STD3D_ERR(DDERR_REGIONTOOSMALL),
    STD3D_ERR(DDERR_CLIPPERISUSINGHWND),
    STD3D_ERR(DDERR_NOCLIPPERATTACHED),
    STD3D_ERR(DDERR_NOHWND),
    STD3D_ERR(DDERR_HWNDSUBCLASSED),
    STD3D_ERR(DDERR_HWNDALREADYSET),
    STD3D_ERR(DDERR_NOPALETTEATTACHED),
    STD3D_ERR(DDERR_NOPALETTEHW),
    STD3D_ERR(DDERR_BLTFASTCANTCLIP),
    STD3D_ERR(DDERR_NOBLTHW),
    STD3D_ERR(DDERR_NODDROPSHW),
    STD3D_ERR(DDERR_OVERLAYNOTVISIBLE),
    STD3D_ERR(DDERR_NOOVERLAYDEST),
    STD3D_ERR(DDERR_INVALIDPOSITION),
    STD3D_ERR(DDERR_NOTAOVERLAYSURFACE),
    STD3D_ERR(DDERR_EXCLUSIVEMODEALREADYSET),
    STD3D_ERR(DDERR_NOTFLIPPABLE),
    STD3D_ERR(DDERR_CANTDUPLICATE),
    STD3D_ERR(DDERR_NOTLOCKED),
    STD3D_ERR(DDERR_CANTCREATEDC),
    STD3D_ERR(DDERR_NODC),
    STD3D_ERR(DDERR_WRONGMODE),
    STD3D_ERR(DDERR_IMPLICITLYCREATED),
    STD3D_ERR(DDERR_NOTPALETTIZED),
    STD3D_ERR(DDERR_UNSUPPORTEDMODE),
};
#undef STD3D_ERR

// The result is a static string and not null, even for an unlisted code, so it can go straight
// into a format and must not be freed.
const char *std3D_GetD3DErrorString(HRESULT code)
{
    for (int32_t i = 0; i < STD3D_ERROR_STRINGS; ++i)
        if (g_std3DErrorStringTable[i].code == code) return g_std3DErrorStringTable[i].name;
    return "Unknown Error";
}

// ---- Release checks: an unexpected remaining count is reported and ignored -----------------

template <typename T>
static void release_owned(T *object)
{
    // For objects whose last reference is expected to be held here. The caller has to clear its
    // own pointer afterwards.
    if (!object) return;
    uint32_t left = object->vtbl->Release(object);
    if (left) DebugPrintf("DX object not released properly, refcount: %d\n", (int)left);
}

// The counterpart for interfaces whose object somebody else still holds: here a count of 0 is the
// surprise, because the object is then gone for the other holder too.
template <typename T>
static void release_shared(T *object)
{
    if (!object) return;
    if (object->vtbl->Release(object) == 0) DebugPrintf("DX object released too early, refcount is 0");
}

// ---- Formats --------------------------------------------------------------------------------

static void set_format(Std3DColorFormat *f, uint32_t kind, uint32_t bpp, const uint32_t bits[4],
                       const uint32_t shifts[4])
{
    // exact() compares these structures byte by byte, so no field may keep an old value.
    memset(f, 0, sizeof *f);
    f->kind = kind;
    f->bpp = bpp;
    f->r_bits = bits[0], f->g_bits = bits[1], f->b_bits = bits[2], f->a_bits = bits[3];
    f->r_shift = shifts[0], f->g_shift = shifts[1], f->b_shift = shifts[2], f->a_shift = shifts[3];
    // Lost bits are what an 8-bit component drops to fit: 5 bits lose 3, so 255 becomes 31. An
    // absent channel gets 0, not 8, to match what channel_of gives for an empty mask.
    f->r_lost = bits[0] ? 8 - bits[0] : 0;
    f->g_lost = bits[1] ? 8 - bits[1] : 0;
    f->b_lost = bits[2] ? 8 - bits[2] : 0;
    f->a_lost = bits[3] ? 8 - bits[3] : 0;
}

static void fill_wanted_formats(void)
{
    // Order is red, green, blue, alpha, and a shift is the position of the channel's lowest bit.
    // In 5:6:5, red starts at bit 11, green at 5 and blue at 0.
    static const uint32_t b565[4] = {5, 6, 5, 0}, s565[4] = {11, 5, 0, 0};
    static const uint32_t b1555[4] = {5, 5, 5, 1}, s1555[4] = {10, 5, 0, 15};
    static const uint32_t b4444[4] = {4, 4, 4, 4}, s4444[4] = {8, 4, 0, 12};
    static const uint32_t none[4] = {0, 0, 0, 0};
    // The kinds are those the enumeration assigns: 0 palettized, 1 colour without alpha, 2 colour
    // with alpha.
    set_format(&g_cfRGB565, 1, 16, b565, s565);
    set_format(&g_cfRGBA1555, 2, 16, b1555, s1555);
    set_format(&g_cfRGBA4444, 2, 16, b4444, s4444);
    set_format(&g_cfPal8, 0, 8, none, none);
}

// Shift, bit count and lost bits of one channel mask.
static void channel_of(uint32_t mask, uint32_t *bits, uint32_t *shift, uint32_t *lost)
{
    *bits = *shift = *lost = 0;
    // An empty mask must leave here, since the search for its lowest set bit would not end
    // properly.
    if (!mask) return;
    while (!((mask >> *shift) & 1)) ++*shift;
    // Mask 0xF800 has shift 11, which leaves m = 31 and counts 5 bits. Then 255 / 31 = 8 is halved
    // to 4, 2 and 1, so 3 bits are lost.
    uint32_t m = mask >> *shift;
    while ((m >> *bits) & 1) ++*bits;
    // The number of halvings of 255 / m down to 1.
    for (uint32_t q = 255 / m; q > 1; q >>= 1) ++*lost;
}

HRESULT std3D_EnumTextureFormats(DDSURFACEDESC *desc, void *)
{
    // Returning 0 ends the enumeration, 1 asks for the next format. With the table full, later
    // formats are dropped and the ones already stored stay usable.
    if (g_std3DNumTexFormats >= STD3D_MAX_TEX_FORMATS) {
        DebugPrintf("TEXTURE FORMAT DISCARDED - expand parameter");
        return 0;
    }
    if (!desc) return 1;
    const DDPIXELFORMAT *pf = &desc->ddpfPixelFormat;
    // Formats with 4-bit palettes are passed over without using up an entry.
    if (!(pf->dwFlags & DDPF_PALETTEINDEXED8) && (pf->dwFlags & DDPF_PALETTEINDEXED4)) return 1;
    Std3DTextureFormat *t = &g_std3DTextureFormats[g_std3DNumTexFormats];
    // Clears what an earlier device left here. A format without alpha relies on it for its alpha
    // fields, which are not written below.
    memset(t, 0, sizeof *t);
    t->desc = *desc;
    Std3DColorFormat *f = &t->fmt;
    if (pf->dwFlags & DDPF_PALETTEINDEXED8) {
        f->kind = 0;
        f->bpp = 8;
        DebugPrintf("Found %dbpp palettized tex format.\n", 8);
    } else {
        // The alpha flag alone decides the kind. The alpha mask is read only for kind 2, as it has
        // no meaning without the flag.
        f->kind = (pf->dwFlags & DDPF_ALPHAPIXELS) ? 2 : 1;
        f->bpp = pf->dwRGBBitCount;
        channel_of(pf->dwRBitMask, &f->r_bits, &f->r_shift, &f->r_lost);
        channel_of(pf->dwGBitMask, &f->g_bits, &f->g_shift, &f->g_lost);
        channel_of(pf->dwBBitMask, &f->b_bits, &f->b_shift, &f->b_lost);
        if (f->kind == 2) {
            channel_of(pf->dwRGBAlphaBitMask, &f->a_bits, &f->a_shift, &f->a_lost);
            DebugPrintf("Found RGBA tex format (%d:%d:%d:%d).\n", (int)f->r_bits, (int)f->g_bits, (int)f->b_bits,
                        (int)f->a_bits);
        } else {
            DebugPrintf("Found RGB tex format (%d:%d:%d).\n", (int)f->r_bits, (int)f->g_bits, (int)f->b_bits);
        }
    }
    // Counted only once the entry is complete, so a skipped format leaves no gap.
    ++g_std3DNumTexFormats;
    return 1;
}

// Returns an index into the enumerated formats: the first perfect match, otherwise the first entry
// with the highest score.
int32_t std3D_FindClosestFormat(const Std3DColorFormat *wanted, int32_t count)
{
    // 0 is also the index of the first format, so the result cannot tell an empty table apart.
    // std3D_CreateDevice rules that out beforehand.
    if (count <= 0) return 0;
    int32_t best = 0, best_score = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Std3DColorFormat *f = &g_std3DTextureFormats[i].fmt;
        // Kinds are not mixed. If no format has the wanted kind, the result is still 0, and the
        // caller has to look at that entry's kind.
        if (f->kind != wanted->kind) continue;
        int32_t score;
        int perfect = 0;
        // Another bit depth scores 1, so any format of the right depth beats it. With 5:6:5
        // wanted, a 16-bit 5:5:5 scores 2 and is kept only if no real 5:6:5 turns up later in the
        // table.
        if (f->bpp != wanted->bpp) {
            score = 1;
        } else if (f->kind == 1) {
            perfect = f->r_bits == wanted->r_bits && f->g_bits == wanted->g_bits && f->b_bits == wanted->b_bits;
            score = 2;
        } else if (f->kind == 2) {
            perfect = f->r_bits == wanted->r_bits && f->g_bits == wanted->g_bits && f->b_bits == wanted->b_bits &&
                      f->a_bits == wanted->a_bits;
            score = 3;
        } else {
            // Palettized formats have no channels to compare, so the depth decides and the first
            // one of 8 bits wins.
            score = 3;
        }
        if (perfect) {
            DebugPrintf("Found a perfect mode match #%d!\n", (int)i);
            return i;
        }
        // The strict comparison keeps the earliest of equally good formats.
        if (score > best_score) best = i, best_score = score;
    }
    if (best_score) DebugPrintf("Settling for a closest match #%d..\n", (int)best);
    return best;
}

// Every field from bits per pixel to alpha lost bits.
static int32_t exact(const Std3DTextureFormat *chosen, const Std3DColorFormat *wanted)
{
    // Null counts as not exact. The comparison works although the lost bits come from two methods,
    // since 8 minus the width and the halvings of channel_of agree for widths 1 to 8: width 6
    // gives 2 both ways, width 1 gives 7.
    return chosen && !memcmp(&chosen->fmt.bpp, &wanted->bpp, sizeof *wanted - offsetof(Std3DColorFormat, bpp));
}

// This check and the next two read the chosen format pointer, so they must follow the search that
// sets it.
void std3D_CheckExactFmtRGB565(void) { g_bFmtExactRGB565 = exact(g_pFmtRGB565, &g_cfRGB565); }
void std3D_CheckExactFmtRGBA1555(void) { g_bFmtExactRGBA1555 = exact(g_pFmtRGBA1555, &g_cfRGBA1555); }
void std3D_CheckExactFmtRGBA4444(void) { g_bFmtExactRGBA4444 = exact(g_pFmtRGBA4444, &g_cfRGBA4444); }

// ---- Devices --------------------------------------------------------------------------------

uint32_t std3D_PackRenderBitDepths(uint32_t depths)
{
    // The table order sets the packed bit: bit 0 for 1 bit per pixel up to bit 6 for 32. A device
    // that renders in 16 and 32 bits packs to 0x10 + 0x40 = 0x50.
    static const uint32_t bits[7] = {DDBD_1, DDBD_2, DDBD_4, DDBD_8, DDBD_16, DDBD_24, DDBD_32};
    uint32_t packed = 0;
    for (int i = 0; i < 7; ++i)
        if (depths & bits[i]) packed |= 1u << i;
    return packed;
}

// The Direct3D compare capabilities take one bit per function in the low byte; std3D_CreateDevice
// looks for greater, 0x10.
uint32_t std3D_PackZCmpCaps(uint32_t caps) { return caps & 0xFF; }

// Writes at most 127 characters and the terminator, so out needs 128 bytes. A null source gives an
// empty string.
static void copy_text(char *out, const char *in)
{
    out[0] = 0;
    if (in) strncat(out, in, 127);
}

HRESULT std3D_EnumDevicesCallback(GUID *guid, char *description, char *name, D3DDEVICEDESC *hardware,
                                  D3DDEVICEDESC *software, void *)
{
    // As with the texture formats, 0 stops the enumeration and 1 goes on.
    if (g_std3DNumDevices >= STD3D_MAX_DEVICES) return 0;
    if (!hardware && !software) return 1;
    Std3DDevice *d = &g_std3DDevices[g_std3DNumDevices];
    memset(d, 0, sizeof *d);
    // Direct3D may pass a hardware description for a software device too; a colour model of 0 in
    // it means that there is no hardware.
    d->hardware = hardware && hardware->dcmColorModel != 0;
    // The software description is used for a device without hardware. If there is none, the
    // hardware one serves even with colour model 0, so desc is not null here.
    const D3DDEVICEDESC *desc = d->hardware || !software ? hardware : software;
    // The capabilities below are read for triangles only; the line capabilities are not consulted.
    const D3DPRIMCAPS *tri = &desc->dpcTriCaps;
    d->perspective = (tri->dwTextureCaps & 0x1) != 0;
    d->has_z = desc->dwDeviceZBufferBitDepth != 0;
    d->colour_key = (tri->dwTextureCaps & 0x8) != 0;
    d->alpha_textures = (tri->dwTextureCaps & 0x4) != 0;
    // Set only if the device can stipple flat alpha but not blend it.
    d->stippled_alpha_only = (tri->dwShadeCaps & 0x2000) && !(tri->dwShadeCaps & 0x1000);
    // Alpha drawing counts as available through stippling alone, or through blending if both the
    // texture blend and the shading capability are present.
    d->alpha_any = d->stippled_alpha_only || ((tri->dwTextureBlendCaps & 0x8) && (tri->dwShadeCaps & 0x4000));
    d->square_only = (tri->dwTextureCaps & 0x20) != 0;
    d->clamp = (tri->dwTextureAddressCaps & 0x4) != 0;
    d->bilinear = (tri->dwTextureFilterCaps & 0x2) != 0;
    d->colour_model = desc->dcmColorModel;
    d->render_depths = std3D_PackRenderBitDepths(desc->dwDeviceRenderBitDepth);
    d->z_cmp_caps = std3D_PackZCmpCaps(tri->dwZCmpCaps);
    // These size limits are fixed here and not asked of the device.
    d->min_tex_width = d->min_tex_height = 1;
    d->max_tex_width = d->max_tex_height = 256;
    // Either limit may be 0 if the driver states none; std3D_CreateDevice then puts its own
    // default in place.
    d->max_exec_buffer_size = desc->dwMaxBufferSize;
    d->max_vertex_count = desc->dwMaxVertexCount;
    // The level is 0 without the 0x10 capability, even if 0x8 is present; 0x8 only raises 1 to 2.
    // std3D_SetMipmapFilter uses it as its upper limit.
    if (tri->dwTextureFilterCaps & 0x10) d->mipmap_level = (tri->dwTextureFilterCaps & 0x8) ? 2 : 1;
    copy_text(d->name, name);
    copy_text(d->description, description);
    d->desc = *desc;
    // std3D_CreateDevice asks the render surface for this interface. Without a GUID the cleared
    // value stays.
    if (guid) d->guid = *guid;
    DebugPrintf("Found |%s|%s|%s|%s| D3D Device\n", d->hardware ? "HW" : "SW", (d->colour_model & 1) ? "MONO" : "",
                (d->colour_model & 2) ? "RGB" : "", d->has_z ? "Z" : "Non-Z");
    DebugPrintf("      |%s|%s|%s| %dbpp\n", d->alpha_any ? "Alpha" : "No Alpha",
                d->stippled_alpha_only ? "Stippled" : "Blend", d->colour_key ? "Colorkey" : "No Colorkey",
                (int)d->render_depths);
    DebugPrintf("Description: %s [%s]\n", d->description, d->name);
    ++g_std3DNumDevices;
    return 1;
}

// Returns an index in any case, 0 also when the table is empty or no device qualifies, so the
// caller has to check the device count itself.
int32_t std3D_SelectBestDevice(const Std3DDevice *wanted)
{
    int32_t best = 0, best_score = 0;
    for (int32_t i = 0; i < g_std3DNumDevices; ++i) {
        const Std3DDevice *d = &g_std3DDevices[i];
        // Perspective correction is a condition, not a score: if wanted, a device without it is
        // out.
        if (wanted->perspective && d->perspective != wanted->perspective) continue;
        int32_t score;
        // The tests run from the gravest shortcoming to the least. A missing Z-buffer scores 1 and
        // the wrong hardware kind 2, so with hardware and Z wanted, a software device with Z beats
        // hardware without. A device that passes both and shares a colour model is taken at once;
        // without a shared model it scores 3.
        if (wanted->has_z && d->has_z != wanted->has_z)
            score = 1;
        else if (d->hardware != wanted->hardware)
            score = 2;
        else if (d->colour_model & wanted->colour_model)
            return i;
        else
            score = 3;
        if (score > best_score) best = i, best_score = score;
    }
    return best;
}

// Releases the interfaces and forgets the DirectDraw object and the render surface.
static void release_interfaces(void)
{
    // Null pointers are skipped, so each failure exit of std3D_Startup can call this however far
    // it got. The caller's DirectDraw object and surface are only forgotten, as no reference was
    // added to them.
    release_shared(g_lpD3D);
    release_owned(g_std3DDirectDraw2);
    g_lpD3D = nullptr;
    g_std3DDirectDraw2 = nullptr;
    start_direct_draw = nullptr;
    render_surface = nullptr;
}

// Has to succeed before std3D_CreateDevice, which uses the Direct3D interface, the device table
// and the surface recorded here. Returns 1 on success; a failure leaves neither interfaces nor
// surface behind.
int std3D_Startup(DDDevice *direct_draw, DDSurface *surface)
{
    start_direct_draw = direct_draw;
    render_surface = surface;
    if (!direct_draw) {
        DebugPrintf("DDraw device not created yet!\n");
        render_surface = nullptr;
        return 0;
    }
    fill_wanted_formats();
    // Of these flags, std3D_CreateDevice tests the 0x1800 bits to decide whether a Z-buffer is
    // enabled.
    g_std3DCapFlags = 0x19B3;
    g_std3DZBufferEnabled = 1;
    DebugPrintf("Creating D3D interface object.\n");
    // Each successful query adds a reference, which release_interfaces gives back. The second
    // DirectDraw interface is needed for the video memory query.
    HRESULT r = direct_draw->vtbl->QueryInterface(direct_draw, &IID_IDirectDraw2, (void **)&g_std3DDirectDraw2);
    if (r != DD_OK || !g_std3DDirectDraw2) {
        g_std3DDirectDraw2 = nullptr;
        DebugPrintf("Error %s creating DirectDraw 2 interface object.\n", std3D_GetD3DErrorString(r));
        release_interfaces();
        return 0;
    }
    r = direct_draw->vtbl->QueryInterface(direct_draw, &IID_IDirect3D, (void **)&g_lpD3D);
    if (r != DD_OK || !g_lpD3D) {
        g_lpD3D = nullptr;
        DebugPrintf("Error %s creating Direct3D interface object.\n", std3D_GetD3DErrorString(r));
        release_interfaces();
        return 0;
    }
    DebugPrintf("Enumerating D3D devices.\n");
    // The callback appends, so without this reset a second start would list the devices twice.
    g_std3DNumDevices = 0;
    r = g_lpD3D->vtbl->EnumDevices(g_lpD3D, std3D_EnumDevicesCallback, nullptr);
    if (r != D3D_OK) {
        DebugPrintf("Error %s when enumerating D3D devices.\n", std3D_GetD3DErrorString(r));
        release_interfaces();
        return 0;
    }
    // The enumeration also succeeds when it reports nothing, so the count is tested separately.
    if (!g_std3DNumDevices) {
        DebugPrintf("No D3D devices found!\n");
        release_interfaces();
        return 0;
    }
    DebugPrintf("%d D3D devices found.\n", (int)g_std3DNumDevices);
    g_std3DStartupDone = 1;
    DebugPrintf("Startup Succeeded.\n");
    return 1;
}

int std3D_CreateZBuffer(uint32_t width, uint32_t height)
{
    // std3D_CreateDevice sets the current device before it calls this; it must not be null here.
    const Std3DDevice *d = g_pStd3DCurDevice;
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_ZBUFFERBITDEPTH;
    desc.dwWidth = width;
    desc.dwHeight = height;
    // The buffer goes where the rasterizer works: video memory for hardware, system memory for
    // software.
    desc.ddsCaps.dwCaps = d->hardware ? DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY : DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    uint32_t depths = d->desc.dwDeviceZBufferBitDepth;
    // The deepest of 32, 16 and 8 bits is chosen. A 24-bit depth is not considered: a device
    // offering 16 and 24 gets 16, one offering only 24 fails below.
    uint32_t depth = (depths & DDBD_32) ? 32 : (depths & DDBD_16) ? 16 : (depths & DDBD_8) ? 8 : 0;
    if (!depth) {
        DebugPrintf("Error: unsupported zbuffer bit depth!\n");
        return 0;
    }
    desc.dwMipMapCount = depth;  // the Z-buffer bit depth shares the mipmap count's place
    DebugPrintf("ZBuffer depth: %d.\n", (int)depth);
    DDSurface *z = nullptr;
    HRESULT r = g_std3DDirectDraw2->vtbl->CreateSurface(g_std3DDirectDraw2, &desc, &z, nullptr);
    if (r != DD_OK || !z) {
        DebugPrintf("Error %s when creating zBuffer DDraw surface.", std3D_GetD3DErrorString(r));
        return 0;
    }
    // A missing render surface is turned into an error code so that it takes the same exit as a
    // failed attachment.
    r = render_surface ? render_surface->vtbl->AddAttachedSurface(render_surface, z) : DDERR_INVALIDOBJECT;
    if (r != DD_OK) {
        DebugPrintf("Error %s when attaching zbuffer to backbuffer.", std3D_GetD3DErrorString(r));
        release_owned(z);
        return 0;
    }
    DDSURFACEDESC back = {};
    back.dwSize = KELVO_DDSURFACEDESC_SIZE;
    r = z->vtbl->GetSurfaceDesc(z, &back);
    if (r != DD_OK) {
        DebugPrintf("Error %s when getting zbuffer surface description.", std3D_GetD3DErrorString(r));
        // The attachment holds its own reference, so the buffer is detached first; otherwise the
        // release would not free it.
        render_surface->vtbl->DeleteAttachedSurface(render_surface, 0, z);
        release_owned(z);
        return 0;
    }
    // Published only after each step has worked. The exits above release the surface themselves,
    // and std3D_DestroyDevice does not see a half-made one.
    g_std3DZBufferSurface = z;
    DebugPrintf("ZBuffer in %s memory.", (back.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) ? "video" : "system");
    DebugPrintf("ZBuffer created successfully.\n");
    return 1;
}

int std3D_CreateViewport(uint32_t width, uint32_t height)
{
    D3DViewport *vp = nullptr;
    HRESULT r = g_lpD3D->vtbl->CreateViewport(g_lpD3D, &vp, nullptr);
    if (r != D3D_OK || !vp) {
        DebugPrintf("Error %s when creating D3D viewport.\n", std3D_GetD3DErrorString(r));
        return 0;
    }
    // Stored before the steps that can still fail: the caller reacts to a failure with
    // std3D_DestroyDevice, which releases the viewport through this global.
    g_d3dViewport = vp;
    r = g_d3dDevice->vtbl->AddViewport(g_d3dDevice, vp);
    if (r != D3D_OK) {
        DebugPrintf("Error %s when adding the D3D viewport to the device.\n", std3D_GetD3DErrorString(r));
        return 0;
    }
    // 44 is the structure's size, eleven fields of four bytes. At 640 x 480 the scales are 320 and
    // 240, half the extent, and the depth range is 0 to 1.
    D3DVIEWPORT v = {44, 0, 0, width, height, (float)width / 2, (float)height / 2, 1.0f, 1.0f, 0.0f, 0.0f};
    r = vp->vtbl->SetViewport(vp, &v);
    if (r != D3D_OK) {
        DebugPrintf("Error %s when creating D3D viewport.\n", std3D_GetD3DErrorString(r));
        return 0;
    }
    Std3DViewportRect rect = {0, 0, (int32_t)width, (int32_t)height};
    std3D_BuildViewportQuad(&rect);
    DebugPrintf("Viewport created successfully.\n");
    return 1;
}

// Also clears up after an open that stopped halfway: objects not yet made are null and skipped,
// and each pointer is cleared, so a second call does nothing.
void std3D_DestroyDevice(void)
{
    release_owned(g_d3dExecuteBuffer);
    g_d3dExecuteBuffer = nullptr;
    if (g_d3dViewport) {
        // Detached while the device still exists, because the device holds a reference to its
        // viewport.
        if (g_d3dDevice) g_d3dDevice->vtbl->DeleteViewport(g_d3dDevice, g_d3dViewport);
        release_owned(g_d3dViewport);
    }
    g_d3dViewport = nullptr;
    // The device was obtained as an interface of the render surface, which lives on, so a
    // remaining count is expected here.
    release_shared(g_d3dDevice);
    g_d3dDevice = nullptr;
    if (g_std3DZBufferSurface) {
        // Detaching needs the render surface, so the device must be destroyed before
        // release_interfaces forgets that surface.
        if (render_surface)
            render_surface->vtbl->DeleteAttachedSurface(render_surface, 0, g_std3DZBufferSurface);
        else
            DebugPrintf("zbuffer not detached because there is no backbuffer");
        // Released until no reference remains.
        while (g_std3DZBufferSurface->vtbl->Release(g_std3DZBufferSurface)) {
        }
    }
    g_std3DZBufferSurface = nullptr;
}

// Undoes a partial open and returns 0, so that a failing step can return its result directly. Null
// text means that the caller has already reported the error.
static int open_failed(const char *text)
{
    if (text) DebugPrintf("%s", text);
    std3D_DestroyDevice();
    return 0;
}

// Opens one enumerated device on the render surface in a fixed order: Z-buffer, device, texture
// formats, viewport, starting state, execute buffer, then the choice of formats. Returns 0 on
// failure, and the open flag is then still 0, so another device can be tried.
int std3D_CreateDevice(int32_t index, int32_t want_z_buffer)
{
    if (g_std3DDeviceOpen) {
        DebugPrintf("Error: Multiple Opens Attempted.\n");
        return 0;
    }
    if (index < 0 || index >= g_std3DNumDevices || !g_lpD3D || !render_surface) return 0;
    Std3DDevice *d = &g_std3DDevices[index];
    g_pStd3DCurDevice = d;
    // Replaces the 1 from std3D_Startup; it stays 0 if no Z-buffer is wanted or the device has
    // none.
    g_std3DZBufferEnabled = 0;
    if (want_z_buffer && d->has_z) {
        g_std3DZBufferEnabled = (g_std3DCapFlags & 0x1800) != 0;
        // Comes before the device is created, since Direct3D expects the Z-buffer to be attached
        // to the surface by then. A plain return is enough on failure, as std3D_CreateZBuffer has
        // removed its own surface.
        if (!std3D_CreateZBuffer(g_std3DRenderTargetDesc.width, g_std3DRenderTargetDesc.height)) {
            DebugPrintf("Error creating Z buffer.\n");
            g_std3DZBufferEnabled = 0;
            return 0;
        }
        // Greater is preferred when the device offers it. Whoever clears the buffer or writes
        // depths has to follow this mode, because it reverses which depth counts as nearer.
        g_std3DZCmpMode = (d->z_cmp_caps & 0x10) ? 16 : 2;
        DebugPrintf("Z compare: %s\n", g_std3DZCmpMode == 16 ? "Greater" : "Less");
    }
    DebugPrintf("Creating D3D device #%d.\n", (int)index);
    // In this generation of Direct3D a device is an interface of the surface it draws to, selected
    // by the device's GUID.
    HRESULT r = render_surface->vtbl->QueryInterface(render_surface, &d->guid, (void **)&g_d3dDevice);
    if (r != DD_OK || !g_d3dDevice) {
        g_d3dDevice = nullptr;
        DebugPrintf("Error %s creating Direct3D device.\n", std3D_GetD3DErrorString(r));
        return open_failed(nullptr);
    }
    // The callback appends here too, and the formats of a device opened earlier do not apply to
    // this one.
    g_std3DNumTexFormats = 0;
    r = g_d3dDevice->vtbl->EnumTextureFormats(g_d3dDevice, std3D_EnumTextureFormats, nullptr);
    if (r != D3D_OK) {
        DebugPrintf("Error %s when enumerating D3D device texture formats.\n", std3D_GetD3DErrorString(r));
        return open_failed(nullptr);
    }
    // The format searches further down need at least one entry, because they return index 0 even
    // for an empty table.
    if (!g_std3DNumTexFormats) return open_failed("Error: no texture formats found.\n");
    DebugPrintf("%d texture formats found.\n", (int)g_std3DNumTexFormats);
    if (!std3D_CreateViewport(g_std3DRenderTargetDesc.width, g_std3DRenderTargetDesc.height))
        return open_failed("Error creating viewport.\n");
    // A device whose starting state cannot be sent draws with unknown state: the open fails.
    if (!std3D_SetInitialRenderState()) return open_failed("Error initializing render state.\n");
    DebugPrintf("Creating Execute buffer.\n");
    // A device that states no maximum gets 65536 bytes.
    g_d3dExecuteBufferSize = d->max_exec_buffer_size ? d->max_exec_buffer_size : 65536;
    // A stated limit of 300 is kept, while 0 and 1024 both give 512.
    g_d3dMaxVerts = (d->max_vertex_count >= 1 && d->max_vertex_count <= 512) ? (int32_t)d->max_vertex_count : 512;
    DebugPrintf("Execute buffer size: %d.\n", (int)g_d3dExecuteBufferSize);
    DebugPrintf("Max vertices: %d.\n", (int)g_d3dMaxVerts);
    // The 1 marks the buffer size as the field filled in; the null pointer leaves the memory to
    // Direct3D.
    D3DEXECUTEBUFFERDESC eb = {20, 1, 0, g_d3dExecuteBufferSize, nullptr};
    r = g_d3dDevice->vtbl->CreateExecuteBuffer(g_d3dDevice, &eb, &g_d3dExecuteBuffer, nullptr);
    if (r != D3D_OK || !g_d3dExecuteBuffer) {
        g_d3dExecuteBuffer = nullptr;
        DebugPrintf("Error %s creating D3D Execute buffer.\n", std3D_GetD3DErrorString(r));
        return open_failed(nullptr);
    }
    std3D_ResetTextureCache();
    // For each wanted format the index, the pointer and the exact flag are renewed together, since
    // they refer to a table that was just rebuilt.
    g_iFmtRGB565 = std3D_FindClosestFormat(&g_cfRGB565, g_std3DNumTexFormats);
    g_pFmtRGB565 = &g_std3DTextureFormats[g_iFmtRGB565];
    std3D_CheckExactFmtRGB565();
    g_iFmtRGBA1555 = std3D_FindClosestFormat(&g_cfRGBA1555, g_std3DNumTexFormats);
    g_pFmtRGBA1555 = &g_std3DTextureFormats[g_iFmtRGBA1555];
    std3D_CheckExactFmtRGBA1555();
    g_iFmtRGBA4444 = std3D_FindClosestFormat(&g_cfRGBA4444, g_std3DNumTexFormats);
    g_pFmtRGBA4444 = &g_std3DTextureFormats[g_iFmtRGBA4444];
    std3D_CheckExactFmtRGBA4444();
    g_iFmtPal8 = std3D_FindClosestFormat(&g_cfPal8, g_std3DNumTexFormats);
    g_pFmtPal8 = &g_std3DTextureFormats[g_iFmtPal8];
    // The search returns entry 0 if the device has no palettized format, so only the kind of the
    // chosen entry shows whether there is one.
    g_bPal8Available = g_pFmtPal8->fmt.kind == 0;
    std3D_FreePalettes();
    // The result is not tested: if the query fails, both figures keep their previous values and
    // the open goes on.
    std3D_QueryTextureVidMem(&d->total_texture_memory, &d->free_texture_memory);
    DebugPrintf("Texture Ram  Total: %d bytes  Free: %d bytes.\n", (int)d->total_texture_memory,
                (int)d->free_texture_memory);
    DebugPrintf("Device #%d opened successfully.\n", (int)index);
    DebugPrintf("std3D opened.\n");
    // Set last, so no failure exit above leaves the device marked as open.
    g_std3DDeviceOpen = 1;
    return 1;
}

int std3D_QueryTextureVidMem(uint32_t *total, uint32_t *free_bytes)
{
    if (!g_std3DDirectDraw2) return 0;
    DDSCAPS caps = {DDSCAPS_TEXTURE};
    // The answers go to locals first, so a failed query leaves the caller's values alone. Either
    // output pointer may be null.
    DWORD t = 0, f = 0;
    if (g_std3DDirectDraw2->vtbl->GetAvailableVidMem(g_std3DDirectDraw2, &caps, &t, &f) != DD_OK) return 0;
    if (total) *total = t;
    if (free_bytes) *free_bytes = f;
    return 1;
}

void std3D_Close(int32_t textures_may_remain)
{
    if (!g_std3DDeviceOpen) {
        DebugPrintf("Error: Multiple Closes Attempted.\n");
        return;
    }
    // Leftover textures are only reported; the close goes on and flushes the cache in any case.
    if (!textures_may_remain && g_texSurfaceCount) {
        DebugPrintf("Textures still allocated at std3D_Close() call:");
        DebugPrintf("Some textures have not been freed in std3D_Close()");
    }
    // Textures and palettes go first, while the device and the DirectDraw interface still exist.
    std3D_FlushTextureCache();
    std3D_FreePalettes();
    std3D_DestroyDevice();
    DebugPrintf("std3D closed.\n");
    g_std3DDeviceOpen = 0;
}

void std3D_Shutdown(void)
{
    // Does not close an open device. std3D_Close has to come first, since it needs the render
    // surface forgotten here to detach the Z-buffer.
    release_interfaces();
    DebugPrintf("Shutdown Succeeded.\n");
    g_std3DStartupDone = 0;
}

DDSurface *std3D_GetZBufferSurface(void) { return g_std3DZBufferSurface; }
// Holds the answer for the device opened last and is renewed by each successful
// std3D_CreateDevice.
int32_t std3D_GetPal8Available(void) { return g_bPal8Available; }

// Sets the filter pair for the lower of the wanted level and the device's level, and returns the
// level in effect.
int32_t std3D_SetMipmapFilter(int32_t wanted)
{
    // Without a current device the level is 0, so mipmapping stays off whatever is wanted.
    int8_t device = (int8_t)(g_pStd3DCurDevice ? g_pStd3DCurDevice->mipmap_level : 0);
    // Wanted 2 on a device of level 1 gives 1 and the pair 3 and 4.
    int8_t effective = (int8_t)wanted < device ? (int8_t)wanted : device;
    switch (effective) {
        case 0:
            g_d3dTexFilterPoint = 1, g_d3dTexFilterLinear = 2;
            break;
        case 1:
            g_d3dTexFilterPoint = 3, g_d3dTexFilterLinear = 4;
            break;
        case 2:
            // Level 2 differs from level 1 only in the linear filter, 6 in place of 4.
            g_d3dTexFilterPoint = 3, g_d3dTexFilterLinear = 6;
            break;
        // A negative level ends up here: both filters stay as they were and the negative value is
        // returned.
        default:
            break;
    }
    return (int8_t)wanted < device ? effective : (int32_t)(uint8_t)device;
}
