#include "audio/music.h"

// Does nothing until the interactive music is built.
void Music_PauseIfInitialized(void) {}
// Does nothing until the interactive music is built.
void Music_ResumeIfInitialized(void) {}
// Does nothing until the interactive music is built.
void Music_SetState(int32_t state) { (void)state; }
