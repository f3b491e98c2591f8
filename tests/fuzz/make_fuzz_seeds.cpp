// Writes the fuzz targets' starting corpora: small valid files of each input
// the game reads, and near-misses of each (cut short, forged lengths, chunks
// out of place, corrupted pages). Every byte is computed here, so every build
// writes the same seeds.
//
// usage: make-fuzz-seeds <folder>   (fills <folder>/wave, /scores, /music, /replay)
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kestro_version.h"
#include "shell/replay_format.h"
#include "tools/ogg_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putId(Bytes& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}
void set32(Bytes& out, size_t at, uint32_t v) {
    for (int b = 0; b < 4; b++)
        out[at + size_t(b)] = uint8_t(v >> (8 * b));
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

Bytes readFile(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    std::fclose(f);
    return out;
}

// ---- WAVE ----

struct Wave {
    int tag = 1, channels = 1, rate = 11025, bits = 16;
    uint32_t formatLength = 16; // 17 gets a pad byte after it
    int frames = 24;
    bool fact = false;
    const char* extraChunk = nullptr; // placed between format and data
};

// A short sine burst in the layout asked for.
Bytes wave(const Wave& w) {
    Bytes samples;
    for (int f = 0; f < w.frames; f++) {
        for (int c = 0; c < w.channels; c++) {
            const double s = 0.6 * std::sin(0.7 * f + c);
            if (w.bits == 8)
                samples.push_back(uint8_t(std::lround(s * 127.0) + 128));
            else if (w.bits == 16)
                put16(samples, uint16_t(int16_t(std::lround(s * 32767.0))));
            else
                for (int b = 0; b < w.bits / 8; b++)
                    samples.push_back(uint8_t(f * 31 + c * 7 + b));
        }
    }
    Bytes out;
    putId(out, "RIFF");
    put32(out, 0); // set below
    putId(out, "WAVE");
    putId(out, "fmt ");
    put32(out, w.formatLength);
    const uint32_t align = uint32_t(w.channels * w.bits / 8);
    Bytes format;
    put16(format, uint32_t(w.tag));
    put16(format, uint32_t(w.channels));
    put32(format, uint32_t(w.rate));
    put32(format, align * uint32_t(w.rate));
    put16(format, align);
    put16(format, uint32_t(w.bits));
    put16(format, 0);
    format.resize(w.formatLength, 0);
    out.insert(out.end(), format.begin(), format.end());
    if (w.formatLength % 2) out.push_back(0);
    if (w.fact) {
        putId(out, "fact");
        put32(out, 4);
        put32(out, uint32_t(w.frames));
    }
    if (w.extraChunk) {
        putId(out, w.extraChunk);
        put32(out, 4);
        putId(out, "INFO");
    }
    putId(out, "data");
    put32(out, uint32_t(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    set32(out, 4, uint32_t(out.size() - 8));
    return out;
}

bool writeWaves(const std::string& folder) {
    bool ok = true;
    auto save = [&](const char* name, const Bytes& bytes) {
        ok = writeFile(folder + "/" + name + ".wav", bytes) && ok;
    };
    Wave m16, m8, s16, s8;
    m8.bits = 8;
    s16.channels = 2;
    s8.channels = 2;
    s8.bits = 8;
    save("mono16", wave(m16));
    save("mono8", wave(m8));
    save("stereo16", wave(s16));
    save("stereo8", wave(s8));
    Wave w18 = m16;
    w18.formatLength = 18;
    save("format18", wave(w18));
    Wave fact = m8;
    fact.fact = true;
    save("fact", wave(fact));
    Wave wide = m16;
    wide.bits = 24;
    save("mono24", wave(wide)); // a width that is not converted
    Wave odd = m16;
    odd.frames = 7;
    odd.bits = 8;
    save("odd_length", wave(odd));

    // Near-misses of a good 16-bit mono file (44 bytes of header).
    const Bytes good = wave(m16);
    Bytes header(good.begin(), good.begin() + 30);
    save("cut_in_header", header);
    Bytes data(good.begin(), good.end() - 9);
    save("cut_in_data", data);
    Bytes riff = good;
    set32(riff, 4, 0xFFFFFFFFu);
    save("forged_riff_length", riff);
    Bytes longData = good;
    set32(longData, 40, 0xFFFFFFF0u);
    save("forged_data_length", longData);
    Bytes longFormat = good;
    set32(longFormat, 16, 0x7FFFFFFFu);
    save("forged_format_length", longFormat);
    Wave list = m16;
    list.extraChunk = "LIST";
    save("unknown_chunk", wave(list));
    Wave pad = m16;
    pad.formatLength = 17;
    save("odd_format_pad", wave(pad));
    Wave tag = m16;
    tag.tag = 3;
    tag.bits = 32;
    save("float_tag", wave(tag));
    Bytes notWave = good;
    notWave[8] = 'A';
    save("not_wave", notWave);
    return ok;
}

// ---- score.dat ----

bool writeScores(const std::string& folder) {
    Bytes all;
    for (uint32_t v : {1234u, 0u, 0x7FFFFFFFu, 0x80000000u, 99u})
        put32(all, v);
    bool ok = true;
    for (size_t n : {0u, 3u, 8u, 15u, 16u, 17u}) {
        const Bytes bytes(all.begin(), all.begin() + long(n));
        ok = writeFile(folder + "/scores" + std::to_string(n) + ".dat", bytes) && ok;
    }
    return ok;
}

// ---- Ogg Vorbis ----

// A few sine samples per channel, through the sound tools' encoder at its
// lowest quality (a mono and a four-channel seed, a one-frame file).
bool writeOggChannels(const std::string& path, int channels, int rate, int frames, int serial) {
    std::vector<std::vector<float>> samples(size_t(channels),
                                            std::vector<float>(size_t(frames), 0.0f));
    for (int c = 0; c < channels; c++)
        for (int i = 0; i < frames; i++)
            samples[size_t(c)][size_t(i)] = float(0.3 * std::sin(0.05 * i * (c + 1)));
    return writeOgg(path, samples, rate, 0.0f, serial);
}

bool writeMusic(const std::string& folder) {
    auto tune = [](int frames, int rate, std::vector<float>& left, std::vector<float>& right) {
        left.resize(size_t(frames));
        right.resize(size_t(frames));
        for (int i = 0; i < frames; i++) {
            const double t = double(i) / rate;
            left[size_t(i)] = float(0.4 * std::sin(6.2831853 * 330.0 * t));
            right[size_t(i)] = float(0.4 * std::sin(6.2831853 * 495.0 * t + 0.5));
        }
    };
    std::vector<float> left, right;
    tune(11025, 44100, left, right); // a quarter of a second
    const std::string shortPath = folder + "/short.ogg";
    bool ok = writeOggStereo(shortPath, left, right, 44100, 0.0f, 11);
    tune(26460, 22050, left, right); // 1.2 s at a lower rate
    ok = writeOggStereo(folder + "/slow.ogg", left, right, 22050, 0.0f, 12) && ok;

    ok = writeOggChannels(folder + "/mono.ogg", 1, 8000, 4000, 13) && ok;
    ok = writeOggChannels(folder + "/quad.ogg", 4, 48000, 2400, 14) && ok;
    ok = writeOggChannels(folder + "/one_frame.ogg", 2, 44100, 1, 15) && ok;

    const Bytes good = readFile(shortPath);
    if (good.size() < 64) return false;
    // Two streams one after the other, at different rates: a chained file.
    Bytes chained = good;
    const Bytes slow = readFile(folder + "/slow.ogg");
    chained.insert(chained.end(), slow.begin(), slow.end());
    ok = writeFile(folder + "/chained.ogg", chained) && ok;
    ok = writeFile(folder + "/cut_half.ogg",
                   Bytes(good.begin(), good.begin() + long(good.size() / 2))) &&
         ok;
    ok = writeFile(folder + "/cut_end.ogg", Bytes(good.begin(), good.end() - 20)) && ok;
    // A flipped byte near the end: that page fails its checksum.
    Bytes page = good;
    page[page.size() - 40] ^= 0x5A;
    ok = writeFile(folder + "/bad_page.ogg", page) && ok;
    // A flipped byte inside the first page's packet: the stream header breaks.
    Bytes head = good;
    head[40] ^= 0xFF;
    ok = writeFile(folder + "/bad_header.ogg", head) && ok;
    ok = writeFile(folder + "/empty.ogg", Bytes()) && ok;
    ok = writeFile(folder + "/garbage.ogg", Bytes(300, 'x')) && ok;
    return ok;
}

} // namespace

// Replays: a short run, one with long runs of a word (counts of two and
// three bytes), the aid's flag, and a file cut in its key words.
bool writeReplays(const std::string& folder) {
    bool ok = true;
    const std::vector<std::vector<std::pair<unsigned, uint32_t>>> runs = {
        {{256, 1}, {0, 9}, {4, 14}, {16, 160}, {2 | 16 | kReplayHoverBit, 20000}},
        {{256, 1}, {512, 1}},
    };
    int n = 0;
    for (const auto& list : runs) {
        for (uint32_t settings : {0u, kReplayKeptWhole}) {
            unsigned char coded[256];
            ReplayEncoder encoder;
            encoder.start(coded, sizeof coded);
            for (const auto& [word, count] : list)
                for (uint32_t i = 0; i < count; ++i)
                    encoder.add(word);
            encoder.finish();
            ReplayHeader h;
            std::snprintf(h.gameVersion, sizeof h.gameVersion, "%s", KESTRO_VERSION);
            h.playSettings = settings;
            h.startFlags = kReplayStartsRun;
            h.updates = encoder.updates;
            h.score = 1130;
            h.slot = 2;
            h.dataBytes = static_cast<uint32_t>(encoder.used);
            Bytes bytes(kReplayHeaderBytes);
            writeReplayHeader(h, bytes.data());
            bytes.insert(bytes.end(), coded, coded + encoder.used);
            ok = writeFile(folder + "/replay" + std::to_string(n++) + ".replay", bytes) && ok;
            bytes.resize(bytes.size() - 2);
            ok = writeFile(folder + "/cut" + std::to_string(n++) + ".replay", bytes) && ok;
        }
    }
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    bool ok = true;
    for (const char* sub : {"wave", "scores", "music", "replay"})
        mkdir((root + "/" + sub).c_str(), 0755);
    ok = writeWaves(root + "/wave") && ok;
    ok = writeScores(root + "/scores") && ok;
    ok = writeMusic(root + "/music") && ok;
    ok = writeReplays(root + "/replay") && ok;
    if (!ok) std::fprintf(stderr, "make-fuzz-seeds: cannot write the seeds in %s\n", argv[1]);
    return ok ? 0 : 1;
}
