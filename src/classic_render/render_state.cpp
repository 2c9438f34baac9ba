#include "classic_render/render_state.h"

ObjRenderState *g_objRenderState;
