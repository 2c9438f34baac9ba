// The modern video options screen: the ten presentation settings of the remastered output, with
// MSAA and FSR kept apart and the HDR rows following what the output can and does show.
#include <math.h>

#include "gamedata/string_table.h"
#include "options/modern_option_screens.h"
#include "options/modern_options_menu.h"
#include "options/modern_video_options.h"
#include "platform/render_backend.h"

enum {
    VIDEO_TOP_Y = 140,
    VIDEO_ROWS = 11,
    AMOUNT_STEPS = 10,
    STRING_BACK = 739,
    ID_WINDOW_MODE = 60,
    ID_SSAO = 61,
    ID_SHADOWS = 62,
    ID_FSR = 63,
    ID_MSAA = 64,
    ID_MOTION_BLUR = 65,
    ID_HDR = 66,
    ID_SDR_GAMMA = 67,
    ID_PAPER_WHITE = 68,
    ID_BACK = 69,
    // The gamma row offers 2.2 and 2.4; sRGB, the third text, only shows what config.yaml holds.
    SDR_GAMMA_OFFERED = 2,
};

static const char *const window_mode_texts[] = {"Windowed", "Fullscreen", nullptr};
static const char *const quality_texts[] = {"Off", "Low", "High", nullptr};
static const char *const shadow_quality_texts[] = {"Standard", "High", nullptr};
static const char *const fsr_texts[] = {"Off", "Performance", "Balanced", "Quality", "Native AA", nullptr};
static const char *const msaa_texts[] = {"Off", "2x", "4x", "8x", nullptr};
static const char *const motion_blur_texts[] = {"Off", "Low Quality", "High Quality", nullptr};
static const char *const toggle_texts[] = {"Off", "On", nullptr};
static const char *const sdr_gamma_texts[] = {"2.2", "2.4", "sRGB", nullptr};
static const char *const paper_white_texts[] = {"Auto",     "100 nits", "150 nits", "200 nits",
                                                "250 nits", "300 nits", "400 nits", nullptr};

// Without a GPU device the platform has nothing to ask and would only log.
static int platform_supports_hdr(void) { return Kelvo_RenderDeviceGeneration() != 0 && Kelvo_OutputSupportsHdr(); }

static const QorVideoOutputQueries k_platform_queries = {platform_supports_hdr, Kelvo_OutputHdrEnabled};
static const QorVideoOutputQueries *s_queries = &k_platform_queries;

void QorModernVideoOptionsScreen_SetOutputQueries(const QorVideoOutputQueries *queries)
{
    s_queries = queries && queries->supports_hdr && queries->hdr_enabled ? queries : &k_platform_queries;
}

// The byte copies the rows edit.
struct VideoChoices {
    uint8_t window_mode, ssao, shadows, fsr, msaa, motion_blur, amount, hdr, sdr_gamma, paper_white;
};

static uint8_t amount_steps(float amount)
{
    if (!isfinite(amount) || amount <= 0.0f) return 0;
    if (amount >= 1.0f) return AMOUNT_STEPS;
    return (uint8_t)roundf(amount * (float)AMOUNT_STEPS);
}

static VideoChoices choices_of(const QorModernVideoOptions *o)
{
    VideoChoices c;
    c.window_mode = (uint8_t)o->window_mode;
    c.ssao = (uint8_t)o->ssao_quality;
    c.shadows = (uint8_t)o->shadow_quality;
    c.fsr = (uint8_t)o->fsr_upscaling;
    c.msaa = (uint8_t)o->msaa;
    c.motion_blur = (uint8_t)o->motion_blur_quality;
    c.amount = amount_steps(o->motion_blur_amount);
    c.hdr = o->hdr_output ? 1 : 0;
    c.sdr_gamma = (uint8_t)o->sdr_content_gamma;
    c.paper_white = (uint8_t)o->paper_white_nits;
    return c;
}

// Rows 0 to 9; 1 when any changed, with *slider_moved for the amount's own row.
static int draw_choice_rows(QorModernOptionsMenu *m, VideoChoices *c, int *slider_moved)
{
#define CYCLE(field, label, texts, id, disabled) \
    QorModernOptionsMenu_DrawCycleU8(m, &c->field, label, texts, QOR_MENU_TEXT_COUNT(texts), id, disabled)
    int changed = CYCLE(window_mode, "Window Mode", window_mode_texts, ID_WINDOW_MODE, 0);
    changed |= CYCLE(ssao, "SSAO", quality_texts, ID_SSAO, 0);
    changed |= CYCLE(shadows, "Shadow Quality", shadow_quality_texts, ID_SHADOWS, 0);
    changed |= CYCLE(fsr, "FSR Upscaling", fsr_texts, ID_FSR, 0);
    changed |= CYCLE(msaa, "MSAA", msaa_texts, ID_MSAA, 0);
    changed |= CYCLE(motion_blur, "Motion Blur", motion_blur_texts, ID_MOTION_BLUR, 0);
    // Each disabled test is read as its row is drawn: switching motion blur on frees the slider
    // in the same frame.
    *slider_moved = QorModernOptionsMenu_DrawSliderU8(m, &c->amount, "Motion Blur Amount", "0%", "100%", AMOUNT_STEPS,
                                                      c->motion_blur == 0);
    changed |= *slider_moved;
    changed |= CYCLE(hdr, "HDR Output", toggle_texts, ID_HDR, !s_queries->supports_hdr());
    // The output's actual state decides, not row 7: the rows wake once the output has switched.
    const int hdr_inactive = !s_queries->hdr_enabled();
    changed |= QorModernOptionsMenu_DrawCycleU8(m, &c->sdr_gamma, "SDR Content Gamma", sdr_gamma_texts,
                                                SDR_GAMMA_OFFERED, ID_SDR_GAMMA, hdr_inactive);
    changed |= CYCLE(paper_white, "HDR Paper White", paper_white_texts, ID_PAPER_WHITE, !s_queries->hdr_enabled());
#undef CYCLE
    return changed;
}

static void store_choices(const QorModernVideoOptions *read, VideoChoices c, int slider_moved)
{
    // MSAA and FSR cannot run together: the row the user just turned on wins, MSAA first.
    if (c.msaa != read->msaa && c.msaa != 0)
        c.fsr = 0;
    else if (c.fsr != read->fsr_upscaling && c.fsr != 0)
        c.msaa = 0;
    QorModernVideoOptions o = *read;
    o.window_mode = c.window_mode;
    o.ssao_quality = c.ssao;
    o.shadow_quality = c.shadows;
    o.fsr_upscaling = c.fsr;
    o.msaa = c.msaa;
    o.motion_blur_quality = c.motion_blur;
    // An amount between the steps stays exactly as it was unless the slider itself moved.
    if (slider_moved) o.motion_blur_amount = (float)c.amount / (float)AMOUNT_STEPS;
    o.hdr_output = c.hdr ? 1 : 0;
    o.sdr_content_gamma = c.sdr_gamma;
    o.paper_white_nits = c.paper_white;
    QorModernVideoOptions_Set(&o);
}

int32_t QorModernVideoOptionsScreen_Update(int32_t center_x, int32_t *cursor_row)
{
    QorModernOptionsMenu menu;
    if (!QorModernOptionsMenu_Begin(&menu, center_x, VIDEO_TOP_Y, cursor_row, VIDEO_ROWS)) return 0;
    QorModernVideoOptions read;
    QorModernVideoOptions_Get(&read);
    VideoChoices choices = choices_of(&read);
    QorModernOptionsMenu_DrawTitle(&menu, "Velmora Video Options");
    int slider_moved = 0;
    if (draw_choice_rows(&menu, &choices, &slider_moved)) store_choices(&read, choices, slider_moved);
    const int back = QorModernOptionsMenu_DrawAction(&menu, FrontendString_Get(STRING_BACK), ID_BACK, 0);
    if (!back && !QorModernOptionsMenu_TakeEscape(&menu)) return 0;
    QorModernVideoOptions_Flush();
    return 1;
}
