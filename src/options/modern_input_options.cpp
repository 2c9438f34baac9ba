#include "options/modern_input_options.h"

#include <string.h>

#include "platform/log.h"

static struct {
    QorModernInputOptions defaults;
    QorModernInputOptions current;
    QorModernInputApplyFn apply;
    QorModernInputPersistFn persist;
    int32_t configured;
    int32_t dirty;
} g_modernInputOptions;

int QorModernInputOptions_Validate(const QorModernInputOptions *o)
{
    if (!o) return 0;
    return (o->mouse_mode == 0 || o->mouse_mode == 1) && o->mouse_sensitivity >= 1 && o->mouse_sensitivity <= 9 &&
           o->controller.device.ordinal >= 0 && o->controller.device.ordinal <= 15 &&
           o->controller.rumble_strength >= 0 && o->controller.rumble_strength <= 8;
}

void QorModernInputOptions_Configure(const QorModernInputOptions *shipped_defaults,
                                     const QorModernInputOptions *current, QorModernInputApplyFn apply,
                                     QorModernInputPersistFn persist)
{
    memset(&g_modernInputOptions, 0, sizeof g_modernInputOptions);
    if (shipped_defaults) g_modernInputOptions.defaults = *shipped_defaults;
    if (current) g_modernInputOptions.current = *current;
    g_modernInputOptions.apply = apply;
    g_modernInputOptions.persist = persist;
    g_modernInputOptions.configured = 1;
}

void QorModernInputOptions_Get(QorModernInputOptions *out_options)
{
    if (out_options) *out_options = g_modernInputOptions.current;
}

int QorModernInputOptions_Flush(void)
{
    if (!g_modernInputOptions.dirty || !g_modernInputOptions.persist) return 1;
    char error[1024] = "";
    if (!g_modernInputOptions.persist(&g_modernInputOptions.current, error, sizeof error)) {
        Kelvo_LogWarn("qor.config", "could not save the input options: %s", error);
        return 0;
    }
    g_modernInputOptions.dirty = 0;
    return 1;
}
