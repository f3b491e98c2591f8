// A small controller that plays a whole run through the key word only, as a
// person at the keyboard would: it reads the world to decide and never writes
// game state.
#pragma once

class Game;
class Machine;

class Pilot {
  public:
    enum Choice { Easy, Normal };
    Pilot(Choice difficulty, bool keepAlly) : difficulty(difficulty), keepAlly(keepAlly) {}

    // The keys the pilot holds for the next update (KEY_* bits).
    int decide(const Game& game);
    // New settings for the next run (takes effect as the run starts).
    void choose(Choice d, bool keep) {
        difficulty = d;
        keepAlly = keep;
    }

  private:
    int steerTowards(const Game& game, float x, float y, int keys) const;
    int attack(const Game& game, float x, float y, float distance) const;
    int chooseDifficulty(const Game& game);
    int loseAlly(const Game& game, const Machine& ally);
    int fight(const Game& game);

    Choice difficulty;
    bool keepAlly;
    int frame = 0;
};
