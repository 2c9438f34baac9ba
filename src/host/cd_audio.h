// CD audio: the game's calls keep their shape; there is no CD audio in this system.
#pragma once

int CDAudio_CloseDevice(void);
int CDAudio_SuspendPlayback(void);
// Always succeeds, which is what its callers expect after a movie.
int CDAudio_RequestResumePlayback(void);
