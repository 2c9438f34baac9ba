// The front end's streamed wave voice.
#pragma once

// Stops and frees the stream. Until the wave stream is built: does nothing.
void FrontendWaveStream_Shutdown(void);
