/*
 * Answers the 5-5-5 question from the model texture code while a model loads under hardware 3D,
 * else from the display's format code.
 */
#include "frontend/display.h"

#include "classic_render/sw3d.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"

int Display_IsPixelFormat555(void)
{
    if (g_loadingModel && g_useHardware3D) return ModelTexture_IsHardwareFormat555();
    return g_pixelFormatCode == 555;
}
