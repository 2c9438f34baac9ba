/*
 * Keeps the one live record of presentation settings and passes changes on through two host
 * callbacks. Configure fills the record and must run first; Set checks a whole new record, stores
 * it, marks it dirty and hands it to the apply callback; Flush gives a dirty record to the persist
 * callback and clears the mark only when that succeeds. The functions share one static struct and
 * take no lock.
 */
#include "options/modern_video_options.h"

#include <math.h>
#include <string.h>

#include "platform/log.h"

enum { PERSIST_ERROR_BYTES = 512 };

static struct {
    QorModernVideoOptions current;
    QorModernVideoApplyFn apply;
    QorModernVideoPersistFn persist;
    int32_t configured;
    int32_t dirty;
} g_modernVideoOptions;

// The HDR field has no range here: any non-zero value passes, and Configure and Set turn it into
// 1.
int QorModernVideoOptions_IsValid(const QorModernVideoOptions *o)
{
    if (!o) return 0;
    return o->window_mode <= 1 && o->ssao_quality <= 2 && o->shadow_quality <= 1 && o->fsr_upscaling <= 4 &&
           o->msaa <= 3 && !(o->fsr_upscaling && o->msaa) && o->motion_blur_quality <= 2 &&
           isfinite(o->motion_blur_amount) && o->motion_blur_amount >= 0.0f && o->motion_blur_amount <= 1.0f &&
           o->sdr_content_gamma <= 2 && o->paper_white_nits <= 6;
}

// Each field out of its range goes to its first value, and MSAA gives way to FSR.
static void make_valid(QorModernVideoOptions *o)
{
    if (o->window_mode > 1) o->window_mode = 0;
    if (o->ssao_quality > 2) o->ssao_quality = 0;
    if (o->shadow_quality > 1) o->shadow_quality = 0;
    if (o->fsr_upscaling > 4) o->fsr_upscaling = 0;
    if (o->msaa > 3) o->msaa = 0;
    // Runs after both range repairs, so a bad FSR value does not cost the MSAA setting: FSR 7 with
    // MSAA 2 ends as FSR 0 and MSAA 2.
    if (o->fsr_upscaling && o->msaa) o->msaa = 0;
    if (o->motion_blur_quality > 2) o->motion_blur_quality = 0;
    // Written as a negated range test because NaN fails the comparison and so also ends at 0.
    if (!(o->motion_blur_amount >= 0.0f && o->motion_blur_amount <= 1.0f)) o->motion_blur_amount = 0.0f;
    if (o->sdr_content_gamma > 2) o->sdr_content_gamma = 0;
    if (o->paper_white_nits > 6) o->paper_white_nits = 0;
}

void QorModernVideoOptions_Configure(const QorModernVideoOptions *options, QorModernVideoApplyFn apply,
                                     QorModernVideoPersistFn persist)
{
    memset(&g_modernVideoOptions, 0, sizeof g_modernVideoOptions);
    if (!QorModernVideoOptions_IsValid(options)) {
        Kelvo_LogError("qor.config", "cannot configure invalid modern video options");
        // A bad record still configures the module, made valid: left unconfigured, every change
        // of the run and the host's full-screen toggle would be dropped.
        if (!options) return;
    }
    g_modernVideoOptions.current = *options;
    make_valid(&g_modernVideoOptions.current);
    if (g_modernVideoOptions.current.hdr_output) g_modernVideoOptions.current.hdr_output = 1;
    g_modernVideoOptions.apply = apply;
    g_modernVideoOptions.persist = persist;
    g_modernVideoOptions.configured = 1;
}

void QorModernVideoOptions_Get(QorModernVideoOptions *out_options)
{
    if (out_options) *out_options = g_modernVideoOptions.current;
}

int QorModernVideoOptions_Set(const QorModernVideoOptions *options)
{
    if (!g_modernVideoOptions.configured || !QorModernVideoOptions_IsValid(options)) return 0;
    QorModernVideoOptions next = *options;
    if (next.hdr_output) next.hdr_output = 1;
    // Comparing bytes works because the record has no padding. An HDR value of 5 was made 1 above,
    // so it is no change against a stored 1.
    if (memcmp(&next, &g_modernVideoOptions.current, sizeof next) == 0) return 1;
    g_modernVideoOptions.current = next;
    g_modernVideoOptions.dirty = 1;
    // The record is stored and marked before the callback runs, so a Get from inside it already
    // sees the new values.
    if (g_modernVideoOptions.apply) g_modernVideoOptions.apply(&g_modernVideoOptions.current);
    return 1;
}

int QorModernVideoOptions_Flush(void)
{
    if (!g_modernVideoOptions.configured || !g_modernVideoOptions.dirty) return 1;
    if (!g_modernVideoOptions.persist) {
        Kelvo_LogWarn("qor.config", "modern video options are dirty but no persistence callback is registered");
        return 0;
    }
    // Starts empty so that a callback that fails without writing a message gets the fallback text.
    char error[PERSIST_ERROR_BYTES] = "";
    if (!g_modernVideoOptions.persist(&g_modernVideoOptions.current, error, sizeof error)) {
        error[sizeof error - 1] = 0;
        Kelvo_LogError("qor.config", "%s",
                       error[0] ? error : "could not persist modern video options to user configuration");
        return 0;  // still dirty: the next flush tries again
    }
    g_modernVideoOptions.dirty = 0;
    return 1;
}

int QorModernVideoOptions_IsDirty(void) { return g_modernVideoOptions.dirty; }
