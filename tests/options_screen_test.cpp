// The OPTIONS screen driven as the key callbacks and the update slot drive
// it: where it opens, what its items change at once, how a key is bound
// (conflicts, refusals, cancel) and what reaches settings.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "audio/sound_volume.h"
#include "core/display.h"
#include "platform/pads/pad_source.h"
#include "settings/key_bindings.h"
#include "settings/settings_store.h"
#include "settings/sound_settings.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/options_screen.h"
#include "shell/pause.h"
#include "support/gl_context.h"
#include "support/test_game.h"

namespace {

// Codes for the special-key callbacks, sent by press() with its first argument true. Character
// keys travel on the other path under their own codes: 27 is ESC, 13 Enter, 26 CTRL+Z. The flag
// matters because the two ranges overlap: 100 is Left as a special key but 'd' as a character.
constexpr int kF1 = 1, kF11 = 11, kShiftL = 112, kDown = 103, kRight = 102;

// Reads in binary so that a comparison covers line ends too. A file that cannot be opened gives
// the same empty string as an empty one, so use exists() to tell whether a file was written.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Input, pause, screen, volume, key bindings and settings store are reached through free functions
// and not through the game object, so they outlive a test. SetUp and TearDown both put them back
// to defaults; state added to the screen's surroundings needs the same in both places.
class OptionsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        testGlContext(); // the set-up update uploads the cloud texture
        resetInput();
        resetPause();
        resetOptionsScreen();
        soundVolume() = SoundVolume{};
        setKeyBindings(bindKeys(KeyLists()));
        setPadSource(&pad);
        path = t.folder + "settings.ini";
        useFile("");
        game().update(); // set-up, then the title
    }
    void TearDown() override {
        resetInput();
        resetPause();
        resetOptionsScreen();
        soundVolume() = SoundVolume{};
        setKeyBindings(bindKeys(KeyLists()));
        // Takes the store off this test's path and values, so a later change cannot be written to
        // this test's file.
        startSettingsStore("", Settings());
    }
    Game& game() { return *t.game; }

    // Starts the run's settings from this file text ("" = no file yet).
    void useFile(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // loadSettings reads it. With no text an existing file is left alone; a test that needs a
        // fresh start must remove it first.
        if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
        const SettingsRead read = loadSettings(path);
        // The loaded values go to three places: the store that the screen writes through, the
        // controls and the sound. Leaving one out would let the screen show a value the game does
        // not use.
        startSettingsStore(path, read.values);
        useControlSettings(read.values);
        useSoundSettings(read.values);
    }
    // A press and release, one update slot after each.
    void press(bool special, int code) {
        special ? specialDown(game(), code, false) : keyDown(game(), code, false);
        stepGame(game());
        special ? specialUp(game(), code, false) : keyUp(game(), code, false);
        stepGame(game());
    }
    // held is a mask of buttons. The bit stays set for one slot and is clear in the next, so two
    // calls in a row count as two separate presses.
    void pressPad(int button) {
        pad.held |= button;
        stepGame(game());
        pad.held &= ~button;
        stepGame(game());
    }
    // Moves down to the item whose line starts with `label`.
    void select(const std::string& label) {
        // Matches the start of the line because a line also carries its value, as in "SHOT W". The
        // limit of 40 ends the search when no item has the label. FAIL() leaves this helper but
        // not the calling test.
        for (int i = 0; i < 40; ++i) {
            const OptionsScreenView view = optionsScreenView();
            if (view.items[view.selected].rfind(label, 0) == 0) return;
            press(true, kDown);
        }
        FAIL() << "no item " << label;
    }
    std::string item(const std::string& label) {
        const OptionsScreenView view = optionsScreenView();
        for (int i = 0; i < view.itemCount; ++i)
            if (view.items[i].rfind(label, 0) == 0) return view.items[i];
        return "";
    }
    // The ASSERT returns from this helper alone; the test that called it runs on.
    void startRun() {
        press(false, ' ');
        ASSERT_EQ(game().state, Playing);
    }

    TestGame t;
    HeldPadSource pad;
    std::string path;
};

} // namespace

TEST_F(OptionsScreen, OpensOnTheTitleAndInThePauseOnly) {
    press(false, 'o');
    EXPECT_TRUE(optionsScreenOpen()) << "O on the title";
    const int frames = game().stateFrames;
    stepGame(game());
    EXPECT_EQ(game().stateFrames, frames) << "the title stands still under the screen";
    press(false, 27);
    EXPECT_FALSE(optionsScreenOpen());
    EXPECT_EQ(t.window.leaveRequests, 0) << "ESC closed the screen, it did not leave the game";

    press(true, kF1);
    EXPECT_TRUE(optionsScreenOpen()) << "F1 on the title";
    pressPad(PAD_EAST);
    EXPECT_FALSE(optionsScreenOpen()) << "the pad's East button goes back";
    pressPad(PAD_WEST);
    EXPECT_TRUE(optionsScreenOpen()) << "the pad's West button on the title";
    pressPad(PAD_BACK);
    EXPECT_FALSE(optionsScreenOpen());

    startRun();
    press(false, 'o');
    EXPECT_FALSE(optionsScreenOpen()) << "not in a run in play";
    pressPad(PAD_WEST);
    EXPECT_FALSE(optionsScreenOpen()) << "West fires missiles in a run";

    press(false, 'p');
    ASSERT_TRUE(pauseControl.paused);
    press(false, 'o');
    EXPECT_TRUE(optionsScreenOpen()) << "O in the pause";
    // ESC held past the close: its auto-repeat must not resume and abandon the run.
    keyDown(game(), 27, false);
    stepGame(game());
    // Auto-repeat arrives as a release and a press within one slot, so no slot ever sees the key
    // up. The real release is the keyUp after the loop.
    for (int i = 0; i < 5; ++i) {
        keyUp(game(), 27, false);
        keyDown(game(), 27, false);
        stepGame(game());
    }
    keyUp(game(), 27, false);
    stepGame(game());
    EXPECT_FALSE(optionsScreenOpen());
    EXPECT_TRUE(pauseControl.paused);
    EXPECT_EQ(game().state, Playing);
}

TEST_F(OptionsScreen, OBoundToAnActionDoesThatActionAndF1StillOpens) {
    KeyLists lists;
    lists.list[ActionShot] = "o";
    setKeyBindings(bindKeys(lists));
    press(false, 'o');
    EXPECT_FALSE(optionsScreenOpen());
    press(true, kF1);
    EXPECT_TRUE(optionsScreenOpen());
}

TEST_F(OptionsScreen, ChangesApplyAtOnceAndReachTheFile) {
    useFile("# mine\nmusic_volume = 70\n");
    press(false, 'o');
    select("MUSIC VOLUME");
    press(true, kRight);
    EXPECT_EQ(soundVolume().music, 80);
    EXPECT_EQ(item("MUSIC VOLUME"), "MUSIC VOLUME 80");
    // Looks at the start of the file only: the player's comment must survive and the value change
    // on its own line, while further lines may follow.
    const std::string text = readAll(path);
    EXPECT_EQ(text.rfind("# mine\nmusic_volume = 80\n", 0), 0u) << text;

    select("EFFECTS VOLUME");
    press(true, 100); // left
    EXPECT_EQ(soundVolume().effects, 90);
    select("PAUSE ON FOCUS LOSS");
    press(false, 13);
    EXPECT_FALSE(pauseControl.onFocusLoss);
    select("FULLSCREEN");
    press(false, 13);
    EXPECT_TRUE(t.window.isFullscreen);
    // Reads the file again instead of asking the store, which proves that the changes were written
    // and can be loaded.
    const Settings written = loadSettings(path).values;
    EXPECT_EQ(written.effectsVolume, 90);
    EXPECT_FALSE(written.pauseOnFocusLoss);
    EXPECT_TRUE(written.fullscreen);

    // A tap chooses the item on its row: the rows are 0.06 apart from y = 0.74 down.
    const OptionsScreenView view = optionsScreenView();
    int music = 0;
    while (music < view.itemCount && view.items[music].rfind("MUSIC", 0) != 0)
        ++music;
    // The extra 0.02 keeps the tap off the row's exact line but within half a row, 0.03. For index
    // 2 that is 0.74 - 0.12 + 0.02 = 0.64. A tap on a volume raises it one step, here from 80 to
    // 90.
    optionsTap(game(), 0.0f, 0.74f - static_cast<float>(music) * 0.06f + 0.02f);
    EXPECT_EQ(soundVolume().music, 90);

    select("RESET EVERY SETTING");
    press(false, 13);
    EXPECT_EQ(soundVolume().music, 90) << "asks first";
    press(false, 13);
    EXPECT_EQ(soundVolume().music, 100);
    EXPECT_TRUE(pauseControl.onFocusLoss);
    EXPECT_FALSE(t.window.isFullscreen);
    EXPECT_TRUE(loadSettings(path).values == Settings());
}

TEST_F(OptionsScreen, BindingAKeyResolvesConflictsOrSaysWhyNot) {
    // Each row starts with shot on "z". Taking 'v' leaves zoom with no key, so zoom receives
    // shot's old "z"; taking Shift_L leaves hover Shift_R, so nothing is handed back. The last
    // three rows must leave shot as it was.
    const struct {
        const char* name;
        bool special;
        int code;
        const char* shot;  // the shot list afterwards
        int other;         // an action the key was taken from, or -1
        const char* after; // that action's list afterwards
        const char* said;  // part of the message
    } cases[] = {
        {"a free key", false, 'W', "w", -1, "", ""},
        {"zoom's only key: swapped", false, 'v', "v", ActionZoom, "z", "SWAPPED - ZOOM IS NOW Z"},
        {"one of hover's two keys", true, kShiftL, "Shift_L", ActionHover, "Shift_R",
         "HOVER KEEPS ITS OTHER KEYS"},
        {"F11", true, kF11, "z", -1, "", "F11 ALWAYS TOGGLES FULLSCREEN"},
        {"CTRL+Z", false, 26, "z", -1, "", "CANNOT NAME THAT KEY"},
        {"ESC cancels", false, 27, "z", -1, "", "NO KEY CHANGED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because useFile("") does not delete: the previous row's binding would be loaded
        // again, and the exists() check below would find its file.
        std::filesystem::remove(path);
        useFile("");
        // The previous row ends with the screen still open, so it is closed here before 'o' is
        // pressed to open it.
        resetOptionsScreen();
        press(false, 'o');
        select("SHOT");
        press(false, 13);
        EXPECT_EQ(item("SHOT"), "SHOT PRESS A KEY");
        press(c.special, c.code);
        const OptionsScreenView view = optionsScreenView();
        const Settings& now = settingsStore().values;
        EXPECT_EQ(now.keys.list[ActionShot], c.shot);
        if (c.other >= 0) {
            EXPECT_EQ(now.keys.list[c.other], c.after);
        }
        // Both message lines are joined with a space, so the expected phrase may run across the
        // break.
        EXPECT_NE((view.message[0] + " " + view.message[1]).find(c.said), std::string::npos)
            << view.message[0] << " / " << view.message[1];
        EXPECT_TRUE(optionsScreenOpen()) << "ESC while waiting only cancels";
        // What is bound is what the game does, and what the file says.
        const bool changed = std::string(c.shot) != "z";
        // A refused or cancelled key must not even create the file.
        EXPECT_EQ(std::filesystem::exists(path), changed);
        if (changed) {
            EXPECT_TRUE(loadSettings(path).values.keys == now.keys);
        }
        // 'z' stays bound when shot kept it or zoom received it. After 'W' or Shift_L no action
        // holds it, and its mask must be 0.
        EXPECT_EQ(keyBindings().character['z'] != 0, !changed || c.other == ActionZoom);
    }
}

TEST_F(OptionsScreen, TheKeyThatStartedTheWaitIsNotTakenAsTheNewOne) {
    press(false, 'o');
    select("SHOT");
    // Not press(), which would release Enter before the repeats begin.
    keyDown(game(), 13, false);
    stepGame(game());
    for (int i = 0; i < 3; ++i) { // Enter held: auto-repeat
        keyUp(game(), 13, false);
        keyDown(game(), 13, false);
        stepGame(game());
    }
    keyUp(game(), 13, false);
    stepGame(game());
    EXPECT_EQ(item("SHOT"), "SHOT PRESS A KEY");
    press(false, 'w');
    EXPECT_EQ(item("SHOT"), "SHOT W");
    // The entry is a mask with one bit per action, so equality also shows that no other action
    // answers to 'w'.
    EXPECT_EQ(keyBindings().character['w'], 1 << ActionShot);
}

TEST_F(OptionsScreen, AFileWithALineTheGameDoesNotKnowIsLeftAsItIs) {
    const std::string text = "music_volume = 70\nfrobnicate = 3\n";
    useFile(text);
    press(false, 'o');
    select("MUSIC VOLUME");
    press(true, kRight);
    EXPECT_EQ(soundVolume().music, 80) << "the change holds for this run";
    EXPECT_EQ(readAll(path), text);
    EXPECT_EQ(optionsScreenView().fileNote,
              "SETTINGS FILE HAS LINES THE GAME DOES NOT KNOW - KEPT FOR THIS RUN");
}

TEST_F(OptionsScreen, ATapOnTheCanvasChoosesTheItemUnderIt) {
    useFile("music_volume = 70\n");
    press(false, 'o');
    const OptionsScreenView view = optionsScreenView();
    int music = 0;
    while (music < view.itemCount && view.items[music].rfind("MUSIC", 0) != 0)
        ++music;
    // A wide window: the 960 x 720 picture between bars of 160 pixels.
    display().setWindowSize(1280, 720);
    // Turns the row's height, which runs from 1 at the top to -1 at the bottom, into a pixel
    // counted downwards. Index 2 gives 0.62, then 0.19 * 720 = 136.8, cut to 136.
    const float rowY = 0.74f - static_cast<float>(music) * 0.06f;
    const int y = static_cast<int>((1.0f - rowY) / 2.0f * 720.0f);
    optionsTapAtPixel(game(), 100, y); // on the bar
    EXPECT_EQ(soundVolume().music, 70);
    // 640 is the middle of the window, well inside the picture that spans 160 to 1120; the same
    // height at x = 100 did nothing.
    optionsTapAtPixel(game(), 640, y);
    EXPECT_EQ(soundVolume().music, 80);
    // display() is shared as well, so the wide window must not stay for later tests.
    display().setWindowSize(640, 480);
}

TEST_F(OptionsScreen, AKeyTappedJustBeforeOpeningIsNotPlayedAfterClosing) {
    // No slot runs between these calls and the 'o', so the tap is still waiting when the screen
    // opens.
    keyDown(game(), ' ', false); // SPACE tapped inside the slot that opens the screen
    keyUp(game(), ' ', false);
    press(false, 'o');
    ASSERT_TRUE(optionsScreenOpen());
    press(false, 27);
    // Gives a leftover tap several slots in which to show itself; checking straight after the
    // close could miss it.
    for (int i = 0; i < 3; ++i)
        stepGame(game());
    EXPECT_EQ(game().state, Title) << "the tap started a run after the screen closed";
}
