#include "shell/title_screen.h"

#include "core/game.h"
#include "text/dot_text.h"

namespace {

// Digits of a non-negative score, 1 for 0.
int digitCount(int value) {
    int d = 1;
    for (value /= 10; value > 0; value /= 10)
        ++d;
    return d;
}

} // namespace

void drawTitleScreen() {
    Game* game = theGame;
    static const float shadow[4] = {0.2f, 0.35f, 0.65f, 1.0f};
    static const float title[4] = {0.8f, 0.9f, 1.0f, 1.0f};
    static const float prompt[4] = {1.0f, 0.95f, 0.85f, 1.0f};
    static const float plainRun[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    static const float allyLostRun[4] = {0.2f, 0.4f, 0.9f, 1.0f};

    if (game->titleText) {
        // The shadow sits slightly right of and below the title, in half-size dots.
        game->titleText->draw2D(0.05f, 0.45f, 0.07f, 0.5f, shadow);
        game->titleText->draw2D(0.0f, 0.5f, 0.07f, 1.0f, title);
    }
    if (game->pressSpaceText) game->pressSpaceText->draw2D(0.0f, -0.5f, 0.04f, 1.0f, prompt);

    // EASY on the lower left, NORMAL on the lower right; the ally-lost run
    // under the plain one. An empty slot (0) is left out.
    for (int i = 0; i < 4; ++i) {
        const int best = game->bestScores[i];
        if (best == 0) continue;
        const float column = static_cast<float>(i / 2);
        const float y = -0.7f - static_cast<float>(i % 2) * 0.1f;
        const float* colour = (i % 2 == 0) ? plainRun : allyLostRun;
        DotText* label = i < 2 ? game->easyText : game->normalText;
        if (label) label->draw2D(column - 0.75f, y, 0.03f, 1.0f, colour);
        const float d = static_cast<float>(digitCount(best));
        drawNumber(best, column - (d * 0.03f + 0.1f), y, 0.03f, 0.2f, 1.0f, colour);
    }
}
