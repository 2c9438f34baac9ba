#include "audio/frontend_wave_stream.h"

void FrontendWaveStream_Shutdown(void) {}
void FrontendWaveStream_Update(void) {}
