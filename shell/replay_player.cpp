/*
 * Plays a replay file through the game in place of live input and tells whether the world came out
 * the same. startReplay loads the file into one static buffer, which the cursor then reads, and
 * sets the digest and the shared generator to the file's start. stepReplay, called once per update
 * slot, handles leaving, speed and pause, then runs its updates through playOne. A replay ends in
 * stopReplay, which puts the game back on its title unless freshGame is set. The leave and speed
 * keys only note a request in replayWatch for the next stepReplay.
 */
#include "shell/replay_player.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/game.h"
#include "machines/player.h"
#include "platform/files/message_box.h"
#include "platform/pads/pad_source.h"
#include "settings/key_bindings.h"
#include "shell/input.h"
#include "shell/pause.h"
#include "shell/replay_files.h"
#include "shell/replay_recorder.h"
#include "shell/world_digest.h"
#include "text/dot_text.h"

ReplayWatch replayWatch;
bool attractDemo = false;

namespace {

unsigned char fileBuffer[kReplayFileLimit]; // the file being watched
// Points into fileBuffer, so no other file may be loaded there while a replay plays.
ReplayCursor cursor;
WorldDigest digest;
int lastKept = -1; // the kept replay watched last
std::string startupPath;
bool speedKeyHeld = false;
int titleIdleUpdates = 0;
// Built when a replay starts, kept until exit.
DotText* markText = nullptr;
DotText* speedTexts[3] = {}; // "X2", "X4" (index 1, 2)

void say(const std::string& line) {
    replayWatch.lastMessage = line;
    showMessageBox("kestro-blast", line.c_str());
}

void buildMark(const char* title) {
    if (!markText) markText = new DotText;
    char text[48];
    const int length = std::snprintf(text, sizeof text, "REPLAY%s%s", *title ? " " : "", title);
    markText->build(text, length, 0.05f);
    if (!speedTexts[1]) {
        speedTexts[1] = new DotText;
        speedTexts[1]->build("X2", 2, 0.05f);
        speedTexts[2] = new DotText;
        speedTexts[2]->build("X4", 2, 0.05f);
    }
}

// The last word was given: the digest says whether the run came out the same.
void finish(Game& game) {
    char line[400];
    const bool same = digest.value == replayWatch.header.finalDigest;
    if (same)
        std::snprintf(line, sizeof line,
                      "replay %s: played to its end, %" PRIu32
                      " updates, score %d, digest %016" PRIx64 " as recorded",
                      replayWatch.path.c_str(), replayWatch.played, game.score, digest.value);
    else
        std::snprintf(line, sizeof line,
                      "replay %s: played to its end, but its digest is %016" PRIx64
                      ", the file says %016" PRIx64 " (score %d, the file says %d): this game "
                      "plays the run differently",
                      replayWatch.path.c_str(), digest.value, replayWatch.header.finalDigest,
                      game.score, replayWatch.header.score);
    say(line);
    stopReplay(game, same ? ReplayEnd::Matched : ReplayEnd::Differed);
}

// One update of the file; false when there was none left.
bool playOne(Game& game) {
    unsigned word;
    // In a file readReplay accepted, the runs add up to header.updates, so the count check below
    // ends the replay before the cursor runs dry.
    if (!cursor.next(word)) {
        finish(game);
        return false;
    }
    const bool aided = (replayWatch.header.playSettings & kReplayKeptWhole) != 0;
    applyReplayWord(game, word);
    if (aided) keepPlayerWhole(game);
    const int before = game.state;
    game.update();
    // Refilled again before the fold, so the digest is taken with the player whole.
    if (aided) keepPlayerWhole(game);
    digest.foldFrame(game);
    replayWatch.digest = digest.value;
    ++replayWatch.played;
    // Tested before the return to the title: when the file's last update is the one that brings
    // the title back, the replay must get its digest check and not count as RunEnded.
    if (replayWatch.played == replayWatch.header.updates) {
        finish(game);
    } else if (!replayWatch.freshGame && before != Title && game.state == Title) {
        // A runner's file of several runs: the game shows the first.
        say("replay " + replayWatch.path +
            ": its run is over; the file goes on past it, unchecked");
        stopReplay(game, ReplayEnd::RunEnded);
    }
    return true;
}

} // namespace

bool startReplay(Game& game, const std::string& path, const char* title, bool freshGame) {
    std::size_t size = 0;
    ReplayHeader header;
    std::string message;
    if (game.state != Title) {
        say("replay " + path + ": replays start on the title");
        return false;
    }
    if (!loadReplayFile(path, fileBuffer, size, header, message)) {
        say(message);
        return false;
    }
    if (!(header.startFlags & kReplayStartsRun) && !freshGame) {
        say("replay " + path +
            ": it holds no run, only a fresh game's title (kestro-sim --replay plays it)");
        return false;
    }
    // No check can fail from here on. The whole struct is replaced, so the last replay's speed,
    // requests and attract flag are gone; that is why tickAttractDemo sets attract only after this
    // returns.
    replayWatch = ReplayWatch{};
    replayWatch.watching = true;
    replayWatch.freshGame = freshGame;
    replayWatch.header = header;
    replayWatch.path = path;
    replayWatch.digest = header.startDigest;
    cursor.start(fileBuffer + kReplayHeaderBytes, header.dataBytes);
    // The fold goes on from the recorded start value, as the recording's own did, so the two final
    // values can be compared.
    digest.value = header.startDigest;
    sharedRandom.x = header.random[0];
    sharedRandom.y = header.random[1];
    sharedRandom.z = header.random[2];
    sharedRandom.w = header.random[3];
    speedKeyHeld = false;
    buildMark(title);
    return true;
}

bool watchNextKeptReplay(Game& game) {
    for (int step = 1; step <= kKeptReplays; ++step) {
        // From -1 the order is 0, 1, 2, 3, 4. After 2 it is 3, 4, 0, 1 and then 2 itself, so a
        // lone file can be watched again.
        const int which = (lastKept + step) % kKeptReplays;
        const std::string path = keptReplayPath(which);
        if (path.empty() || access(path.c_str(), F_OK) != 0) continue;
        // Moved on even if the start fails, so a bad file is passed over at the next call and does
        // not block the others.
        lastKept = which;
        return startReplay(game, path, keptReplayTitle(which), false);
    }
    const std::string folder = keptReplayPath(kLastRunReplay);
    say("no replay kept yet" +
        (folder.empty() ? std::string() : " in " + folder.substr(0, folder.rfind('/') + 1)));
    return false;
}

bool stepReplay(Game& game, bool pausePressed, int padBefore) {
    const int pad = input.padButtons;
    if ((pad & PAD_BACK) && !(padBefore & PAD_BACK)) replayWatch.leaveAsked = true;
    if ((pad & PAD_EAST) && !(padBefore & PAD_EAST)) ++replayWatch.speedPresses;
    // Leaving comes before the pause check, so it works while paused too.
    if (replayWatch.leaveAsked) {
        stopReplay(game, ReplayEnd::Left);
        return false;
    }
    // Each press goes from x1 to x2 to x4 and back to x1, so three presses in one slot change
    // nothing. This too works while paused.
    for (; replayWatch.speedPresses > 0; --replayWatch.speedPresses)
        replayWatch.speed = replayWatch.speed == 4 ? 1 : replayWatch.speed * 2;
    if (pausePressed) setPaused(game, !pauseControl.paused);
    if (pauseControl.paused) return false;
    bool ran = false;
    // playOne stands on the left of ||: the other way round, the first update run would keep the
    // rest from running at x2 and x4. The loop also stops once playOne has ended the replay.
    for (int i = 0; i < replayWatch.speed && replayWatch.watching; ++i)
        ran = playOne(game) || ran;
    return ran;
}

void replayKeyActions(int actions, bool down) {
    if (actions & (1 << ActionPause)) down ? pauseKeyDown() : pauseKeyUp();
    if (down && (actions & (1 << ActionBack))) replayWatch.leaveAsked = true;
}

void replaySpeedKey(bool down) {
    // Key repeats find speedKeyHeld set and are not counted.
    if (down && !speedKeyHeld) ++replayWatch.speedPresses;
    speedKeyHeld = down;
}

void stopReplay(Game& game, ReplayEnd how) {
    replayWatch.watching = false;
    replayWatch.ended = how;
    if (pauseControl.paused) setPaused(game, false);
    // The runner keeps the world as the replay left it, for its summary.
    if (replayWatch.freshGame) return;
    // The game's own title, as after ESC in a run, with no key held.
    if (game.state != Title) {
        game.state = Title;
        game.stateFrames = 0;
    }
    // game.keys still holds the replay's last word, which must not carry over to the title.
    game.keys = 0;
    input.keyboardKeys = 0;
    input.merged = 0;
    if (game.player) {
        game.player->hovering = false;
        // The title's ESC quits on a fresh press: one seen by the replay's
        // last update (a run left with ESC) is none of the player's. Left
        // with a key that may still be held (ESC, Back, or any key of an
        // attract demo), the title takes it, repeats included, as ESC held
        // on from a run, never as a fresh ESC.
        game.player->controls = how == ReplayEnd::Left ? KEY_ESC : 0;
    }
    if (how == ReplayEnd::Left) ignoreHeldPadButtons();
}

void drawReplayMark() {
    if (!replayWatch.watching || !markText) return;
    const float colour[4] = {0.75f, 0.9f, 1.0f, 0.8f};
    markText->draw2D(0.0f, 0.88f, 0.025f, 1.0f, colour);
    // speedTexts[0] stays null, so no speed is drawn at x1.
    const int speedIndex = replayWatch.speed == 4 ? 2 : replayWatch.speed == 2 ? 1 : 0;
    if (speedTexts[speedIndex]) speedTexts[speedIndex]->draw2D(0.0f, 0.8f, 0.025f, 1.0f, colour);
}

void setStartupReplay(const std::string& path) {
    startupPath = path;
}

void startPendingReplay(Game& game) {
    if (startupPath.empty() || game.state != Title) return;
    const std::string path = startupPath;
    // Cleared before the start, so a file that fails is tried once and not at every title update.
    startupPath.clear();
    startReplay(game, path, "", false);
}

bool noteKeyActivity() {
    titleIdleUpdates = 0;
    // Only an attract demo takes the key for itself; during any other replay, or none, false
    // leaves it to the caller.
    if (!replayWatch.watching || !replayWatch.attract) return false;
    replayWatch.leaveAsked = true;
    return true;
}

void tickAttractDemo(Game& game) {
    if (!attractDemo || game.state != Title) {
        titleIdleUpdates = 0;
        return;
    }
    // The 1800th idle update in a row starts the search. The count then restarts, so with no
    // usable file the next search is another 1800 updates away.
    if (++titleIdleUpdates < kAttractIdleUpdates) return;
    titleIdleUpdates = 0;
    int best = -1;
    int32_t bestScore = 0;
    for (int which = 0; which < kLastRunReplay; ++which) {
        std::size_t size = 0;
        ReplayHeader header;
        std::string message;
        const std::string path = keptReplayPath(which);
        if (path.empty() || access(path.c_str(), F_OK) != 0) continue;
        // The first readable file is taken whatever its score, even a negative one; on a tie the
        // lower slot stays. Faults are not reported here.
        if (loadReplayFile(path, fileBuffer, size, header, message) &&
            (best < 0 || header.score > bestScore)) {
            best = which;
            bestScore = header.score;
        }
    }
    // The file is loaded again, because fileBuffer now holds the last one read, which need not be
    // the best.
    if (best >= 0 && startReplay(game, keptReplayPath(best), keptReplayTitle(best), false))
        replayWatch.attract = true;
}

void resetReplayWatch() {
    replayWatch = ReplayWatch{};
    lastKept = -1;
    startupPath.clear();
    speedKeyHeld = false;
    titleIdleUpdates = 0;
    attractDemo = false;
}
