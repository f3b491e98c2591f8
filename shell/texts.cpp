/*
 * Makes the dot-drawn texts of the game. keyHintTexts turns the key bindings into strings,
 * buildKeyHintTexts turns those strings into DotText objects, and buildTexts makes the fixed
 * words, compass letters and digits and calls buildKeyHintTexts on the way. The key hints delete
 * the objects they replace, so they can be rebuilt on their own after a binding changes.
 */
#include "shell/texts.h"

#include "core/game.h"
#include "settings/key_bindings.h"
#include "text/dot_text.h"

namespace {

DotText* makeText(const char* text, int length, float spacing) {
    DotText* dotText = new DotText;
    dotText->build(text, length, spacing);
    return dotText;
}

DotText* makeText(const std::string& text, float spacing) {
    return makeText(text.data(), static_cast<int>(text.size()), spacing);
}

// The help lines are padded to 16 characters, so the centred lines line up;
// a long key name loses the spaces around the dash first.
constexpr size_t kHelpWidth = 16;
// "Z - SHOT" has 8 characters and gets 4 spaces on each side; of an odd remainder the right side
// takes the extra one. "LSHIFT - HOVERING" would be 17, so it becomes "LSHIFT-HOVERING" with one
// space after it. The early return for full lines keeps the unsigned subtraction below from
// wrapping.
std::string helpLine(const char* key, const char* action) {
    std::string line = std::string(key) + " - " + action;
    if (line.size() > kHelpWidth) line = std::string(key) + "-" + action;
    if (line.size() >= kHelpWidth) return line;
    const size_t left = (kHelpWidth - line.size()) / 2;
    const size_t right = kHelpWidth - line.size() - left;
    return std::string(left, ' ') + line + std::string(right, ' ');
}

} // namespace

KeyHintTexts keyHintTexts(const KeyBindings& b) {
    KeyHintTexts texts;
    texts.pressStart = std::string("PRESS ") + b.hintNames[ActionStart] + " KEY";
    texts.shot = helpLine(b.hintNames[ActionShot], "SHOT");
    texts.hover = helpLine(b.hintNames[ActionHover], "HOVERING");
    texts.zoom = helpLine(b.hintNames[ActionZoom], "ZOOM");
    return texts;
}

void Game::buildKeyHintTexts() {
    const KeyHintTexts hints = keyHintTexts(keyBindings());
    DotText** texts[] = {&pressSpaceText, &helpShotText, &helpHoverText, &helpZoomText};
    const std::string* lines[] = {&hints.pressStart, &hints.shot, &hints.hover, &hints.zoom};
    const float spacing[] = {0.05f, 0.1f, 0.1f, 0.1f};
    for (int i = 0; i < 4; ++i) {
        // Deleting null does nothing, so the first build works too, as long as the pointers start
        // out null.
        delete *texts[i];
        *texts[i] = makeText(*lines[i], spacing[i]);
    }
}

void Game::buildTexts() {
    titleText = makeText("KESTRO-BLAST", 12, 0.05f);
    gameStartText = makeText("GAME START", 10, 0.05f);
    missileAlertText = makeText("MISSILE ALERT", 13, 0.05f);
    outOfFuelText = makeText("RUN OUT OF FUEL", 15, 0.05f);
    gameOverText = makeText("GAME OVER", 9, 0.05f);
    gameClearText = makeText("GAME CLEAR", 10, 0.05f);
    enemyText = makeText("ENEMY", 5, 0.05f);
    easyText = makeText("EASY", 4, 0.1f);
    normalText = makeText("NORMAL", 6, 0.1f);
    scoreText = makeText("SCORE", 5, 0.1f);
    buildKeyHintTexts();
    static const char compass[4] = {'N', 'E', 'S', 'W'};
    for (int i = 0; i < 4; ++i)
        compassTexts[i] = makeText(&compass[i], 1, 0.0f);
    for (int i = 0; i < 10; ++i) {
        const char digit = static_cast<char>('0' + i);
        digitTexts[i] = makeText(&digit, 1, 0.0f);
    }
}
