// Match set-up window and enemy configuration.
#pragma once
void openMatchSetup(int kind);
void onPlayerCountChanged();
void openEnemyConfig(int count);
void storeEnemyChoices();
