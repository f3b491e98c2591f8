// The SDL pad source against SDL's own virtual joysticks: real device-added
// and device-removed handling, real mappings, no hardware.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/pads/pad_sdl.h"
#include "platform/pads/pad_sdl_start.h"

namespace {

int rumbleCalls = 0;
int SDLCALL countRumble(void*, Uint16 low, Uint16 high) {
    if (low || high) ++rumbleCalls;
    return 0;
}

// A pad with every standard button and axis, as SDL's virtual driver makes it.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;

    explicit VirtualPad(bool withRumble = false) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "test pad";
        if (withRumble) desc.Rumble = countRumble;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        instance = SDL_JoystickInstanceID(joystick);
        // Triggers rest at the bottom of their axis.
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    ~VirtualPad() { unplug(); }

    void setButton(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
    }
    void setAxis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick, a, Sint16(value));
    }
    void unplug() {
        if (!joystick) return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
    }
};

struct PadSdl : testing::Test {
    SdlPadSource pads;
    void SetUp() override { ASSERT_TRUE(pads.started()) << pads.error(); }
};

} // namespace

TEST_F(PadSdl, StartsNeitherVideoNorAudioNorSignalHandlers) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << signal;
    }
    EXPECT_EQ(pads.poll(), 0); // no pad yet
}

TEST_F(PadSdl, EachButtonGivesItsBit) {
    VirtualPad pad;
    pads.poll();
    ASSERT_EQ(pads.connectedPads(), 1);
    const std::pair<SDL_GameControllerButton, int> buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
        {SDL_CONTROLLER_BUTTON_A, PAD_SOUTH},
        {SDL_CONTROLLER_BUTTON_B, PAD_EAST},
        {SDL_CONTROLLER_BUTTON_X, PAD_WEST},
        {SDL_CONTROLLER_BUTTON_Y, PAD_NORTH},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_START, PAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
    };
    for (auto [button, bit] : buttons) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(button));
        pad.setButton(button, true);
        EXPECT_EQ(pads.poll(), bit);
        pad.setButton(button, false);
        EXPECT_EQ(pads.poll(), 0);
    }
    // Held together, each keeps its own bit.
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(pads.poll(), PAD_SOUTH | PAD_UP);
}

TEST_F(PadSdl, StickGivesEightDirectionsOutsideItsDeadZone) {
    VirtualPad pad;
    pads.poll();
    struct Case {
        int x, y, bits;
    };
    // Full travel is 32767; 35 % of it is 11468. Up is negative y.
    const Case cases[] = {
        {0, 0, 0},
        {11000, 0, 0},         // inside the dead zone
        {-8000, -8000, 0},     // 11314 long: still inside
        {12000, 0, PAD_RIGHT}, // just outside
        {-32768, 0, PAD_LEFT},
        {0, -32768, PAD_UP},
        {0, 32767, PAD_DOWN},
        {23170, -23170, PAD_RIGHT | PAD_UP}, // 45 degrees
        {-23170, 23170, PAD_LEFT | PAD_DOWN},
        {30000, -11000, PAD_RIGHT},          // 20 degrees above the axis
        {30000, -13500, PAD_RIGHT | PAD_UP}, // 24 degrees: the diagonal sector
        {-11000, -30000, PAD_UP},
        {-13500, -30000, PAD_UP | PAD_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.x << "," << c.y);
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        EXPECT_EQ(pads.poll(), c.bits);
        EXPECT_EQ(stickDirections(c.x, c.y), c.bits);
    }
    // The right stick steers nothing.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_EQ(pads.poll(), 0);
    // The stick and the D-pad together: one direction each.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(pads.poll(), PAD_LEFT | PAD_DOWN);
}

TEST_F(PadSdl, TriggersCountPastAThirdOfTheirTravel) {
    VirtualPad pad;
    pads.poll();
    // The joystick axis runs -32768..32767 for the trigger's 0..100 %.
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -16384); // 25 %
    EXPECT_EQ(pads.poll(), 0);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0); // 50 %
    EXPECT_EQ(pads.poll(), PAD_LEFT_TRIGGER);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_EQ(pads.poll(), PAD_LEFT_TRIGGER | PAD_RIGHT_TRIGGER);
}

TEST_F(PadSdl, PadsComeAndGoDuringPlay) {
    EXPECT_EQ(pads.poll(), 0);
    VirtualPad first;
    first.setButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(pads.poll(), PAD_SOUTH) << "a pad plugged in after start is read at once";

    VirtualPad second;
    second.setButton(SDL_CONTROLLER_BUTTON_B, true);
    second.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(pads.poll(), PAD_SOUTH | PAD_EAST | PAD_RIGHT);
    EXPECT_EQ(pads.connectedPads(), 2);

    // Both hold the same button: releasing it on one leaves the other's.
    first.setButton(SDL_CONTROLLER_BUTTON_B, true);
    second.setButton(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(pads.poll(), PAD_SOUTH | PAD_EAST | PAD_RIGHT);

    // Pulled out mid-hold: its buttons and stick are released.
    second.unplug();
    EXPECT_EQ(pads.poll(), PAD_SOUTH | PAD_EAST);
    EXPECT_EQ(pads.connectedPads(), 1);
    first.unplug();
    EXPECT_EQ(pads.poll(), 0);
    EXPECT_EQ(pads.connectedPads(), 0);

    VirtualPad again;
    again.setButton(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(pads.poll(), PAD_NORTH) << "a pad plugged in again";
}

TEST_F(PadSdl, RumbleReachesPadsWithAMotor) {
    VirtualPad plain;
    VirtualPad motor(true);
    pads.poll();
    ASSERT_EQ(pads.connectedPads(), 2);
    rumbleCalls = 0;
    pads.rumble(200);
    EXPECT_EQ(rumbleCalls, 1);
}

TEST(PadSdlLoading, AMissingLibraryLeavesTheSourceIdleAndSaysWhich) {
    SdlPadSource pads("libkestro-no-such-sdl.so.0");
    EXPECT_FALSE(pads.started());
    EXPECT_NE(pads.error().find("libkestro-no-such-sdl.so.0"), std::string::npos) << pads.error();
    EXPECT_EQ(pads.poll(), 0);
    pads.rumble(200); // nothing to rumble, nothing called
    EXPECT_EQ(pads.connectedPads(), 0);
}

TEST(PadSdlLoading, APadPluggedInBeforeTheStartArrivesOnTheFirstPoll) {
    // The joystick layer must be up to plug in a virtual pad at all; the
    // source's own start then counts it up again.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    {
        VirtualPad early;
        early.setButton(SDL_CONTROLLER_BUTTON_X, true);
        SdlPadSource pads;
        ASSERT_TRUE(pads.started()) << pads.error();
        EXPECT_EQ(pads.poll(), PAD_WEST);
        EXPECT_EQ(pads.connectedPads(), 1);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// The start off the main thread: nothing to collect before it is begun,
// the finished source exactly once after, started or with its reason.
TEST(PadSdlStart, CollectsTheFinishedStartOnce) {
    const struct {
        const char* library;
        bool started;
    } cases[] = {{kSdlLibraryFile, true}, {"libkestro-no-such-sdl.so.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        PadSdlStart start(c.library);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(start.collect()) << "collected before it was begun";
        start.begin();
        start.begin(); // a second call starts nothing more
        bool collected = false;
        for (int i = 0; i < 60000 && !collected; ++i) { // up to a minute on a loaded machine
            collected = start.collect();
            if (!collected) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(collected) << "the start never finished";
        EXPECT_FALSE(start.collect()) << "collected twice";
        EXPECT_EQ(start.pads().started(), c.started) << start.pads().error();
        EXPECT_EQ(start.pads().error().empty(), c.started);
        EXPECT_EQ(start.pads().poll(), 0);
    }
}

TEST(PadSdlStartDeathTest, TheProcessMayEndWhileTheStartRuns) {
    // The game ends through exit() (freeglut's way), perhaps while the
    // thread still starts SDL: the static start waits for it rather than
    // ending the process with std::terminate.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static PadSdlStart start;
            start.begin();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
