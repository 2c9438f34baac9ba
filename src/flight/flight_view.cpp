#include "flight/flight_view.h"

int32_t perspShift = 9;
