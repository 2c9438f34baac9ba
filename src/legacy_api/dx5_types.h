// The DirectX 5 records, constants and result codes at the emulation boundary, declared once for
// the game code and the emulated objects alike: DirectX field order, natural alignment, 64-bit
// pointers. Each group says which objects use it; new groups are appended.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// ---- Basic types ----------------------------------------------------------------------------

typedef uint32_t DWORD;
// Fixed 32-bit width on purpose: where the compiler's own long is 64 bits, using it here would
// move fields and break the size asserts further down.
typedef int32_t LONG;
typedef uint16_t WORD;
typedef uint8_t BYTE;
// Four bytes wide, unlike C++ bool, so a BOOL inside a record such as D3DDEVICEDESC takes a full
// 32-bit slot.
typedef int32_t BOOL;
// Signed, because failure codes have the top bit set and so compare below zero, while success
// codes are zero or positive.
typedef int32_t HRESULT;
// Unsigned, with positive error codes such as JOYERR_UNPLUGGED (167). Compare it with zero for
// success, as a "less than zero" test can't be true here.
typedef uint32_t MMRESULT;

// The fields add up to 4 + 2 + 2 + 8 = 16 bytes with no padding, which is what lets two GUIDs be
// compared with a plain memcmp.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
// A pointer here, not a C++ reference, so callers pass the address of an identifier. The DIPROP_
// constants rely on this to carry small integers in the same type.
typedef const GUID *REFGUID;
typedef const GUID *REFIID;
// The one GUID compare: 1 when both are given and equal byte for byte.
inline int KelvoDx5_GuidEquals(const GUID *a, const GUID *b) { return a && b && memcmp(a, b, sizeof *a) == 0; }

// ---- Common results -------------------------------------------------------------------------

#define S_OK ((HRESULT)0)
// Counts as success in a sign test, so code that must tell it from S_OK has to compare with S_OK
// exactly.
#define S_FALSE ((HRESULT)1)
// The u suffix and the cast turn a value above the signed range into the same bits as a negative
// number: 0x80004005 becomes -2147467259.
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_INVALIDARG ((HRESULT)0x80070057u)

// ---- DirectInput: keyboard, mouse and force feedback ----------------------------------------

#define DI_OK S_OK
// Several names below are aliases of the common codes, so they share values across the APIs. A
// switch can't have separate cases for DIERR_INVALIDPARAM and E_INVALIDARG.
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_GENERIC E_FAIL
// Codes starting with 0x8007 wrap a Win32 error number in their low 16 bits: 0x1E here is 30, and
// 0xAA in DIERR_ACQUIRED is 170.
#define DIERR_INPUTLOST ((HRESULT)0x8007001Eu)
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154u)
#define DIERR_DEVICEFULL ((HRESULT)0x80040201u)
#define DIERR_INCOMPLETEEFFECT ((HRESULT)0x80040206u)
#define DIERR_EFFECTPLAYING ((HRESULT)0x80040208u)
#define DIERR_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015u)
#define DIERR_BADDRIVERVER ((HRESULT)0x80070077u)
#define DIERR_ACQUIRED ((HRESULT)0x800700AAu)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481u)
#define DIERR_ALREADYINITIALIZED ((HRESULT)0x800704DFu)

// Reads buffered events without removing them, so the next read returns the same events again.
#define DIGDD_PEEK 0x00000001u
#define DIEDFL_FORCEFEEDBACK 0x00000100u
#define DIDEVTYPE_JOYSTICK 4u
// An integer dressed as a pointer, not the address of a GUID. Recognise it by comparing pointer
// values; KelvoDx5_GuidEquals would try to read memory at address 7, since its null test doesn't
// stop it.
#define DIPROP_FFGAIN ((REFGUID)(uintptr_t)7)
// Each DIEP_ member bit selects which DIEFFECT fields a parameter update applies, and the others
// keep their values. Duration and gain together are 0x1 | 0x4 = 0x5.
#define DIEP_DURATION 0x00000001u
#define DIEP_GAIN 0x00000004u
#define DIEP_DIRECTION 0x00000040u
#define DIEP_TYPESPECIFICPARAMS 0x00000100u
// Unlike the bits above, this names no field: it asks for the effect to be started or restarted
// with the new parameters.
#define DIEP_START 0x20000000u
// Top of the force-feedback scale, so a gain of 5000 means half strength.
#define DI_FFNOMINALMAX 10000
// As an effect duration this means no end, so it must be tested before any arithmetic on the time.
#define INFINITE 0xFFFFFFFFu
// These are commands sent to the whole device, not state bits to be read back.
#define DISFFC_RESET 0x00000001u
#define DISFFC_STOPALL 0x00000002u
#define DISFFC_PAUSE 0x00000004u
#define DISFFC_CONTINUE 0x00000008u

// One buffered input event. The caller states the element size, and an array advances by 16 bytes
// per event, so 32 events need 512 bytes.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
};
static_assert(sizeof(DIDEVICEOBJECTDATA) == 16, "DIDEVICEOBJECTDATA is 16 bytes");

// The axes hold relative movement by default, not a position. A button is down when the top bit
// (0x80) of its byte is set.
struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16, "DIMOUSESTATE is 16 bytes");

// Levels use the 0 to DI_FFNOMINALMAX scale and times are in microseconds, so an attack of half a
// second is 500000.
struct DIENVELOPE {
    DWORD dwSize;
    DWORD dwAttackLevel;
    DWORD dwAttackTime;
    DWORD dwFadeLevel;
    DWORD dwFadeTime;
};
static_assert(sizeof(DIENVELOPE) == 20, "DIENVELOPE is 20 bytes");

// Parameters of a spring-like condition for one axis. An effect on two axes may point at an array
// of two, with cbTypeSpecificParams then 48.
struct DICONDITION {
    LONG lOffset;
    LONG lPositiveCoefficient;
    LONG lNegativeCoefficient;
    DWORD dwPositiveSaturation;
    DWORD dwNegativeSaturation;
    LONG lDeadBand;
};
static_assert(sizeof(DICONDITION) == 24, "DICONDITION is 24 bytes");

// Says that the entries of rgdwAxes are byte offsets into the device data, such as DIJOFS_X and
// DIJOFS_Y, rather than object identifiers.
#define DIEFF_OBJECTOFFSETS 0x00000002u
// The first direction entry is then an angle in hundredths of a degree, so 9000 is 90 degrees.
#define DIEFF_POLAR 0x00000020u
#define DIEB_NOTRIGGER 0xFFFFFFFFu
#define DIJOFS_X 0u
#define DIJOFS_Y 4u
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DIEDFL_ATTACHEDONLY 0x00000001u
// The two answers an enumeration callback of type LPDIENUMDEVICESCALLBACKA can give. Zero ends the
// enumeration early.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1
#define DIPROP_BUFFERSIZE ((REFGUID)(uintptr_t)1)
#define DIPROP_AUTOCENTER ((REFGUID)(uintptr_t)9)
#define DIPROPAUTOCENTER_OFF 0u
// The property applies to the whole device, and dwObj in the header must then be zero.
#define DIPH_DEVICE 0u

// The three device data formats; the emulation needs only their identity and data size.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    // Five DWORDs end at byte 20, so 8-byte alignment puts this pointer at 24 and the record is 32
    // bytes long, not the 24 it has with 32-bit pointers.
    void *rgodf;
};

// With 64-bit pointers the record is 72 bytes: eight DWORDs, three pointers up to byte 56, a DWORD
// with 4 bytes of padding, then the last pointer at 64. With 32-bit pointers it is 52, so dwSize
// depends on which length the writer means.
struct DIEFFECT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDuration;
    DWORD dwSamplePeriod;
    DWORD dwGain;
    DWORD dwTriggerButton;
    DWORD dwTriggerRepeatInterval;
    // Length of both arrays that follow, so rgdwAxes and rglDirection must each hold this many
    // entries.
    DWORD cAxes;
    DWORD *rgdwAxes;
    LONG *rglDirection;
    // Null means that the effect has no envelope.
    DIENVELOPE *lpEnvelope;
    // Must match the record behind lpvTypeSpecificParams: 4 for DICONSTANTFORCE, 16 for
    // DIPERIODIC, 24 for each DICONDITION.
    DWORD cbTypeSpecificParams;
    void *lpvTypeSpecificParams;
};

// Signed, from -DI_FFNOMINALMAX to DI_FFNOMINALMAX. A negative magnitude pushes against the
// effect's direction.
struct DICONSTANTFORCE {
    LONG lMagnitude;
};

// Phase is in hundredths of a degree and period in microseconds, so a 20 Hz wave has dwPeriod
// 50000.
struct DIPERIODIC {
    DWORD dwMagnitude;
    LONG lOffset;
    DWORD dwPhase;
    DWORD dwPeriod;
};
static_assert(sizeof(DIPERIODIC) == 16, "DIPERIODIC is 16 bytes");

// Common start of the property records. dwSize covers the whole record and dwHeaderSize only this
// part, so a DIPROPDWORD sets 20 and 16.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
static_assert(sizeof(DIPROPHEADER) == 16, "DIPROPHEADER is 16 bytes");

struct DIPROPDWORD {
    // Must stay the first member: a property call takes a pointer to the header, and the receiver
    // casts it back to the full record.
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    // Only the low byte is the device type, with the subtype above it, so mask with 0xFF before
    // comparing with DIDEVTYPE_JOYSTICK.
    DWORD dwDevType;
    char tszInstanceName[260];
    char tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCEA) == 580, "DIDEVICEINSTANCEA is 580 bytes");

struct DIEFFECTINFOA {
    DWORD dwSize;
    GUID guid;
    DWORD dwEffType;
    DWORD dwStaticParams;
    DWORD dwDynamicParams;
    char tszName[260];
};

// The context pointer is the caller's own value handed back. The result is DIENUM_CONTINUE or
// DIENUM_STOP.
typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(const DIDEVICEINSTANCEA *instance, void *context);

// ---- DirectSound ----------------------------------------------------------------------------

#define DS_OK S_OK
// The emulated DirectSound objects report every failure as all bits set.
#define DS_FAILED ((HRESULT)-1)

// A primary buffer has its size set by the device, so its description carries zero dwBufferBytes
// and a null lpwfxFormat.
#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u
// The play flag and the status flag for looping differ (1 and 4). A buffer looping now reports 0x1
// | 0x4 = 0x5, so the two sets can't be swapped.
#define DSBPLAY_LOOPING 0x00000001u
#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_LOOPING 0x00000004u
#define DS3DMODE_NORMAL 0u
#define DS3DMODE_HEADRELATIVE 1u
#define DS3DMODE_DISABLE 2u
#define WAVE_FORMAT_PCM 1u

// Packed like the multimedia headers have it: 18 bytes.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    // For PCM this is nSamplesPerSec times nBlockAlign. Stereo 16-bit sound at 22050 Hz has a
    // block of 4 bytes and 88200 bytes per second.
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Ends at byte 18. Without the packing, the DWORD alignment would round the record up to 20
    // and shift whatever follows it in a sound file header.
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

// Four DWORDs put the pointer at byte 16 without padding, giving 24 bytes with 64-bit pointers
// against 20 with 32-bit ones.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX *lpwfxFormat;
};

// ---- Multimedia joystick --------------------------------------------------------------------

#define JOYERR_NOERROR 0u
#define JOYERR_PARMS 165u
#define JOYERR_UNPLUGGED 167u
#define JOYCAPS_HASZ 0x0001u
#define JOYCAPS_HASR 0x0002u
#define JOYCAPS_HASPOV 0x0010u
// Lies outside the real hat angles, which are hundredths of a degree from 0 to 35999. It is 0xFFFF
// in a 32-bit field, not all bits set.
#define JOY_POVCENTERED 0xFFFFu
// The request bits go into JOYINFOEX::dwFlags before the call. X, Y and buttons together are 0x1 |
// 0x2 | 0x80 = 0x83.
#define JOY_RETURNX 0x00000001u
#define JOY_RETURNY 0x00000002u
#define JOY_RETURNZ 0x00000004u
#define JOY_RETURNR 0x00000008u
#define JOY_RETURNPOV 0x00000040u
#define JOY_RETURNBUTTONS 0x00000080u
#define JOY_RETURNCENTERED 0x00000400u

struct JOYCAPSA {
    WORD wMid;
    WORD wPid;
    char szPname[32];
    // The limits give the raw range of each axis, so a reading must be scaled by them. The w
    // prefix doesn't mean WORD here: from this field on, the numbers are 32 bits wide.
    DWORD wXmin;
    DWORD wXmax;
    DWORD wYmin;
    DWORD wYmax;
    DWORD wZmin;
    DWORD wZmax;
    DWORD wNumButtons;
    DWORD wPeriodMin;
    DWORD wPeriodMax;
    DWORD wRmin;
    DWORD wRmax;
    DWORD wUmin;
    DWORD wUmax;
    DWORD wVmin;
    DWORD wVmax;
    DWORD wCaps;
    DWORD wMaxAxes;
    DWORD wNumAxes;
    DWORD wMaxButtons;
    char szRegKey[32];
    char szOEMVXD[260];
};
static_assert(sizeof(JOYCAPSA) == 404, "JOYCAPSA is 404 bytes");

struct JOYINFOEX {
    // The caller fills in dwSize and dwFlags before the query, and the rest is output.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    // A bit mask with button 1 in bit 0, whereas dwButtonNumber below is a number.
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(JOYINFOEX) == 52, "JOYINFOEX is 52 bytes");

// ---- DirectDraw and Direct3D 5 --------------------------------------------------------------

#define DD_OK S_OK
#define D3D_OK S_OK
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_GENERIC E_FAIL
#define DDERR_UNSUPPORTED E_NOTIMPL

// Each DDSD_ bit marks a DDSURFACEDESC member as filled in, and a member without its bit must not
// be trusted. Caps, height and width together are 0x7.
#define DDSD_CAPS 0x00000001u
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_BACKBUFFERCOUNT 0x00000020u
#define DDSD_PIXELFORMAT 0x00001000u
#define DDSD_MIPMAPCOUNT 0x00020000u

// These describe what a surface is and combine freely: a primary surface with a flip chain is
// 0x200 | 0x10 | 0x8 = 0x218.
#define DDSCAPS_BACKBUFFER 0x00000004u
#define DDSCAPS_COMPLEX 0x00000008u
#define DDSCAPS_FLIP 0x00000010u
#define DDSCAPS_PRIMARYSURFACE 0x00000200u
#define DDSCAPS_TEXTURE 0x00001000u
#define DDSCAPS_ZBUFFER 0x00020000u

#define DDPF_ALPHAPIXELS 0x00000001u
#define DDPF_PALETTEINDEXED8 0x00000020u
#define DDPF_RGB 0x00000040u

// The flags choose which DDBLTFX field counts: colour fill and depth fill both read the
// dwFillColor slot, while a raster operation reads dwROP.
#define DDBLT_COLORFILL 0x00000400u
#define DDBLT_KEYSRC 0x00008000u
#define DDBLT_ROP 0x00020000u
#define DDBLT_DEPTHFILL 0x02000000u
// The fast blit has its own flag set, so this bit isn't interchangeable with DDBLT_KEYSRC.
#define DDBLTFAST_SRCCOLORKEY 0x00000001u
#define SRCCOPY 0x00CC0020u

#define D3DCLEAR_TARGET 0x00000001u
#define D3DCLEAR_ZBUFFER 0x00000002u
#define D3DCOLOR_RGB 2u

// Execute-buffer opcodes.
#define D3DOP_TRIANGLE 3u
// Followed by wCount D3DSTATE records, each pairing a render-state type with its argument.
#define D3DOP_STATERENDER 8u
#define D3DOP_PROCESSVERTICES 9u
// Ends the instruction stream; a walker must stop here and not read on.
#define D3DOP_EXIT 11u

// Render-state types.
#define D3DRENDERSTATE_TEXTUREHANDLE 1u
#define D3DRENDERSTATE_TEXTUREADDRESS 3u
#define D3DRENDERSTATE_MONOENABLE 11u
#define D3DRENDERSTATE_ZWRITEENABLE 14u
#define D3DRENDERSTATE_ALPHATESTENABLE 15u
#define D3DRENDERSTATE_TEXTUREMAG 17u
#define D3DRENDERSTATE_TEXTUREMIN 18u
#define D3DRENDERSTATE_SRCBLEND 19u
#define D3DRENDERSTATE_DESTBLEND 20u
#define D3DRENDERSTATE_TEXTUREMAPBLEND 21u
#define D3DRENDERSTATE_ZFUNC 23u
#define D3DRENDERSTATE_ALPHAFUNC 25u
#define D3DRENDERSTATE_ALPHABLENDENABLE 27u
#define D3DRENDERSTATE_FOGENABLE 28u
#define D3DRENDERSTATE_FOGCOLOR 34u
#define D3DRENDERSTATE_FOGTABLEMODE 35u
// Start and end arguments are floats whose bits are stored in the DWORD, so 1.0 arrives as
// 0x3F800000 and must be reinterpreted, not converted.
#define D3DRENDERSTATE_FOGTABLESTART 36u
#define D3DRENDERSTATE_FOGTABLEEND 37u

#define D3DTADDRESS_WRAP 1u
#define D3DTADDRESS_CLAMP 3u
#define D3DFILTER_NEAREST 1u
#define D3DFILTER_LINEAR 2u
#define D3DTBLEND_DECAL 1u
#define D3DTBLEND_MODULATE 2u
// Less one, the value is a mask of less (1), equal (2) and greater (4). LESSEQUAL is 4 - 1 = 3,
// less or equal; NOTEQUAL is 6 - 1 = 5, less or greater. Zero is no valid comparison.
#define D3DCMP_NEVER 1u
#define D3DCMP_LESS 2u
#define D3DCMP_EQUAL 3u
#define D3DCMP_LESSEQUAL 4u
#define D3DCMP_GREATER 5u
#define D3DCMP_NOTEQUAL 6u
#define D3DCMP_GREATEREQUAL 7u
#define D3DCMP_ALWAYS 8u

typedef uint32_t D3DCOLOR;  // 0xAARRGGBB

// The interface identifiers the emulated objects answer to.
inline const GUID IID_IDirect3D = {0x3BBA0080, 0x2421, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
// Inline gives the identifier a single address in the whole program, but callers may hold their
// own copies, so compare the bytes and not the addresses.
inline const GUID IID_IDirect3DHALDevice = {
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
inline const GUID IID_IDirect3DRGBDevice = {
    0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
inline const GUID IID_IDirect3DTexture = {0x2CDCD9E0, 0x25A0, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

// Right and bottom lie one past the last pixel, so the width is right - left and an empty
// rectangle has equal edges.
struct RECT {
    LONG left, top, right, bottom;
};

// Bytes run red, green, blue, while a D3DCOLOR in little-endian memory runs blue, green, red,
// alpha. Copying one over the other swaps red and blue.
struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

// An inclusive range of colour values. For a single transparent colour both ends hold the same
// value.
struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    // Total bits per pixel, with the masks saying where each channel sits. A 5-6-5 format has 16
    // here and masks 0xF800, 0x07E0 and 0x001F.
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT is 32 bytes");

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // Bytes from one row to the next, which can be more than width times pixel size, so step rows
    // by this and not by the width.
    LONG lPitch;
    DWORD dwBackBufferCount;
    // DirectDraw also uses this slot for the Z-buffer bit depth. DDSD_MIPMAPCOUNT or
    // DDSD_ZBUFFERBITDEPTH in dwFlags tells which meaning applies.
    DWORD dwMipMapCount;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    // The nine fields before end at byte 36, so a 64-bit pointer lands at 40 and the record grows
    // to 120 bytes. That is why sizeof doesn't match the 108 that the game writes into dwSize.
    void *lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};
// The game writes 108, the 32-bit length.
#define KELVO_DDSURFACEDESC_SIZE 108u

// Every union is one 32-bit field: dwROP is the 3rd field, dwFillColor (dwFillDepth) the 21st.
struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwZBufferOpCode;
    DWORD dwZBufferLow;
    DWORD dwZBufferHigh;
    DWORD dwZBufferBaseDest;
    DWORD dwZDestConstBitDepth;
    DWORD dwZDestConst;
    DWORD dwZSrcConstBitDepth;
    DWORD dwZSrcConst;
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    DWORD dwAlphaDestConst;
    DWORD dwAlphaSrcConstBitDepth;
    DWORD dwAlphaSrcConst;
    DWORD dwFillColor;  // also dwFillDepth
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};
// Twenty 32-bit fields come before the fill colour, hence offset 80. The assert catches a field
// added or dropped ahead of it even if the total were still right.
static_assert(sizeof(DDBLTFX) == 100 && offsetof(DDBLTFX, dwFillColor) == 80, "DDBLTFX is 100 bytes");

struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwMiscCaps;
    DWORD dwRasterCaps;
    DWORD dwZCmpCaps;
    DWORD dwSrcBlendCaps;
    DWORD dwDestBlendCaps;
    DWORD dwAlphaCmpCaps;
    DWORD dwShadeCaps;
    DWORD dwTextureCaps;
    DWORD dwTextureFilterCaps;
    DWORD dwTextureBlendCaps;
    DWORD dwTextureAddressCaps;
    DWORD dwStippleWidth;
    DWORD dwStippleHeight;
};
static_assert(sizeof(D3DPRIMCAPS) == 56, "D3DPRIMCAPS is 56 bytes");

struct D3DTRANSFORMCAPS {
    DWORD dwSize;
    DWORD dwCaps;
};

struct D3DLIGHTINGCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwLightingModel;
    DWORD dwNumLights;
};

// The 252-byte (DirectX 6 length) device description.
struct D3DDEVICEDESC {
    DWORD dwSize;
    // Says which of the following members hold valid data.
    DWORD dwFlags;
    DWORD dcmColorModel;
    DWORD dwDevCaps;
    D3DTRANSFORMCAPS dtcTransformCaps;
    BOOL bClipping;
    D3DLIGHTINGCAPS dlcLightingCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    // Both depths are masks of DDBD_ bits, not numbers of bits: support for 16 and 32 is 0x400 |
    // 0x100 = 0x500.
    DWORD dwDeviceRenderBitDepth;
    DWORD dwDeviceZBufferBitDepth;
    DWORD dwMaxBufferSize;
    DWORD dwMaxVertexCount;
    DWORD dwMinTextureWidth, dwMinTextureHeight;
    DWORD dwMaxTextureWidth, dwMaxTextureHeight;
    DWORD dwMinStippleWidth, dwMaxStippleWidth;
    DWORD dwMinStippleHeight, dwMaxStippleHeight;
    DWORD dwMaxTextureRepeat;
    DWORD dwMaxTextureAspectRatio;
    DWORD dwMaxAnisotropy;
    float dvGuardBandLeft, dvGuardBandTop, dvGuardBandRight, dvGuardBandBottom;
    float dvExtentsAdjust;
    DWORD dwStencilCaps;
    DWORD dwFVFCaps;
    DWORD dwTextureOpCaps;
    WORD wMaxTextureBlendStages;
    WORD wMaxSimultaneousTextures;
};
static_assert(sizeof(D3DDEVICEDESC) == 252, "D3DDEVICEDESC is 252 bytes");

struct D3DVIEWPORT {
    DWORD dwSize;
    DWORD dwX;
    DWORD dwY;
    DWORD dwWidth;
    DWORD dwHeight;
    float dvScaleX;
    float dvScaleY;
    float dvMaxX;
    float dvMaxY;
    float dvMinZ;
    float dvMaxZ;
};
static_assert(sizeof(D3DVIEWPORT) == 44, "D3DVIEWPORT is 44 bytes");

// The pointer follows four DWORDs at byte 16, so the record is 24 bytes with 64-bit pointers and
// 20 with 32-bit ones.
struct D3DEXECUTEBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwCaps;
    DWORD dwBufferSize;
    void *lpData;
};

struct D3DRECT {
    LONG x1, y1, x2, y2;
};

struct D3DSTATUS {
    DWORD dwFlags;
    DWORD dwStatus;
    D3DRECT drExtent;
};

struct D3DEXECUTEDATA {
    DWORD dwSize;
    // Offsets are bytes from the start of the execute buffer. dwVertexCount counts vertices, but
    // dwInstructionLength is again in bytes.
    DWORD dwVertexOffset;
    DWORD dwVertexCount;
    DWORD dwInstructionOffset;
    DWORD dwInstructionLength;
    DWORD dwHVertexOffset;
    D3DSTATUS dsStatus;
};
static_assert(sizeof(D3DEXECUTEDATA) == 48, "D3DEXECUTEDATA is 48 bytes");

// A vertex already transformed and lit: sx and sy are screen pixels, and rhw is the reciprocal of
// w, needed for perspective-correct texturing.
struct D3DTLVERTEX {
    float sx, sy, sz, rhw;
    D3DCOLOR color;
    D3DCOLOR specular;
    float tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32, "D3DTLVERTEX is 32 bytes");

// Header of a run of equal records. The next header lies 4 + bSize * wCount bytes on, so ten
// triangles of 8 bytes take 84 bytes in all.
struct D3DINSTRUCTION {
    BYTE bOpcode;
    BYTE bSize;
    WORD wCount;
};
static_assert(sizeof(D3DINSTRUCTION) == 4, "D3DINSTRUCTION is 4 bytes");

// The three values are indices into the vertices, not byte offsets. Being 16-bit, they can't reach
// past 65535.
struct D3DTRIANGLE {
    WORD wV1, wV2, wV3;
    WORD wFlags;
};
static_assert(sizeof(D3DTRIANGLE) == 8, "D3DTRIANGLE is 8 bytes");

struct D3DSTATE {
    DWORD dtstTransformStateType;  // also the light- and render-state type
    // Raw 32 bits whose meaning depends on the type: an enum value, a colour, a flag or the bits
    // of a float.
    DWORD dwArg[1];
};
static_assert(sizeof(D3DSTATE) == 8, "D3DSTATE is 8 bytes");

// By the Direct3D convention a callback returns 1 to go on and 0 to cancel, so returning D3D_OK
// ends the enumeration despite the HRESULT type.
typedef HRESULT (*LPD3DENUMDEVICESCALLBACK)(GUID *guid, char *description, char *name, D3DDEVICEDESC *hardware,
                                            D3DDEVICEDESC *software, void *context);
typedef HRESULT (*LPD3DENUMTEXTUREFORMATSCALLBACK)(DDSURFACEDESC *desc, void *context);

// ---- DirectDraw: the front end's surfaces, retries and presentation -------------------------

#define DDERR_SURFACEBUSY ((HRESULT)0x887601AEu)
#define DDERR_SURFACEISOBSCURED ((HRESULT)0x887601B8u)
#define DDERR_SURFACELOST ((HRESULT)0x887601C2u)
#define DDERR_WASSTILLDRAWING ((HRESULT)0x8876021Cu)

// Full screen is requested together with exclusive mode, giving 0x1 | 0x10 = 0x11.
#define DDSCL_FULLSCREEN 0x00000001u
#define DDSCL_NORMAL 0x00000008u
#define DDSCL_EXCLUSIVE 0x00000010u
#define DDSCL_ALLOWMODEX 0x00000040u

#define DDSCAPS_OFFSCREENPLAIN 0x00000040u
#define DDSCAPS_SYSTEMMEMORY 0x00000800u
#define DDSCAPS_3DDEVICE 0x00002000u

#define DDCKEY_SRCBLT 0x00000008u
// Without the wait flag a flip can come back with DDERR_WASSTILLDRAWING, and the caller has to try
// again.
#define DDFLIP_WAIT 0x00000001u
#define DDPCAPS_8BIT 0x00000004u
// Lets the palette define all 256 entries. Otherwise entries 0 and 255 stay black and white.
#define DDPCAPS_ALLOW256 0x00000040u

// ---- std3D: result codes, capabilities and flags of the classic renderer's back end ---------

#define KELVO_DDHRESULT(code) ((HRESULT)(0x88760000u | (uint32_t)(code)))
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)

// The macro puts the decimal code into the low 16 bits: 700 is 0x2BC, giving 0x887602BC. Codes
// must stay below 65536 or they would alter the upper half.
#define D3DERR_BADMAJORVERSION KELVO_DDHRESULT(700)
#define D3DERR_BADMINORVERSION KELVO_DDHRESULT(701)
#define D3DERR_EXECUTE_CREATE_FAILED KELVO_DDHRESULT(710)
#define D3DERR_EXECUTE_DESTROY_FAILED KELVO_DDHRESULT(711)
#define D3DERR_EXECUTE_LOCK_FAILED KELVO_DDHRESULT(712)
#define D3DERR_EXECUTE_UNLOCK_FAILED KELVO_DDHRESULT(713)
#define D3DERR_EXECUTE_LOCKED KELVO_DDHRESULT(714)
#define D3DERR_EXECUTE_NOT_LOCKED KELVO_DDHRESULT(715)
#define D3DERR_EXECUTE_FAILED KELVO_DDHRESULT(716)
#define D3DERR_EXECUTE_CLIPPED_FAILED KELVO_DDHRESULT(717)
#define D3DERR_TEXTURE_NO_SUPPORT KELVO_DDHRESULT(720)
#define D3DERR_TEXTURE_CREATE_FAILED KELVO_DDHRESULT(721)
#define D3DERR_TEXTURE_DESTROY_FAILED KELVO_DDHRESULT(722)
#define D3DERR_TEXTURE_LOCK_FAILED KELVO_DDHRESULT(723)
#define D3DERR_TEXTURE_UNLOCK_FAILED KELVO_DDHRESULT(724)
#define D3DERR_TEXTURE_LOAD_FAILED KELVO_DDHRESULT(725)
#define D3DERR_TEXTURE_SWAP_FAILED KELVO_DDHRESULT(726)
#define D3DERR_MATRIX_CREATE_FAILED KELVO_DDHRESULT(730)
#define D3DERR_MATRIX_DESTROY_FAILED KELVO_DDHRESULT(731)
#define D3DERR_MATRIX_SETDATA_FAILED KELVO_DDHRESULT(732)
#define D3DERR_MATRIX_GETDATA_FAILED KELVO_DDHRESULT(733)
#define D3DERR_SETVIEWPORTDATA_FAILED KELVO_DDHRESULT(734)
#define D3DERR_MATERIAL_CREATE_FAILED KELVO_DDHRESULT(740)
#define D3DERR_MATERIAL_DESTROY_FAILED KELVO_DDHRESULT(741)
#define D3DERR_MATERIAL_SETDATA_FAILED KELVO_DDHRESULT(742)
#define D3DERR_MATERIAL_GETDATA_FAILED KELVO_DDHRESULT(743)
#define D3DERR_SCENE_IN_SCENE KELVO_DDHRESULT(760)
#define D3DERR_SCENE_NOT_IN_SCENE KELVO_DDHRESULT(761)
#define D3DERR_SCENE_BEGIN_FAILED KELVO_DDHRESULT(762)
#define D3DERR_SCENE_END_FAILED KELVO_DDHRESULT(763)

#define DDERR_ALREADYINITIALIZED KELVO_DDHRESULT(5)
#define DDERR_CANNOTATTACHSURFACE KELVO_DDHRESULT(10)
#define DDERR_CANNOTDETACHSURFACE KELVO_DDHRESULT(20)
#define DDERR_CURRENTLYNOTAVAIL KELVO_DDHRESULT(40)
#define DDERR_EXCEPTION KELVO_DDHRESULT(55)
#define DDERR_HEIGHTALIGN KELVO_DDHRESULT(90)
#define DDERR_INCOMPATIBLEPRIMARY KELVO_DDHRESULT(95)
#define DDERR_INVALIDCAPS KELVO_DDHRESULT(100)
#define DDERR_INVALIDCLIPLIST KELVO_DDHRESULT(110)
#define DDERR_INVALIDMODE KELVO_DDHRESULT(120)
#define DDERR_INVALIDOBJECT KELVO_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT KELVO_DDHRESULT(145)
#define DDERR_INVALIDRECT KELVO_DDHRESULT(150)
#define DDERR_LOCKEDSURFACES KELVO_DDHRESULT(160)
#define DDERR_NO3D KELVO_DDHRESULT(170)
#define DDERR_NOALPHAHW KELVO_DDHRESULT(180)
#define DDERR_NOCLIPLIST KELVO_DDHRESULT(205)
#define DDERR_NOCOLORCONVHW KELVO_DDHRESULT(210)
#define DDERR_NOCOOPERATIVELEVELSET KELVO_DDHRESULT(212)
#define DDERR_NOCOLORKEY KELVO_DDHRESULT(215)
#define DDERR_NOCOLORKEYHW KELVO_DDHRESULT(220)
#define DDERR_NODIRECTDRAWSUPPORT KELVO_DDHRESULT(222)
#define DDERR_NOEXCLUSIVEMODE KELVO_DDHRESULT(225)
#define DDERR_NOFLIPHW KELVO_DDHRESULT(230)
#define DDERR_NOGDI KELVO_DDHRESULT(240)
#define DDERR_NOMIRRORHW KELVO_DDHRESULT(250)
#define DDERR_NOTFOUND KELVO_DDHRESULT(255)
#define DDERR_NOOVERLAYHW KELVO_DDHRESULT(260)
#define DDERR_NORASTEROPHW KELVO_DDHRESULT(280)
#define DDERR_NOROTATIONHW KELVO_DDHRESULT(290)
#define DDERR_NOSTRETCHHW KELVO_DDHRESULT(310)
#define DDERR_NOT4BITCOLOR KELVO_DDHRESULT(316)
#define DDERR_NOT4BITCOLORINDEX KELVO_DDHRESULT(317)
#define DDERR_NOT8BITCOLOR KELVO_DDHRESULT(320)
#define DDERR_NOTEXTUREHW KELVO_DDHRESULT(330)
#define DDERR_NOVSYNCHW KELVO_DDHRESULT(335)
#define DDERR_NOZBUFFERHW KELVO_DDHRESULT(340)
#define DDERR_NOZOVERLAYHW KELVO_DDHRESULT(350)
#define DDERR_OUTOFCAPS KELVO_DDHRESULT(360)
// An alias of the general code and not of the 0x8876 family, so it equals DIERR_OUTOFMEMORY too
// and can't share a switch with it.
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_OUTOFVIDEOMEMORY KELVO_DDHRESULT(380)
#define DDERR_OVERLAYCANTCLIP KELVO_DDHRESULT(382)
#define DDERR_OVERLAYCOLORKEYONLYONEACTIVE KELVO_DDHRESULT(384)
#define DDERR_PALETTEBUSY KELVO_DDHRESULT(387)
#define DDERR_COLORKEYNOTSET KELVO_DDHRESULT(400)
#define DDERR_SURFACEALREADYATTACHED KELVO_DDHRESULT(410)
#define DDERR_SURFACEALREADYDEPENDENT KELVO_DDHRESULT(420)
#define DDERR_CANTLOCKSURFACE KELVO_DDHRESULT(435)
#define DDERR_SURFACENOTATTACHED KELVO_DDHRESULT(460)
#define DDERR_TOOBIGHEIGHT KELVO_DDHRESULT(470)
#define DDERR_TOOBIGSIZE KELVO_DDHRESULT(480)
#define DDERR_TOOBIGWIDTH KELVO_DDHRESULT(490)
#define DDERR_UNSUPPORTEDFORMAT KELVO_DDHRESULT(510)
#define DDERR_UNSUPPORTEDMASK KELVO_DDHRESULT(520)
#define DDERR_VERTICALBLANKINPROGRESS KELVO_DDHRESULT(537)
#define DDERR_XALIGN KELVO_DDHRESULT(560)
#define DDERR_INVALIDDIRECTDRAWGUID KELVO_DDHRESULT(561)
#define DDERR_DIRECTDRAWALREADYCREATED KELVO_DDHRESULT(562)
#define DDERR_NODIRECTDRAWHW KELVO_DDHRESULT(563)
#define DDERR_PRIMARYSURFACEALREADYEXISTS KELVO_DDHRESULT(564)
#define DDERR_NOEMULATION KELVO_DDHRESULT(565)
#define DDERR_REGIONTOOSMALL KELVO_DDHRESULT(566)
#define DDERR_CLIPPERISUSINGHWND KELVO_DDHRESULT(567)
#define DDERR_NOCLIPPERATTACHED KELVO_DDHRESULT(568)
#define DDERR_NOHWND KELVO_DDHRESULT(569)
#define DDERR_HWNDSUBCLASSED KELVO_DDHRESULT(570)
#define DDERR_HWNDALREADYSET KELVO_DDHRESULT(571)
#define DDERR_NOPALETTEATTACHED KELVO_DDHRESULT(572)
#define DDERR_NOPALETTEHW KELVO_DDHRESULT(573)
#define DDERR_BLTFASTCANTCLIP KELVO_DDHRESULT(574)
#define DDERR_NOBLTHW KELVO_DDHRESULT(575)
#define DDERR_NODDROPSHW KELVO_DDHRESULT(576)
#define DDERR_OVERLAYNOTVISIBLE KELVO_DDHRESULT(577)
#define DDERR_NOOVERLAYDEST KELVO_DDHRESULT(578)
#define DDERR_INVALIDPOSITION KELVO_DDHRESULT(579)
#define DDERR_NOTAOVERLAYSURFACE KELVO_DDHRESULT(580)
#define DDERR_EXCLUSIVEMODEALREADYSET KELVO_DDHRESULT(581)
#define DDERR_NOTFLIPPABLE KELVO_DDHRESULT(582)
#define DDERR_CANTDUPLICATE KELVO_DDHRESULT(583)
#define DDERR_NOTLOCKED KELVO_DDHRESULT(584)
#define DDERR_CANTCREATEDC KELVO_DDHRESULT(585)
#define DDERR_NODC KELVO_DDHRESULT(586)
#define DDERR_WRONGMODE KELVO_DDHRESULT(587)
#define DDERR_IMPLICITLYCREATED KELVO_DDHRESULT(588)
#define DDERR_NOTPALETTIZED KELVO_DDHRESULT(589)
#define DDERR_UNSUPPORTEDMODE KELVO_DDHRESULT(590)

#define DDSD_ZBUFFERBITDEPTH 0x00000040u
#define DDSCAPS_VIDEOMEMORY 0x00004000u
#define DDSCAPS_MIPMAP 0x00400000u
#define DDSCAPS_ALLOCONLOAD 0x04000000u
#define DDPF_PALETTEINDEXED4 0x00000008u
#define DDBLT_WAIT 0x01000000u
#define DDLOCK_WAIT 0x00000001u
// Render and Z-buffer bit depths of a device description.
#define DDBD_1 0x00004000u
// The bit value halves as the depth doubles up to 16, and 24 bits has its own place. Test with a
// mask, never by comparing sizes.
#define DDBD_2 0x00002000u
#define DDBD_4 0x00001000u
#define DDBD_8 0x00000800u
#define DDBD_16 0x00000400u
#define DDBD_24 0x00000200u
#define DDBD_32 0x00000100u
// Tells the device that the vertices need no clipping, so the caller must keep them within the
// viewport.
#define D3DEXECUTE_UNCLIPPED 0x00000002u

inline const GUID IID_IDirectDraw2 = {0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
