// The root object of the game: every world object of a run, the texts, the
// sounds, the best scores and the state machine that walks set-up, title,
// play and the result screens.
#pragma once

#include <cstdint>

class Camera;
class Player;
class Enemy;
class Field;
class Item;
class DotText;
class SoundBank;
class MusicStream;

enum GameState { Playing = 0, GameOver = 1, GameClear = 2, Title = 3, SetUp = 4 };

// Key word bits; every machine's control word uses the same values.
enum : int {
    KEY_LEFT = 1,
    KEY_UP = 2,
    KEY_RIGHT = 4,
    KEY_DOWN = 8,
    KEY_Z = 16,
    KEY_X = 32,
    KEY_V = 128,
    KEY_SPACE = 256,
    KEY_ESC = 512,
};

class Game {
  public:
    int state;
    int stateFrames;
    int playFrames;
    int score;
    int bestScores[4]; // 0 EASY, 1 EASY ally lost, 2 NORMAL, 3 NORMAL ally lost
    int difficulty;    // 0 not chosen, 1 NORMAL, 2 EASY
    bool allyLost;
    unsigned int cloudTexture; // GL texture name, 0 until set-up
    unsigned char* cloudImage; // the texture's pixels made ahead of set-up, until uploaded
    int stagePhase;
    int stageWaitKills;
    int stageKillThreshold;
    int keys;
    SoundBank* sounds;
    MusicStream* music;
    Camera* camera;
    Player* player;
    Enemy* enemies;
    Field* field;
    Item* items;
    DotText* titleText;
    DotText* gameStartText;
    DotText* pressSpaceText;
    DotText* missileAlertText;
    DotText* outOfFuelText;
    DotText* gameOverText;
    DotText* gameClearText;
    DotText* enemyText;
    DotText* easyText;
    DotText* normalText;
    DotText* scoreText;
    DotText* helpShotText;
    DotText* helpHoverText;
    DotText* helpZoomText;
    DotText* compassTexts[4]; // N, E, S, W
    DotText* digitTexts[10];  // "0" .. "9"

    Game();
    ~Game();
    void update();
    void newGame();
    void handleInput();
    void loadScores();
    void saveScores();
    void buildTexts();
    // The texts that name keys, again from the current bindings (at the
    // set-up update, and whenever the bindings change).
    void buildKeyHintTexts();
    // The cloud image without GL (about 4.4 ms), for any thread before the
    // set-up update, which then only uploads it. It draws its 87040 numbers
    // from the shared generator at once instead of in the update: a caller
    // must draw no other number in between.
    void prepareCloudImage();
    // Uploads the prepared image, or makes it first if there is none.
    void buildCloudTexture();
    void drawFrame();

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
};

extern Game* theGame;

// Slot of the current run in bestScores.
int scoreSlot(int difficulty, bool allyLost);
