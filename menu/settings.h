// Settings window.
#pragma once
void openSettings();
void applySelectorRule();
