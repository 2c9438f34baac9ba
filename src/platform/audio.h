// The software audio mixer's device side. Without a device every mixer call does nothing.
#pragma once

int Kelvo_AudioInit(void);
void Kelvo_AudioShutdown(void);
void Kelvo_AudioSetPaused(int paused);
int Kelvo_AudioAvailable(void);
