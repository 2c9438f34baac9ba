// The presentation-layer calls of the movie player and the movie task.
#pragma once

#include "platform/render_backend.h"
#include "platform/surface.h"
