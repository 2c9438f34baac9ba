#include "options/controller_mapping.h"

#include "options/modern_input_options.h"

static QorControllerOptions mapping_options;

void QorControllerMapping_SetOptions(const QorControllerOptions *options)
{
    if (options) mapping_options = *options;
}
