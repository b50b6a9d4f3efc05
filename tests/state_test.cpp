/*
 * Checks that resetGameState discards leftover ships, shots and game mode and rebuilds its
 * one-entry start tables.
 */
#include <gtest/gtest.h>
#include "state/state.h"
TEST(State, ResetCreatesStartTables) {
  ships.assign(3, Ship{});
  shots.push_back(Shot{});
  gameMode = 2;
  resetGameState();
  EXPECT_EQ(ships.size(), 1u);
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(enemyClassChoice.size(), 1u);
  EXPECT_EQ(gameMode, 0);
}
