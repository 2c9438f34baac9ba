#include "classic_render/render_state.h"

ObjectRenderState *g_objRenderState;
