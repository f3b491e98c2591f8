// Recording a run through the update slot's hooks: nothing is allocated per
// update, and the run is kept, with its words, when it is back on the title.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/game.h"
#include "machines/player.h"
#include "platform/sound/wave_out.h"
#include "shell/input.h"
#include "shell/pause.h"
#include "shell/replay_files.h"
#include "shell/replay_recorder.h"
#include "support/counting_allocator.h"
#include "support/test_game.h"

namespace {

TEST(ReplayRecorder, ARunIsRecordedWithoutAllocatingAndKeptAtItsEnd) {
    resetReplayRecorder();
    setWaveBackend(&silentWaveBackend());
    TestGame t;
    Game& game = *t.game;
    stepGame(game); // set-up, then the title

    // The hooks as stepGame calls them, the update's state changes made by
    // hand: a run starts, 5000 updates of changing keys, then ESC.
    auto update = [&](int keys, bool hover, int stateAfter) {
        game.keys = keys;
        game.player->hovering = hover;
        const int before = game.state;
        recordBeforeUpdate(game);
        game.state = stateAfter;
        recordAfterUpdate(game, before);
    };
    update(KEY_SPACE, false, Playing);
    std::vector<unsigned> words = {KEY_SPACE};
    words.reserve(5002); // the test's own list must not count
    [[maybe_unused]] const long before = allocations.load();
    for (int i = 0; i < 5000; ++i) {
        const int keys = (i / 7) % 3 == 0 ? KEY_UP | KEY_Z : KEY_LEFT;
        const bool hover = (i / 50) % 2 == 1;
        update(keys, hover, Playing);
        words.push_back(static_cast<unsigned>(keys) | (hover ? kReplayHoverBit : 0u));
    }
#ifdef KESTRO_COUNTS_ALLOCATIONS
    EXPECT_EQ(allocations.load() - before, 0);
#endif
    EXPECT_GT(recordedRunBytes(), 0u);
    [[maybe_unused]] const long atEnd = allocations.load();
    update(KEY_ESC, false, Title);
    words.push_back(KEY_ESC);
#ifdef KESTRO_COUNTS_ALLOCATIONS
    EXPECT_GT(allocations.load(), atEnd); // the keeping, once: the counter sees it
#endif

    std::vector<unsigned char> file(kReplayFileLimit);
    std::size_t size = 0;
    ReplayHeader header;
    std::string message;
    ASSERT_TRUE(loadReplayFile(keptReplayPath(kLastRunReplay), file.data(), size, header, message))
        << message;
    EXPECT_EQ(header.updates, words.size());
    EXPECT_EQ(header.slot, -1); // left with ESC: no score
    EXPECT_EQ(header.endState, static_cast<uint32_t>(Playing));
    EXPECT_TRUE(header.startFlags & kReplayStartsRun);
    ReplayCursor cursor;
    cursor.start(file.data() + kReplayHeaderBytes, header.dataBytes);
    std::vector<unsigned> back;
    unsigned w;
    while (cursor.next(w))
        back.push_back(w);
    EXPECT_EQ(back, words);
    setWaveBackend(nullptr);
    resetReplayRecorder();
}

} // namespace
