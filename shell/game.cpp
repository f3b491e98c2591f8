#include "core/game.h"

#include <GL/gl.h>

#include "audio/music_stream.h"
#include "audio/sound_bank.h"
#include "core/camera.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "platform/window/window_system.h"
#include "projectiles/item.h"
#include "projectiles/particle.h"
#include "text/dot_text.h"
#include "world/field.h"
#include "world/stage.h"

Game* theGame = nullptr;

namespace {
// The music file beside the executable; every stream of the program plays it.
const char* const kMusicFile = "snd/bgm.ogg";
// Length of a result screen, in frames.
const int kResultFrames = 300;
// Particle pools kept ready for machines (96 kB of address space each, only
// the slots a run writes to become resident): the fortress wave alone brings
// 59 machines in one frame, and the busiest of the pilot's runs (NORMAL, ally
// lost, cleared) peaks at about 280 machines at once. With all of them
// reserved up front, memory stays level from the first run.
const int kParticlePoolReserve = 288;
} // namespace

int scoreSlot(int difficulty, bool allyLost) {
    return (difficulty == 2 ? 0 : 2) + (allyLost ? 1 : 0);
}

Game::Game()
    : state(SetUp), stateFrames(0), playFrames(0), score(0), bestScores{0, 0, 0, 0}, difficulty(2),
      allyLost(false), cloudTexture(0), cloudImage(nullptr), stagePhase(0), stageWaitKills(0),
      stageKillThreshold(0), keys(0), sounds(nullptr), music(nullptr), camera(nullptr),
      player(nullptr), enemies(nullptr), field(nullptr), items(nullptr), titleText(nullptr),
      gameStartText(nullptr), pressSpaceText(nullptr), missileAlertText(nullptr),
      outOfFuelText(nullptr), gameOverText(nullptr), gameClearText(nullptr), enemyText(nullptr),
      easyText(nullptr), normalText(nullptr), scoreText(nullptr), helpShotText(nullptr),
      helpHoverText(nullptr), helpZoomText(nullptr), compassTexts{}, digitTexts{} {
    ParticlePool::reserve(kParticlePoolReserve);
    sounds = new SoundBank();
    music = new MusicStream(kMusicFile);
    camera = new Camera();
    player = new Player();
    enemies = new Enemy();
    player->next = enemies;
    field = new Field();
    items = new Item();
    loadScores();
    saveScores();
}

Game::~Game() {
    delete sounds;
    delete music;
    delete camera;
    delete player;
    if (enemies) enemies->destroyEnemies();
    delete enemies;
    delete field;
    if (items) items->destroyChain();
    delete items;
    if (cloudTexture != 0) {
        GLuint name = cloudTexture;
        glDeleteTextures(1, &name);
    }
    delete[] cloudImage;
    DotText* texts[] = {titleText,     gameStartText, pressSpaceText, missileAlertText,
                        outOfFuelText, gameOverText,  gameClearText,  enemyText,
                        easyText,      normalText,    scoreText,      helpShotText,
                        helpHoverText, helpZoomText};
    for (DotText* t : texts)
        delete t;
    for (DotText* t : compassTexts)
        delete t;
    for (DotText* t : digitTexts)
        delete t;
}

void Game::newGame() {
    delete music;
    music = new MusicStream(kMusicFile);
    music->loopStart = 0.0;
    music->loopEnd = 52.97;

    delete camera;
    delete player;
    enemies->destroyEnemies();
    delete enemies;
    delete field;
    items->destroyChain();
    delete items;

    camera = new Camera();
    player = new Player();
    enemies = new Enemy();
    player->next = enemies;
    player->position[0] = 0.0f;
    player->position[1] = -2500.0f;
    player->position[2] = 0.0f;
    field = new Field(); // reseeds the shared generator: every run draws the same numbers
    items = new Item();

    stateFrames = 0;
    difficulty = 0;
    keys = 0;
    playFrames = 0;
    stagePhase = 0;
    allyLost = false;
    score = 0;
}

void Game::handleInput() {
    // The key word seen by the previous call: the player's controls still
    // hold it (0 for a player created since).
    static int previousKeys = 0;
    const int held = keys; // newGame below clears keys; ESC still counts
    previousKeys = player->controls;
    player->controls = held;

    camera->handleZoomKey((held & KEY_V) != 0);

    if (state == Title && (held & KEY_SPACE)) {
        newGame();
        state = Playing;
        stateFrames = 0;
    }

    if (held & KEY_ESC) {
        if (state != Title) {
            // A result screen skipped keeps the finished run's score, as
            // when it runs out; a run left in play is abandoned unsaved.
            if (state == GameOver || state == GameClear) saveScores();
            state = Title;
            stateFrames = 0;
            return;
        }
        if (!(previousKeys & KEY_ESC)) windowSystem().leaveMainLoop();
    }
}

void Game::update() {
    ++stateFrames;

    switch (state) {
    case SetUp:
        buildTexts();
        buildCloudTexture();
        state = Title;
        break;
    case Title:
        music->finish(); // the run's music plays out what is queued and fades
        handleInput();
        player->heading += 0.1f; // one full turn of the title view in 3600 frames
        break;
    case Playing:
        ++playFrames;
        music->update();
        runStage();
        for (Machine* m = player; m; m = m->next)
            m->missileAlert = false;
        handleInput();
        player->fly();
        items->pruneItems();
        break;
    case GameOver:
    case GameClear:
        music->update();
        handleInput();
        player->fly();
        items->pruneItems();
        if (stateFrames > kResultFrames) {
            saveScores();
            stateFrames = 0;
            state = Title;
        }
        break;
    default:
        break;
    }

    camera->followPlayer(*theGame->player);
    if (state != Title) {
        enemies->think();
        enemies->updateEnemies();
    }
    field->updateWindow(camera->position[0], camera->position[1], camera->position[2]);
    // The view shake of the frames drawn after this update, taken here so
    // that drawing draws no number: a frame skipped, drawn twice or drawn
    // while paused leaves the run as it is.
    if (state != SetUp)
        camera->computeShake(player->hitFrames, player->lastHitPower, camera->shake);
}
