/*
 * Records the word given to each update, so that a run can be played again. recordBeforeUpdate and
 * recordAfterUpdate must enclose each game update: the first notes the word, the generator and the
 * session digest as the update finds them, the second tells from the change of state whether a run
 * began or ended. Two recordings can go on side by side: one per run, handed to keepRunReplay when
 * the title returns, and one for the session, fetched with sessionReplay.
 */
#include "shell/replay_recorder.h"

#include <cstring>

#include "core/game.h"
#include "kestro_version.h"
#include "machines/player.h"
#include "platform/files/message_box.h"
#include "shell/replay_files.h"
#include "shell/world_digest.h"

ReplayRecorder replayRecorder;

namespace {

// One recording into a fixed buffer (on zero pages until written).
struct Recording {
    explicit Recording(unsigned char* into) : buffer(into) {}
    unsigned char* buffer;
    ReplayEncoder encoder;
    ReplayHeader header;
    bool active = false;

    void begin(const uint32_t random[4], uint64_t digest, uint32_t lead, bool startsRun) {
        header = ReplayHeader{};
        // strncpy pads with NULs; a 16-character version leaves none in the field, which
        // readReplay allows for.
        std::strncpy(header.gameVersion, KESTRO_VERSION, sizeof header.gameVersion);
        header.playSettings = replayRecorder.keptWhole ? kReplayKeptWhole : 0;
        header.startFlags = startsRun ? kReplayStartsRun : 0;
        std::memcpy(header.random, random, sizeof header.random);
        header.startDigest = digest;
        header.leadUpdates = lead;
        encoder.start(buffer, kReplayDataCapacity);
        active = true;
    }

    // The whole file, ended in `game`'s state with `digest`.
    bool file(const Game& game, int slot, int endState, uint64_t digest, std::string& out) {
        // Comes first because it writes the open run, whose bytes used would otherwise lack. The
        // encoder can still take words afterwards, so a session can go on after its file is made.
        if (!encoder.finish()) return false;
        header.updates = encoder.updates;
        header.score = game.score;
        header.slot = slot;
        header.endState = static_cast<uint32_t>(endState);
        header.dataBytes = static_cast<uint32_t>(encoder.used);
        header.finalDigest = digest;
        unsigned char head[kReplayHeaderBytes];
        writeReplayHeader(header, head);
        out.assign(reinterpret_cast<const char*>(head), sizeof head);
        out.append(reinterpret_cast<const char*>(buffer), encoder.used);
        return true;
    }
};

// Separate buffers, as a run and the session can be recorded at once from different starts.
unsigned char runBuffer[kReplayDataCapacity];
unsigned char sessionBuffer[kReplayDataCapacity];
Recording run(runBuffer);
Recording session(sessionBuffer);
WorldDigest runDigest;
WorldDigest sessionDigest; // every update of the session, recorded or not
uint32_t sessionUpdates = 0;
bool sessionRunStarted = false;

// Taken before the update.
unsigned pendingWord = 0;
uint32_t pendingRandom[4];
uint64_t pendingSessionDigest = 0;

void keepRun(const Game& game, int stateBefore) {
    run.active = false;
    // Saved: the result screen ran out or was skipped; ESC in play abandons.
    const bool saved = stateBefore == GameOver || stateBefore == GameClear;
    std::string file;
    // The game is already back on its title here, so the state before that update goes in as the
    // end state.
    if (!run.file(game, saved ? scoreSlot(game.difficulty, game.allyLost) : -1, stateBefore,
                  runDigest.value, file)) {
        showMessageBox("kestro-blast", "the run was too long to keep as a replay");
        return;
    }
    keepRunReplay(run.header, file);
}

} // namespace

unsigned replayWord(const Game& game) {
    return (static_cast<unsigned>(game.keys) & replayWordBits()) |
           (game.player && game.player->hovering ? kReplayHoverBit : 0u);
}

void applyReplayWord(Game& game, unsigned word) {
    // 0x0401 gives keys 0x0001 and hovering true; the hover bit must not reach game.keys.
    game.keys = static_cast<int>(word & ~kReplayHoverBit);
    if (game.player) game.player->hovering = (word & kReplayHoverBit) != 0;
}

void keepPlayerWhole(Game& game) {
    Player* p = game.player;
    if (!p || p->wrecked) return;
    p->hp = p->maxHp;
    p->fuel = p->maxFuel;
    p->fuelTarget = p->maxFuel;
}

void recordBeforeUpdate(const Game& game) {
    if (!replayRecorder.keepRuns && !replayRecorder.session) return;
    pendingWord = replayWord(game);
    pendingRandom[0] = sharedRandom.x;
    pendingRandom[1] = sharedRandom.y;
    pendingRandom[2] = sharedRandom.z;
    pendingRandom[3] = sharedRandom.w;
    pendingSessionDigest = sessionDigest.value;
}

void recordAfterUpdate(const Game& game, int stateBefore) {
    const bool runStarts = stateBefore == Title && game.state == Playing;
    const bool runEnds = stateBefore != Title && game.state == Title;
    if (replayRecorder.keepRuns) {
        if (runStarts) {
            // The update that leaves the title is the run's first, and its word is added just
            // below, so the start values must be those from before it. The digest starts fresh and
            // does not depend on what the session did earlier.
            run.begin(pendingRandom, WorldDigest{}.value, 0, true);
            runDigest = WorldDigest{};
        }
        if (run.active) {
            run.encoder.add(pendingWord);
            runDigest.foldFrame(game);
            if (runEnds) keepRun(game, stateBefore);
        }
    }
    if (replayRecorder.session) {
        // The first run's start makes the file start there: nothing before
        // it matters to the run.
        if (runStarts && !sessionRunStarted) {
            // Drops the title words recorded so far. If this is the session's 91st update,
            // sessionUpdates is still 90, and leadUpdates says that 90 came before. Later runs are
            // simply added to the same recording.
            session.begin(pendingRandom, pendingSessionDigest, sessionUpdates, true);
            sessionRunStarted = true;
        } else if (!session.active && stateBefore == Title) {
            session.begin(pendingRandom, pendingSessionDigest, sessionUpdates, false);
        }
        if (session.active) session.encoder.add(pendingWord);
        // Folded even while nothing is recorded, so that pendingSessionDigest is right whenever a
        // recording begins.
        sessionDigest.foldFrame(game);
        ++sessionUpdates;
    }
}

bool sessionReplay(const Game& game, std::string& file, ReplayHeader& header, std::string& why) {
    if (!session.active || session.encoder.updates == 0) {
        why = "no update on the title was recorded";
        return false;
    }
    if (!session.file(game, -1, game.state, sessionDigest.value, file)) {
        why = "the session does not fit in a replay";
        return false;
    }
    header = session.header;
    return true;
}

std::size_t recordedRunBytes() {
    // The open run is not counted; its bytes are written only when the word changes or the run
    // ends.
    return run.active ? run.encoder.used : 0;
}

void resetReplayRecorder() {
    replayRecorder = ReplayRecorder{};
    // Encoders and headers keep their old contents, which begin replaces.
    run.active = false;
    session.active = false;
    runDigest = WorldDigest{};
    sessionDigest = WorldDigest{};
    sessionUpdates = 0;
    sessionRunStarted = false;
}
