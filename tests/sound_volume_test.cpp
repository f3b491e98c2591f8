// The player's volume and mute: a gain on every stream, on top of the
// samples the game writes, which stay as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music_stream.h"
#include "audio/sound_bank.h"
#include "audio/sound_volume.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out_recording.h"
#include "settings/key_bindings.h"
#include "settings/settings.h"
#include "settings/sound_settings.h"
#include "shell/keys.h"
#include "support/test_game.h"

namespace {

class SoundVolumeTest : public testing::Test {
  protected:
    RecordingWaveBackend recording;
    void SetUp() override {
        soundVolume() = SoundVolume{};
        setWaveBackend(&recording);
        setDataFolder(KESTRO_BUILD_DIR);
    }
    void TearDown() override {
        soundVolume() = SoundVolume{};
        setWaveBackend(nullptr);
        setDataFolder("");
    }
    // The gains of the streams opened so far: the bank's first, the music last.
    std::vector<float> gains() const {
        std::vector<float> out;
        for (const auto& s : recording.streams)
            out.push_back(s.gain);
        return out;
    }
};

TEST_F(SoundVolumeTest, SettingsAndMuteSetEveryStreamsGain) {
    struct Case {
        int music, effects;
        bool muted;
        float musicGain, effectsGain;
    };
    const Case cases[] = {
        {100, 100, false, 1.0f, 1.0f}, // the defaults: the game as it ships
        {40, 70, false, 0.4f, 0.7f},
        {0, 100, false, 0.0f, 1.0f},
        {40, 70, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " " << c.effects << " " << c.muted);
        recording.streams.clear();
        Settings settings;
        settings.musicVolume = c.music;
        settings.effectsVolume = c.effects;
        useSoundSettings(settings);
        soundVolume().muted = c.muted;
        SoundBank bank;
        MusicStream music("snd/bgm.ogg");
        const std::vector<float> opened = gains();
        ASSERT_EQ(opened.size(), 28u);
        for (size_t i = 0; i + 1 < opened.size(); i++)
            EXPECT_EQ(opened[i], c.effectsGain) << "voice " << i;
        EXPECT_EQ(opened.back(), c.musicGain);
    }
}

// The volume is the device's: what the game writes is the same at any volume.
TEST_F(SoundVolumeTest, SamplesAreWrittenAsAtFullVolume) {
    std::vector<std::vector<uint8_t>> written[2];
    for (int volume : {100, 30}) {
        soundVolume().music = soundVolume().effects = volume;
        recording.writes.clear();
        SoundBank bank;
        MusicStream music("snd/bgm.ogg");
        music.update();
        bank.effects[SoundShot].play(1.0f);
        for (const auto& w : recording.writes)
            written[volume == 30].push_back(w.bytes);
    }
    ASSERT_EQ(written[0].size(), 3u);
    EXPECT_TRUE(written[0] == written[1]);
}

// The mute key (M unless bound otherwise) toggles the mute of every open
// stream, once per press however long it is held, and never reaches the key
// word.
TEST_F(SoundVolumeTest, MKeyMutesAndUnmutesWhatIsOpen) {
    soundVolume().music = 50;
    TestGame t; // no sounds in its own folder: give it the built ones
    Game& game = *t.game;
    setDataFolder(KESTRO_BUILD_DIR);
    SoundBank* bank = new SoundBank();
    MusicStream* music = new MusicStream("snd/bgm.ogg");
    std::swap(game.sounds, bank);
    std::swap(game.music, music);
    delete bank;
    delete music;
    const size_t first = recording.streams.size() - 28;
    auto gainsNow = [&] {
        std::vector<float> g;
        for (size_t i = first; i < recording.streams.size(); i++)
            g.push_back(recording.streams[i].gain);
        return g;
    };
    std::vector<float> full(27, 1.0f), silent(28, 0.0f);
    full.push_back(0.5f);
    EXPECT_EQ(gainsNow(), full);

    struct Step {
        bool down;
        char key;
        bool muted;
    };
    const Step steps[] = {
        {true, 'm', true},  {true, 'm', true}, // the window library's repeat
        {false, 'm', true}, {true, 'M', false}, {false, 'M', false}, {true, 'm', true},
    };
    for (const Step& s : steps) {
        if (s.down)
            keyDown(game, s.key, false);
        else
            keyUp(game, s.key, false);
        EXPECT_EQ(soundVolume().muted, s.muted);
        EXPECT_EQ(gainsNow(), s.muted ? silent : full);
        EXPECT_EQ(game.keys, 0);
    }
    keyUp(game, 'm', false);

    // Bound to N in [keys]: N mutes, M no longer does.
    KeyLists lists;
    lists.list[ActionMute] = std::string("n");
    setKeyBindings(bindKeys(lists));
    keyDown(game, 'm', false);
    keyUp(game, 'm', false);
    EXPECT_TRUE(soundVolume().muted);
    keyDown(game, 'n', false);
    keyUp(game, 'n', false);
    EXPECT_FALSE(soundVolume().muted);
    EXPECT_EQ(gainsNow(), full);
    setKeyBindings(bindKeys(KeyLists()));
}

} // namespace
