// kestro-sim: runs the real game frame by frame without a window, on a
// headless GL context and a silent sound device (or the real one, in real
// time), driven by a key script or the built-in pilot. One drawn frame per
// update, as in a game that keeps up (unless --draw-every says otherwise).
#include <GL/gl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/game.h"
#include "machines/player.h"
#include "platform/files/atomic_file.h"
#include "platform/files/data_path.h"
#include "platform/files/standard_descriptors.h"
#include "platform/gl/headless_gl.h"
#include "platform/gl/software_rasteriser.h"
#include "platform/pads/pad_source.h"
#include "platform/sound/wave_out.h"
#include "platform/window/headless_window_system.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "settings/sound_settings.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/options_screen.h"
#include "shell/pause.h"
#include "shell/replay_files.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "shell/world_digest.h"
#include "tools/kestro-sim/key_driver.h"
#include "tools/kestro-sim/key_script.h"
#include "tools/kestro-sim/pilot.h"
#include "tools/kestro-sim/png_writer.h"
#include "tools/kestro-sim/profile.h"

namespace {

const char* const kUsage =
    "usage: kestro-sim [options]\n"
    "  --keys FILE          timed key events (lines '<frame> down|up <key>'; keys\n"
    "                       left up right down space esc return shift pause, a-z,\n"
    "                       0-9, f1-f12, pad buttons pad_left pad_up pad_right\n"
    "                       pad_down pad_a pad_b pad_x pad_y pad_lb pad_rb pad_lt\n"
    "                       pad_rt pad_start pad_back)\n"
    "  --settings FILE      read the settings (keys, volumes, ...) from FILE, and\n"
    "                       write what the options screen changes back to it\n"
    "                       (default: no file, every default)\n"
    "  --pilot easy|normal|cycle  let the built-in pilot play; cycle varies every run\n"
    "                       through an 8-run rotation: EASY keep aided, NORMAL lose,\n"
    "                       NORMAL keep aided, EASY lose, EASY keep, NORMAL lose aided,\n"
    "                       NORMAL keep, EASY lose aided (aided = --invulnerable for\n"
    "                       that run: it clears; unaided the fortress shoots it down)\n"
    "  --ally keep|lose     whether the pilot keeps the ally (default keep)\n"
    "  --frames N           run at most N updates (default 40000, or 20000 per run\n"
    "                       with --games)\n"
    "  --games N            play runs back to back (the pilot starts a new one from\n"
    "                       the title) and stop when the Nth is back at the title;\n"
    "                       prints one 'game' line per run (also with --pilot cycle)\n"
    "  --cycle-from K       start the cycle's rotation at its run K (0-7), e.g. to\n"
    "                       replay one run of a long soak alone\n"
    "  --until clear|over|title  stop when that state is reached (title: back at the\n"
    "                       title after a run)\n"
    "  --trace              print the state line after every update\n"
    "  --shot FRAME:FILE    write a PNG of that frame (repeatable)\n"
    "  --size WxH           draw into a WxH picture, letterboxed as the game's window\n"
    "                       (default 640x480)\n"
    "  --render-scale native|1|2|3  draw at the picture's resolution (default) or\n"
    "                       N x 640 x 480, scaled to the picture\n"
    "  --invulnerable       keep the player's hit points and fuel full\n"
    "  --no-pixels          make every drawing call as usual but let GL discard what\n"
    "                       they would rasterise (much less work for runs that check\n"
    "                       the game, not the picture); no --shot, and no rasteriser\n"
    "                       worker threads unless LP_NUM_THREADS is set\n"
    "  --draw-every N       draw only the frame after every Nth update (and the --shot\n"
    "                       frames), as a machine that misses draws; the run is the same\n"
    "  --data DIR           folder for score.dat (default: a fresh temporary one)\n"
    "  --profile            time every update and draw; print the figures at the end\n"
    "  --sound              play the sound on the sound device, one update every 17 ms\n"
    "                       of real time (e.g. to capture it through OpenAL's wave\n"
    "                       writer); the world runs exactly as without it\n"
    "  --record FILE        write the session as a replay: from the update that starts\n"
    "                       the first run (or from the title when none starts) to the end\n"
    "  --replay FILE        play a replay instead of keys or the pilot, as recorded,\n"
    "                       and print the summary; status 1 when its digest is not the\n"
    "                       file's, 2 when the file cannot be played\n"
    "  --help               this text\n";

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

// --pilot cycle: the pilot's settings change with every run.
constexpr int kPilotCycle = 2;
struct CycleRun {
    Pilot::Choice difficulty;
    bool keepAlly;
    bool aided; // invulnerable for this run
};
// Every combination once, and within any first two runs both difficulties,
// both ally choices and both endings.
constexpr CycleRun kCycle[8] = {{Pilot::Easy, true, true},    {Pilot::Normal, false, false},
                                {Pilot::Normal, true, true},  {Pilot::Easy, false, false},
                                {Pilot::Easy, true, false},   {Pilot::Normal, false, true},
                                {Pilot::Normal, true, false}, {Pilot::Easy, false, true}};

struct Options {
    std::string keysFile;
    std::string settingsFile;
    int pilot = -1; // Pilot::Choice or kPilotCycle
    bool keepAlly = true;
    long frames = 40000;
    bool framesGiven = false;
    long games = 0; // 0: no back-to-back limit
    int cycleFrom = 0;
    int untilState = -1;
    bool trace = false;
    bool invulnerable = false;
    bool profile = false;
    bool sound = false;
    bool noPixels = false;
    long drawEvery = 1; // updates per drawn frame
    std::string dataFolder;
    std::string recordFile;
    std::string replayFile;
    std::map<long, std::string> shots;
    int width = 640; // pixels
    int height = 480;
    int offscreenFactor = 0;
};

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--keys") {
            if (!value(o.keysFile)) return false;
        } else if (a == "--settings") {
            if (!value(o.settingsFile)) return false;
        } else if (a == "--pilot") {
            if (!value(v)) return false;
            if (v == "easy")
                o.pilot = Pilot::Easy;
            else if (v == "normal")
                o.pilot = Pilot::Normal;
            else if (v == "cycle")
                o.pilot = kPilotCycle;
            else
                return error = "--pilot takes easy, normal or cycle", false;
        } else if (a == "--ally") {
            if (!value(v)) return false;
            if (v != "keep" && v != "lose") return error = "--ally takes keep or lose", false;
            o.keepAlly = v == "keep";
        } else if (a == "--frames") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.frames = std::strtol(v.c_str(), &end, 10);
            if (*end || o.frames < 0) return error = "--frames takes a count", false;
            o.framesGiven = true;
        } else if (a == "--games") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.games = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || o.games < 1 || o.games > 100000)
                return error = "--games takes a count from 1", false;
        } else if (a == "--until") {
            if (!value(v)) return false;
            if (v == "clear")
                o.untilState = GameClear;
            else if (v == "over")
                o.untilState = GameOver;
            else if (v == "title")
                o.untilState = Title;
            else
                return error = "--until takes clear, over or title", false;
        } else if (a == "--cycle-from") {
            if (!value(v)) return false;
            if (v.size() != 1 || v[0] < '0' || v[0] > '7')
                return error = "--cycle-from takes a run of the rotation, 0 to 7", false;
            o.cycleFrom = v[0] - '0';
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--profile") {
            o.profile = true;
        } else if (a == "--sound") {
            o.sound = true;
        } else if (a == "--no-pixels") {
            o.noPixels = true;
        } else if (a == "--draw-every") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.drawEvery = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || o.drawEvery < 1)
                return error = "--draw-every takes a count from 1", false;
        } else if (a == "--invulnerable") {
            o.invulnerable = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!parseWindowSize(v, o.width, o.height))
                return error = "--size takes WIDTHxHEIGHT from 320x240 to 7680x4320", false;
        } else if (a == "--render-scale") {
            if (!value(v)) return false;
            if (v == "native")
                o.offscreenFactor = 0;
            else if (v.size() == 1 && v[0] >= '1' && v[0] <= '3')
                o.offscreenFactor = v[0] - '0';
            else
                return error = "--render-scale takes native, 1, 2 or 3", false;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return false;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return false;
        } else if (a == "--data") {
            if (!value(o.dataFolder)) return false;
        } else if (a == "--shot") {
            if (!value(v)) return false;
            size_t colon = v.find(':');
            char* end = nullptr;
            long frame = colon == std::string::npos ? -1 : std::strtol(v.c_str(), &end, 10);
            if (frame < 0 || end != v.c_str() + colon || colon + 1 >= v.size())
                return error = "--shot takes FRAME:FILE.png", false;
            o.shots[frame] = v.substr(colon + 1);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (o.pilot >= 0 && !o.keysFile.empty())
        return error = "--keys and --pilot exclude each other", false;
    if (!o.replayFile.empty() && (o.pilot >= 0 || !o.keysFile.empty() || !o.recordFile.empty()))
        return error = "--replay plays its own keys: no --keys, --pilot or --record", false;
    // The file says whether the aid was on, for the whole session.
    if (!o.recordFile.empty() && o.pilot == kPilotCycle)
        return error = "--record takes one kind of run: not --pilot cycle", false;
    if (o.noPixels && !o.shots.empty()) return error = "--shot needs pixels: no --no-pixels", false;
    if (o.games > 0 && !o.framesGiven) o.frames = 20000 * o.games;
    return true;
}

std::string makeTempFolder() {
    char pattern[] = "/tmp/kestro-sim-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string();
}

// One line per run back at the title, so that memory growth from run to run
// shows: resident set now and at its peak, and the game's own heap in use
// where the counting allocator is built in.
void printGameLine(const Game& game, long number, int ending, long frames, bool aided) {
    std::printf("game n=%ld difficulty=%d allyLost=%d aided=%d end=%s frames=%ld score=%d "
                "rss_kb=%ld hwm_kb=%ld",
                number, game.difficulty, game.allyLost ? 1 : 0, aided ? 1 : 0, stateName(ending),
                frames, game.score, residentKb(), peakResidentKb());
    if (heapCounted()) std::printf(" heap_kb=%zu", heapInUse() / 1024);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Closed, descriptor 1 would become the music file or the GL device, and
    // the summary would go there.
    openClosedStandardDescriptors();
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "kestro-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::vector<KeyEvent> events;
    if (!options.keysFile.empty()) {
        std::ifstream in(options.keysFile);
        std::stringstream text;
        text << in.rdbuf();
        if (!in || !parseKeyScript(text.str(), events, error)) {
            std::fprintf(stderr, "kestro-sim: %s: %s\n", options.keysFile.c_str(),
                         in ? error.c_str() : "cannot be read");
            return 2;
        }
    }

    // Sounds come from the snd/ folder beside this program; score.dat lives
    // in a folder of the run's own.
    std::string soundFolder = dataPath("snd");
    std::string folder = options.dataFolder.empty() ? makeTempFolder() : options.dataFolder;
    if (folder.empty()) {
        std::fprintf(stderr, "kestro-sim: cannot make a data folder\n");
        return 2;
    }
    if (folder.back() != '/') folder += '/';
    if (!soundFolder.empty()) symlink(soundFolder.c_str(), (folder + "snd").c_str());
    setDataFolder(folder);

    // The same rasteriser threads as the game's window of that size gets;
    // none with --no-pixels, which leaves them nothing to draw. A worker
    // would only race the driver: Mesa 22.3's llvmpipe lets the drawing
    // thread see a frame's fence as done once its worker has counted it, but
    // before that worker has let go of the fence's mutex. A frame later the
    // drawing thread frees the fence, and the worker, if it was preempted in
    // between, then unlocks freed memory ("free(): corrupted unsorted
    // chunks" on a loaded machine). Without workers the frame is drawn, and
    // the fence signalled, on this thread itself.
    if (options.noPixels)
        setSoftwareRasteriserThreads(0);
    else
        chooseSoftwareRasteriserThreads(options.width, options.height);
    HeadlessGl* gl = sharedHeadlessGl(&error, options.width, options.height);
    restoreSoftwareRasteriserEnvironment();
    if (!gl) {
        std::fprintf(stderr, "kestro-sim: no headless OpenGL: %s\n", error.c_str());
        return 2;
    }
    HeadlessWindowSystem window;
    setWindowSystem(&window);
    // With --sound the default device plays, at the pace a device keeps.
    if (!options.sound) setWaveBackend(&silentWaveBackend());
    double nextUpdateMs = nowMs();

    display().setWindowSize(options.width, options.height);
    display().setOffscreenFactor(options.offscreenFactor);
    // As the game's entry point: what the game object reads is set first.
    if (!options.settingsFile.empty()) {
        const SettingsRead settings = loadSettings(options.settingsFile);
        for (const std::string& message : settings.messages)
            std::fprintf(stderr, "kestro-sim: %s\n", message.c_str());
        startSettingsStore(options.settingsFile, settings.values);
        useControlSettings(settings.values);
        useSoundSettings(settings.values);
    }
    optionsScreenSetUp().renderScale = true;
    theGame = new Game();
    Game& game = *theGame;
    setStartGlState();
    // Vertices are still processed, so every drawing path (and the random
    // draws some of them make) runs as in a drawn frame.
    if (options.noPixels) glEnable(GL_RASTERIZER_DISCARD);

    Pilot pilot(options.pilot == Pilot::Normal ? Pilot::Normal : Pilot::Easy, options.keepAlly);
    const bool cycle = options.pilot == kPilotCycle;
    const bool gameLines = options.games > 0 || cycle;
    bool aided = options.invulnerable;
    long gamesEnded = 0, gameStart = 0;
    auto chooseRun = [&] {
        if (!cycle) return;
        const CycleRun& run = kCycle[(options.cycleFrom + gamesEnded) % 8];
        pilot.choose(run.difficulty, run.keepAlly);
        aided = options.invulnerable || run.aided;
    };
    chooseRun();
    KeyDriver keys;
    // An idle pad changes nothing: the pad is always there, its buttons
    // held only by the script.
    setPadSource(&keys.pad);
    WorldDigest digest;
    RunProfile profile;
    size_t nextEvent = 0;
    long frame = 0;
    bool shotFailed = false;
    bool runStarted = false;
    if (!options.recordFile.empty()) {
        replayRecorder.session = true;
    }
    // A replay starts on the title after the set-up update and plays every
    // update it holds, with the aid if the file says so.
    const bool replaying = !options.replayFile.empty();
    bool replayStarted = false;
    while (replaying ? !replayStarted || replayWatch.watching : frame < options.frames) {
        if (replaying && !replayStarted && game.state == Title) {
            if (!startReplay(game, options.replayFile, "", true)) return 2;
            replayStarted = true;
            digest.value = replayWatch.header.startDigest;
            frame = replayWatch.header.leadUpdates;
            options.invulnerable = (replayWatch.header.playSettings & kReplayKeptWhole) != 0;
            continue;
        }
        for (; nextEvent < events.size() && events[nextEvent].frame <= frame; ++nextEvent)
            keys.send(game, events[nextEvent].key, events[nextEvent].down);
        if (options.pilot >= 0) keys.reach(game, pilot.decide(game));

        // The aid works inside the update slot, where a replay repeats it.
        replayRecorder.keptWhole = aided;
        if (options.sound) {
            // As the game's frame loop: at most 16 ms of lateness is carried.
            const double now = nowMs();
            nextUpdateMs = std::max(nextUpdateMs + 17.0, now - 16.0);
            if (nextUpdateMs > now) usleep(useconds_t((nextUpdateMs - now) * 1000.0));
        }
        window.now += 17;
        int stateBefore = game.state;
        double started = options.profile ? threadCpuMs() : 0;
        const bool updated = stepGame(game);
        if (options.profile && updated) {
            double ms = threadCpuMs() - started;
            if (stateBefore == SetUp)
                profile.setUpMs = ms;
            else if (stateBefore == Title && game.state == Playing)
                profile.newGameMs = ms;
            else
                profile.addUpdate(ms, game.stagePhase, game.state);
        }
        ++frame;
        if (frame % options.drawEvery == 0 || options.shots.count(frame)) {
            started = options.profile ? nowMs() : 0;
            const double startedCpu = options.profile ? threadCpuMs() : 0;
            game.drawFrame();
            // A window's buffer swap waits for the frame to be drawn. Without
            // that wait the software rasteriser queues frames on its worker
            // threads, whose allocator arenas grew the process from 150 MB to
            // over 1 GB within three runs.
            glFinish();
            if (options.profile) profile.addDraw(nowMs() - started, threadCpuMs() - startedCpu);
        }
        // A paused span leaves no trace: the run after it digests as if
        // it had never paused.
        if (updated) digest.foldFrame(game);

        if (options.trace)
            std::printf("frame=%ld state=%s phase=%d score=%d hp=%d fuel=%d digest=%016" PRIx64
                        "\n",
                        frame, stateName(game.state), game.stagePhase, game.score, game.player->hp,
                        game.player->fuel, digest.value);
        if (auto shot = options.shots.find(frame); shot != options.shots.end()) {
            glFinish();
            if (!writeFramebufferPng(shot->second, options.width, options.height)) {
                std::fprintf(stderr, "kestro-sim: cannot write %s\n", shot->second.c_str());
                shotFailed = true;
            }
        }
        if (stateBefore == Title && game.state == Playing) gameStart = frame - 1;
        if (runStarted && stateBefore != Title && game.state == Title) {
            ++gamesEnded;
            if (gameLines) printGameLine(game, gamesEnded, stateBefore, frame - gameStart, aided);
            chooseRun();
            if (options.games > 0 && gamesEnded >= options.games) break;
        }
        if (window.leaveRequests > 0) break;
        if (game.state == Playing) runStarted = true;
        if (options.untilState >= 0 && game.state == options.untilState &&
            (options.untilState != Title || runStarted))
            break;
    }

    int status = shotFailed ? 1 : 0;
    if (replaying && (replayWatch.watching || digest.value != replayWatch.header.finalDigest)) {
        std::fprintf(stderr,
                     "kestro-sim: replay %s: %s: digest %016" PRIx64 ", the file says %016" PRIx64
                     " (score %d, the file says %d)\n",
                     options.replayFile.c_str(),
                     replayWatch.watching ? "stopped before its last update"
                                          : "the run came out differently",
                     digest.value, replayWatch.header.finalDigest, game.score,
                     replayWatch.header.score);
        status = 1;
    }
    if (!options.recordFile.empty()) {
        std::string file, why;
        ReplayHeader header;
        if (!sessionReplay(game, file, header, why) ||
            !replaceFileAtomically(options.recordFile, file)) {
            std::fprintf(stderr, "kestro-sim: cannot record %s: %s\n", options.recordFile.c_str(),
                         why.empty() ? "it cannot be written" : why.c_str());
            status = 2;
        } else if (header.finalDigest != digest.value) {
            std::fprintf(stderr, "kestro-sim: %s: the recorded digest is not the run's\n",
                         options.recordFile.c_str());
            status = 1;
        } else {
            std::fprintf(stderr, "kestro-sim: recorded %s: %u updates from update %u, %u bytes\n",
                         options.recordFile.c_str(), header.updates, header.leadUpdates,
                         static_cast<unsigned>(file.size()));
        }
    }
    std::printf("summary state=%s phase=%d difficulty=%d allyLost=%d score=%d frames=%ld "
                "digest=%016" PRIx64 "%s\n",
                stateName(game.state), game.stagePhase, game.difficulty, game.allyLost ? 1 : 0,
                game.score, frame, digest.value, options.invulnerable ? " invulnerable=1" : "");
    if (options.profile) profile.print();
    std::fflush(stdout);
    delete theGame;
    theGame = nullptr;
    return status;
}
