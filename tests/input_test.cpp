// The key word's two sources: keyboard events and pads merged in one place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/enemy.h"
#include "machines/player.h"
#include "platform/pads/pad_source.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/pause.h"
#include "support/gl_context.h"
#include "support/test_game.h"

namespace {

class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        testGlContext();
        resetInput();
        resetPause();
        setPadSource(&pad);
        game().update(); // set-up, then the title
    }
    void TearDown() override {
        resetInput();
        resetPause();
    }
    Game& game() { return *t.game; }
    void startRun() {
        pad.held = PAD_START;
        stepGame(game());
        pad.held = 0;
        ASSERT_EQ(game().state, Playing);
    }

    TestGame t;
    HeldPadSource pad;
};

} // namespace

TEST(PadKeyBits, EachButtonStandsForItsKey) {
    struct Case {
        int buttons, state, keys;
    };
    const Case cases[] = {
        {PAD_LEFT | PAD_UP | PAD_RIGHT | PAD_DOWN, Playing,
         KEY_LEFT | KEY_UP | KEY_RIGHT | KEY_DOWN},
        {PAD_SOUTH, Playing, KEY_Z},
        {PAD_WEST, Playing, KEY_X},
        {PAD_EAST, Playing, KEY_X},
        {PAD_NORTH, Playing, KEY_V},
        {PAD_BACK, Playing, KEY_ESC},
        {PAD_START, Title, KEY_SPACE},
        {PAD_START, Playing, 0}, // pauses instead
        {PAD_START, GameOver, 0},
        {PAD_LEFT_SHOULDER | PAD_RIGHT_TRIGGER, Playing, 0}, // hover has no key bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(padKeyBits(c.buttons, c.state), c.keys) << "buttons " << c.buttons;
    for (int b : {PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER, PAD_LEFT_TRIGGER, PAD_RIGHT_TRIGGER})
        EXPECT_TRUE(padHovers(b)) << b;
    EXPECT_FALSE(padHovers(PAD_SOUTH | PAD_START | PAD_LEFT));
}

TEST_F(Input, KeyboardAndPadForTheSameBitNeverCancel) {
    startRun();
    enum Source { Key, Pad };
    struct Step {
        Source source;
        bool down;
        int keys; // the key word after the step
    };
    const std::vector<Step> steps = {
        {Key, true, KEY_Z},  {Pad, true, KEY_Z}, {Key, false, KEY_Z}, // the pad still holds it
        {Pad, false, 0},     {Pad, true, KEY_Z}, {Key, true, KEY_Z},
        {Pad, false, KEY_Z}, // the key still holds it
        {Key, false, 0},
    };
    int index = 0;
    for (const Step& s : steps) {
        if (s.source == Key) {
            s.down ? keyDown(game(), 'z', false) : keyUp(game(), 'z', false);
        } else {
            pad.held = s.down ? PAD_SOUTH : 0;
            pollPads(game());
        }
        EXPECT_EQ(game().keys, s.keys) << "step " << index++;
    }
    // Different bits from each side add up.
    specialDown(game(), SPECIAL_LEFT, false);
    pad.held = PAD_NORTH | PAD_DOWN;
    pollPads(game());
    EXPECT_EQ(game().keys, KEY_LEFT | KEY_V | KEY_DOWN);
}

TEST_F(Input, ANewRunLetsGoOfTheKeyboardButNotOfAHeldPad) {
    keyDown(game(), 'z', false);
    pad.held = PAD_START | PAD_NORTH;
    stepGame(game()); // SPACE from Start: the run starts and clears the key word
    ASSERT_EQ(game().state, Playing);
    EXPECT_EQ(game().keys, 0);
    stepGame(game());
    EXPECT_EQ(game().keys, KEY_V)
        << "the pad's buttons come back at the next poll, Start is not SPACE";
    EXPECT_FALSE(pauseControl.paused) << "Start held from the title does not pause";
}

// What happens to a key between two update slots decides what the next
// slot sees: a press counts even when let go before it, a release alone
// does not, and either way the word between slots is the keys held.
TEST_F(Input, AKeyPressedSinceTheLastSlotIsSeenByTheNext) {
    startRun();
    enum Event { Press, Release };
    struct Case {
        const char* name;
        bool heldBefore;
        std::vector<Event> events; // between two slots
        bool seen;                 // by the slot after them
        bool heldAfter;
    };
    const Case cases[] = {
        {"tap", false, {Press, Release}, true, false},
        {"two taps", false, {Press, Release, Press, Release}, true, false},
        {"press", false, {Press}, true, true},
        {"release then press", true, {Release, Press}, true, true},
        {"held", true, {}, true, true},
        {"release", true, {Release}, false, false},
        {"nothing", false, {}, false, false},
    };
    const struct {
        const char* name;
        int bit;
        void (*down)(Game&);
        void (*up)(Game&);
    } keys[] = {
        {"z", KEY_Z, [](Game& g) { keyDown(g, 'z', false); },
         [](Game& g) { keyUp(g, 'z', false); }},
        {"left", KEY_LEFT, [](Game& g) { specialDown(g, SPECIAL_LEFT, false); },
         [](Game& g) { specialUp(g, SPECIAL_LEFT, false); }},
    };
    for (const auto& key : keys) {
        const int bit = key.bit;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key.name) + ": " + c.name);
            c.heldBefore ? key.down(game()) : key.up(game());
            stepGame(game()); // the slot before the events
            for (Event e : c.events)
                e == Press ? key.down(game()) : key.up(game());
            stepGame(game());
            EXPECT_EQ((game().player->controls & bit) != 0, c.seen);
            EXPECT_EQ((game().keys & bit) != 0, c.heldAfter) << "the word after the slot";
            stepGame(game()); // seen once: the slot after sees only what is held
            EXPECT_EQ((game().player->controls & bit) != 0, c.heldAfter);
        }
        key.up(game());
    }
    // A pad holding the same bit keeps it when a tap on the keyboard leaves.
    pad.held = PAD_SOUTH;
    keyDown(game(), 'z', false);
    keyUp(game(), 'z', false);
    stepGame(game());
    EXPECT_EQ(game().keys, KEY_Z);
}

// The taps that matter most: SPACE on the title starts a run, ESC in a run
// (paused or not) goes back to the title, ESC on the title quits.
TEST_F(Input, TappedSpaceAndEscDoWhatHeldOnesDo) {
    const auto tap = [&](int character) {
        keyDown(game(), character, false);
        keyUp(game(), character, false);
        stepGame(game());
    };
    tap(' ');
    ASSERT_EQ(game().state, Playing);
    EXPECT_EQ(game().keys, 0) << "the new run's cleared word";
    tap(27);
    EXPECT_EQ(game().state, Title);
    EXPECT_EQ(t.window.leaveRequests, 0);
    tap(' ');
    ASSERT_EQ(game().state, Playing);
    pauseKeyDown();
    pauseKeyUp();
    stepGame(game());
    ASSERT_TRUE(pauseControl.paused);
    tap('z'); // a paused slot forgets it too
    stepGame(game());
    EXPECT_TRUE(pauseControl.paused);
    EXPECT_EQ(game().keys, 0);
    tap(27);
    EXPECT_FALSE(pauseControl.paused);
    EXPECT_EQ(game().state, Title);
    EXPECT_EQ(t.window.leaveRequests, 0);
    stepGame(game()); // the title's first update, with ESC let go
    tap(27);
    EXPECT_EQ(t.window.leaveRequests, 1);
}

TEST_F(Input, ShoulderOrTriggerHoversAndLettingGoGivesTheKeyboardsAnswer) {
    startRun();
    Player* player = game().player;
    pad.held = PAD_LEFT_TRIGGER;
    pollPads(game());
    EXPECT_TRUE(player->hovering);
    // A special-key event without SHIFT does not end the pad's hover.
    specialDown(game(), SPECIAL_UP, false);
    EXPECT_TRUE(player->hovering);
    pad.held = 0;
    pollPads(game());
    EXPECT_FALSE(player->hovering);

    // SHIFT hovering on the keyboard survives the pad's press and release.
    specialDown(game(), SPECIAL_UP, true);
    pad.held = PAD_RIGHT_SHOULDER;
    pollPads(game());
    pad.held = 0;
    pollPads(game());
    EXPECT_TRUE(player->hovering);
    // An idle pad leaves the keyboard's hovering alone.
    keyboardHovering(game(), false);
    pollPads(game());
    EXPECT_FALSE(player->hovering);
}

TEST_F(Input, RumbleWhenThePlayerIsHitWithFuelLeft) {
    startRun();
    Player* player = game().player;
    player->fuel = player->fuelTarget = 1000;
    struct Case {
        const char* name;
        bool setting;
        int hpLost;
        int fuel;
        int rumbles;
    };
    const Case cases[] = {
        {"hit", true, 5, 1000, 1},
        {"no hit", true, 0, 1000, 0},
        {"empty tank drains", true, 2, 0, 0},
        {"rumble off", false, 5, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pad.rumbles = 0;
        rumbleOnHit = c.setting;
        player->fuel = c.fuel;
        const int before = player->hp;
        player->hp -= c.hpLost;
        rumbleForHit(game(), player, before);
        EXPECT_EQ(pad.rumbles, c.rumbles);
    }
}

TEST_F(Input, RealHitsInARunRumbleOncePerHitFrame) {
    startRun();
    // A fighter of the other side, just ahead, with the player a sitting duck.
    game().enemies->spawn(game().player, 4, 0, 1, 0.0f, -2300.0f, 0.0f, 4.0f, 1.0f, 0, 50, 0);
    Player* player = game().player;
    int hitFrames = 0;
    for (int i = 0; i < 3000 && hitFrames < 3; ++i) {
        player->hp = player->maxHp;
        player->fuel = player->fuelTarget = player->maxFuel;
        const int rumbles = pad.rumbles;
        stepGame(game());
        const bool hit = player->hp < player->maxHp;
        hitFrames += hit;
        EXPECT_EQ(pad.rumbles - rumbles, hit ? 1 : 0) << "frame " << i;
    }
    EXPECT_GE(hitFrames, 3) << "the fighter never hit the player";
}
