#include "frontend/frontend_color.h"

// Purple, amber, blue, brown, teal.
const uint32_t g_indexedColors[FRONTEND_INDEXED_COLORS] = {0xFF7020C0, 0xFFB97A00, 0xFF2A3891, 0xFF401408, 0xFF004040};

uint32_t FrontendColor_GetIndexed(int32_t index)
{
    if (index < 0) index = 0;
    if (index >= FRONTEND_INDEXED_COLORS) index = FRONTEND_INDEXED_COLORS - 1;
    return g_indexedColors[index];
}
