/*
 * Runs the game in one blocking call, without the browser's main loop. Arguments become settings
 * and a key list, then the data folder, window system, sound and GL are set up before the Game is
 * made. Each pass sends script keys, lets the pilot add its own, moves the clock, steps the game,
 * draws and folds the world into the digest. With a replay file the recorded run takes over at the
 * title screen, and its header supplies the starting digest and the final one to compare.
 */
#include "web/replay.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/game.h"
#include "machines/player.h"
#include "platform/files/atomic_file.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out.h"
#include "platform/window/headless_window_system.h"
#include "shell/input.h"
#include "shell/pause.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "shell/world_digest.h"
#include "tools/kestro-sim/key_driver.h"
#include "tools/kestro-sim/key_script.h"
#include "tools/kestro-sim/pilot.h"
#include "web/web_entry.h"

namespace {

// Any value without a case of its own, SetUp included, prints as "SetUp".
const char* stateName(int state) {
    switch (state) {
    case Playing:
        return "Playing";
    case GameOver:
        return "GameOver";
    case GameClear:
        return "GameClear";
    case Title:
        return "Title";
    default:
        return "SetUp";
    }
}

// Hands back status 2 so that a caller can report and leave in one statement; a recording that
// fails after the run ends this way too.
int usage(const char* why) {
    std::fprintf(stderr, "replay: %s\n", why);
    return 2;
}

// The canvas is small for the digest's sake (see replay.html); a frame the
// page is asked for is drawn into a 640 x 480 one and read back at once.
void drawShot(Game& game, long frame) {
    // Static because 640 * 480 * 4 is 1,228,800 bytes, a lot for a stack. The next shot overwrites
    // it, so the page is given a slice, which is a copy.
    static unsigned char pixels[640 * 480 * 4];
    int width = 16, height = 12;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    // Resizing a canvas clears its drawing buffer, so the draw and the read both have to fall
    // between this call and the one that restores the size.
    emscripten_set_canvas_element_size("#canvas", 640, 480);
    game.drawFrame();
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Rows bottom first, as GL reads them.
    EM_ASM(
        {
            if (Module.onShot) Module.onShot($0, HEAPU8.slice($1, $1 + 640 * 480 * 4));
        },
        frame, pixels);
    emscripten_set_canvas_element_size("#canvas", width, height);
}

} // namespace

// Returns 0 after a completed run, 1 when a replay file's run differs from its recording, and 2
// for bad arguments or a file that cannot be read, started or recorded.
int runWebReplay(int argc, char** argv) {
    std::string keysFile, replayFile, recordFile;
    long frames = 40000;
    bool untilTitle = false, trace = false, savedScores = false, invulnerable = false,
         timing = false;
    // -1 means no pilot: the loop asks for its keys at 0 or above.
    int pilotChoice = -1;
    std::set<long> shots;
    // An option that lacks its value fails its own test and ends as an unknown argument, as does
    // --until with a word other than "title".
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--replay") continue;
        if (a == "--keys" && i + 1 < argc)
            keysFile = argv[++i];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--until" && i + 1 < argc && std::string(argv[i + 1]) == "title")
            untilTitle = ++i > 0;
        else if (a == "--pilot" && i + 1 < argc)
            pilotChoice = std::string(argv[++i]) == "normal" ? Pilot::Normal : Pilot::Easy;
        else if (a == "--invulnerable")
            invulnerable = true;
        else if (a == "--shot" && i + 1 < argc)
            shots.insert(std::strtol(argv[++i], nullptr, 10));
        else if (a == "--timing")
            timing = true;
        else if (a == "--replay-file" && i + 1 < argc)
            replayFile = argv[++i];
        else if (a == "--record" && i + 1 < argc)
            recordFile = argv[++i];
        else if (a == "--trace")
            trace = true;
        else if (a == "--saved-scores")
            savedScores = true;
        else
            return usage(("unknown argument " + a).c_str());
    }
    // The check is on `in`, not `text`: an empty file sets the fail bit of `text` alone and so
    // passes as an empty script.
    std::vector<KeyEvent> events;
    if (!keysFile.empty()) {
        std::ifstream in(keysFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in) return usage(("cannot read " + keysFile).c_str());
        if (!parseKeyScript(text.str(), events, error)) return usage(error.c_str());
    }
    replayRecorder.session = !recordFile.empty();

    // A fresh score folder beside the game's sounds, or the game's own folders
    // (score.dat among the page's saved files); no sound device.
    if (savedScores) {
        useWebGameFolders();
    } else {
        // The link makes /replay/snd lead to /kestro/snd, so sounds are found under the new data
        // folder without being copied.
        mkdir("/replay", 0700);
        symlink((std::string(kWebGameFolder) + "snd").c_str(), "/replay/snd");
        setDataFolder("/replay/");
    }
    static HeadlessWindowSystem window;
    setWindowSystem(&window);
    setWaveBackend(&silentWaveBackend());

    // glutInit takes writable strings and a null-ended list, hence an array rather than a literal.
    static char name[] = "KESTRO-BLAST";
    static char* glutArgv[] = {name, nullptr};
    int glutArgc = 1;
    int width = 16, height = 12; // the page's canvas: see replay.html
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    glutInitWindowSize(width, height);
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutCreateWindow(name);

    // The picture is laid out for 640 x 480 whatever the canvas measures, which is also the size
    // drawShot gives the canvas.
    display().setWindowSize(640, 480);
    theGame = new Game();
    Game& game = *theGame;
    setStartGlState();

    Pilot pilot(pilotChoice == Pilot::Normal ? Pilot::Normal : Pilot::Easy, true);
    KeyDriver keys;
    setPadSource(&keys.pad); // held only by the script, as in the runner
    WorldDigest digest;
    size_t nextEvent = 0;
    long frame = 0;
    // The game passes through the title before a run as well, so --until title counts from the
    // first Playing frame.
    bool runStarted = false;
    double drawTotalMs = 0, slowestDrawMs = 0;
    int slowDraws = 0;
    constexpr int kListedSlowDraws = 16;
    long slowFrames[kListedSlowDraws] = {};
    long slowestFrame = 0;
    const bool replaying = !replayFile.empty();
    bool replayStarted = false;
    // A replay goes on until its watching ends and ignores --frames; otherwise a count of 0 skips
    // the loop.
    while (replaying ? !replayStarted || replayWatch.watching : frame < frames) {
        if (replaying && !replayStarted && game.state == Title) {
            if (!startReplay(game, replayFile, "", true)) return 2;
            replayStarted = true;
            // Replaces what the frames before the title folded in, so digest and frame number both
            // go on from the recording's own start.
            digest.value = replayWatch.header.startDigest;
            frame = replayWatch.header.leadUpdates;
            continue;
        }
        // Events due at or before this frame go out ahead of the update, so one at frame 0 reaches
        // the first step. The scan stops at the first later event and therefore relies on the list
        // being in frame order.
        for (; nextEvent < events.size() && events[nextEvent].frame <= frame; ++nextEvent)
            keys.send(game, events[nextEvent].key, events[nextEvent].down);
        if (pilotChoice >= 0) keys.reach(game, pilot.decide(game));
        // The aid works inside the update slot, as in the runner.
        replayRecorder.keptWhole = invulnerable;
        // The clock moves before the step that reads it: 100 passes advance it 1700 ms.
        window.now += 17;
        const bool updated = stepGame(game);
        // Counts paused steps too. Shots and the trace use the number after this, so --shot 1 is
        // the picture after the first step.
        ++frame;
        const double drawStarted = emscripten_get_now();
        if (shots.count(frame))
            drawShot(game, frame);
        else
            game.drawFrame();
        // Waiting for the frame to be drawn makes this its whole cost.
        if (timing) glFinish();
        const double drawMs = emscripten_get_now() - drawStarted;
        drawTotalMs += drawMs;
        // Must come before the increment, as slowDraws is the index of the free slot. A 17th slow
        // draw is counted but not listed.
        if (drawMs > 34.0 && slowDraws < kListedSlowDraws) slowFrames[slowDraws] = frame;
        if (drawMs > 34.0) ++slowDraws; // two updates' time
        if (drawMs > slowestDrawMs) {
            slowestDrawMs = drawMs;
            slowestFrame = frame;
        }
        if (updated) digest.foldFrame(game); // a paused span leaves no trace
        if (trace)
            std::printf("frame=%ld state=%s phase=%d score=%d hp=%d fuel=%d digest=%016" PRIx64
                        "\n",
                        frame, stateName(game.state), game.stagePhase, game.score, game.player->hp,
                        game.player->fuel, digest.value);
        if (window.leaveRequests > 0) break;
        if (game.state == Playing) runStarted = true;
        if (untilTitle && runStarted && game.state == Title) break;
    }
    if (!recordFile.empty()) {
        std::string file, why;
        ReplayHeader header;
        if (!sessionReplay(game, file, header, why) || !replaceFileAtomically(recordFile, file))
            return usage(("cannot record " + recordFile).c_str());
    }
    // A replay recorded with the aid is marked as well, even when --invulnerable is not given now.
    const bool aided =
        invulnerable || (replaying && (replayWatch.header.playSettings & kReplayKeptWhole));
    std::printf("summary state=%s phase=%d difficulty=%d allyLost=%d score=%d frames=%ld "
                "digest=%016" PRIx64 "%s\n",
                stateName(game.state), game.stagePhase, game.difficulty, game.allyLost ? 1 : 0,
                game.score, frame, digest.value, aided ? " invulnerable=1" : "");
    if (timing) {
        std::printf("draws total_ms=%.0f slowest_ms=%.1f slowest_frame=%ld over_34ms=%d",
                    drawTotalMs, slowestDrawMs, slowestFrame, slowDraws);
        // The first number brings the label and the others a comma, as in " at=120,305".
        for (int i = 0; i < slowDraws && i < kListedSlowDraws; ++i)
            std::printf("%s%ld", i == 0 ? " at=" : ",", slowFrames[i]);
        std::printf("\n");
    }
    // Still watching here means the loop was left early, which counts as a difference even if the
    // digests agree.
    if (replaying && (replayWatch.watching || digest.value != replayWatch.header.finalDigest)) {
        std::printf("replay %s: the run came out differently\n", replayFile.c_str());
        std::fflush(stdout);
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
