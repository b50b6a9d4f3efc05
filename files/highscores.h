// Survival highscores.
#pragma once
// Declares the highscore file name and the name entry, storing and table functions.
constexpr const char* highscoreFileName = "Kaperwind-Highscore.prefs";
void enterHighscoreName();
void storeHighscore();
void showHighscores();
