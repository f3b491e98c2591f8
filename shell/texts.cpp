#include "core/game.h"
#include "text/dot_text.h"

namespace {

DotText* makeText(const char* text, int length, float spacing) {
    DotText* dotText = new DotText;
    dotText->build(text, length, spacing);
    return dotText;
}

} // namespace

void Game::buildTexts() {
    titleText = makeText("KESTRO-BLAST", 12, 0.05f);
    gameStartText = makeText("GAME START", 10, 0.05f);
    pressSpaceText = makeText("PRESS SPACE KEY", 15, 0.05f);
    missileAlertText = makeText("MISSILE ALERT", 13, 0.05f);
    outOfFuelText = makeText("RUN OUT OF FUEL", 15, 0.05f);
    gameOverText = makeText("GAME OVER", 9, 0.05f);
    gameClearText = makeText("GAME CLEAR", 10, 0.05f);
    enemyText = makeText("ENEMY", 5, 0.05f);
    easyText = makeText("EASY", 4, 0.1f);
    normalText = makeText("NORMAL", 6, 0.1f);
    scoreText = makeText("SCORE", 5, 0.1f);
    // The padding makes all three help lines 16 characters wide, so the
    // centred lines line up.
    helpShotText = makeText("    Z - SHOT    ", 16, 0.1f);
    helpHoverText = makeText("SHIFT - HOVERING", 16, 0.1f);
    helpZoomText = makeText("    V - ZOOM    ", 16, 0.1f);
    static const char compass[4] = {'N', 'E', 'S', 'W'};
    for (int i = 0; i < 4; ++i)
        compassTexts[i] = makeText(&compass[i], 1, 0.0f);
    for (int i = 0; i < 10; ++i) {
        const char digit = static_cast<char>('0' + i);
        digitTexts[i] = makeText(&digit, 1, 0.0f);
    }
}
