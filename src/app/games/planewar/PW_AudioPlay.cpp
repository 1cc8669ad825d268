/*
 * Turns each named request into one inherited player call, passing the current clip name where
 * playback starts.
 */
#include "app/games/planewar/PW_AudioPlay.h"

void PW_AudioPlay::PlayBackgroundMusic() { PlayMusic(backgroundMusicClip); }
void PW_AudioPlay::PauseBackgroundMusic() { PauseMusic(); }
void PW_AudioPlay::StopBackgroundMusic() { StopMusic(); }
void PW_AudioPlay::PlayBoom() { PlayOnce(boom); }
void PW_AudioPlay::PlayBullet() { PlayOnce(bullet); }
