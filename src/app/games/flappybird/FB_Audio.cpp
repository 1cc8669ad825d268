/*
 * Forwards each named sound to the shared player: music through its music calls, effects through
 * PlayOnce.
 */
#include "app/games/flappybird/FB_Audio.h"

void FB_Audio::PlayBackgroundMusic() { PlayMusic(backgroundMusic); }
void FB_Audio::PauseBackgroundMusic() { PauseMusic(); }
void FB_Audio::StopBackgroundMusic() { StopMusic(); }
void FB_Audio::PlayDie() { PlayOnce(die); }
void FB_Audio::PlayHit() { PlayOnce(hit); }
void FB_Audio::PlaySwoosh() { PlayOnce(swoosh); }
void FB_Audio::PlayPoint() { PlayOnce(point); }
