// The front end's streamed wave voice.
#pragma once

// Stops and frees the stream. Until the wave stream is built: does nothing.
void FrontendWaveStream_Shutdown(void);
// One step of the stream; the file streamer's service calls it after every step. Until the wave
// stream is built: does nothing.
void FrontendWaveStream_Update(void);
