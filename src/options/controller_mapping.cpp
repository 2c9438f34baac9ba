#include "options/controller_mapping.h"

#include "options/modern_input_options.h"

static QorControllerOptions mapping_options;

void QorControllerMapping_SetOptions(const QorControllerOptions *options)
{
    if (options) mapping_options = *options;
}

int QorControllerMapping_ConsumeSelectionChange(void) { return 0; }

void QorControllerMapping_CopySelectedActions(uint8_t out_actions[40])
{
    for (int i = 0; i < 40; i++) out_actions[i] = 0;
}

void QorModernControllerOptionsScreen_ResetCapture(void) {}
