// Synthesises the game's sound data into a folder: the seven effects as WAVE
// files and the music as Ogg Vorbis. Every sample is computed here from
// oscillators and a fixed noise generator, so every build writes the same
// bytes.
//
// usage: make-sounds <folder>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/ogg_writer.h"

namespace {

constexpr double kTau = 6.283185307179586;

// A fixed linear congruential generator: white noise in -1..1.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

double clamp1(double x) {
    return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
}

double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// ---- WAVE files ----

struct WaveLayout {
    int rate;
    int channels;
    int bits;
    bool extendedFormat; // 18-byte format chunk (with a zero extra size)
    bool factChunk;      // a fact chunk before the data chunk
};

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// samples: interleaved by channel, -1..1.
bool writeWave(const std::string& path, const WaveLayout& layout,
               const std::vector<double>& samples) {
    std::vector<uint8_t> data;
    for (double s : samples) {
        double v = clamp1(s);
        if (layout.bits == 8) {
            data.push_back(uint8_t(std::lround(v * 127.0) + 128));
        } else {
            put16(data, uint16_t(int16_t(std::lround(v * 32767.0))));
        }
    }
    const uint32_t blockAlign = uint32_t(layout.channels * layout.bits / 8);
    const uint32_t formatLength = layout.extendedFormat ? 18 : 16;
    std::vector<uint8_t> file;
    putId(file, "RIFF");
    put32(file, 0); // patched below
    putId(file, "WAVE");
    putId(file, "fmt ");
    put32(file, formatLength);
    put16(file, 1);
    put16(file, uint32_t(layout.channels));
    put32(file, uint32_t(layout.rate));
    put32(file, blockAlign * uint32_t(layout.rate));
    put16(file, blockAlign);
    put16(file, uint32_t(layout.bits));
    if (layout.extendedFormat) put16(file, 0);
    if (layout.factChunk) {
        putId(file, "fact");
        put32(file, 4);
        put32(file, uint32_t(data.size() / blockAlign));
    }
    putId(file, "data");
    put32(file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    if (data.size() % 2) file.push_back(0); // chunks are padded to even lengths
    const uint32_t riff = uint32_t(file.size() - 8);
    std::memcpy(file.data() + 4, &riff, 4);
    return writeFile(path, file.data(), file.size());
}

// ---- the seven effects (mono unless said) ----
//
// The game plays every effect at full volume on top of the music (whose
// loudest sample is 0.48 of full scale once the game's 0.8 applies) and the
// device adds them all up, so each effect is scaled to a loudest sample of
// its own, kept well below full scale: a burst of explosions over the music
// still stays clear of it. Every effect rises from silence and closes to
// silence, so a voice starting or ending never steps.

// Scales the samples so that the loudest is at `peak` of full scale.
std::vector<double> atPeak(std::vector<double> samples, double peak) {
    double loudest = 0.0;
    for (double v : samples)
        loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0.0) {
        for (double& v : samples)
            v *= peak / loudest;
    }
    return samples;
}

// 1 after a short rise from 0 until `close` seconds before the end, then a
// half cosine down to 0 at the last sample.
double openClose(double t, double length, double rise, double close) {
    double g = std::min(1.0, t / rise);
    if (t > length - close) g *= 0.5 + 0.5 * std::cos(kTau * 0.5 * (t - (length - close)) / close);
    return g;
}

std::vector<double> makeHit(int rate) { // a short metallic tick
    const int n = rate * 12 / 100;
    const double length = double(n - 1) / rate;
    std::vector<double> out(static_cast<size_t>(n));
    Noise noise(11);
    double low = 0.0;
    const double partials[4] = {1870.0, 2960.0, 4130.0, 5270.0};
    for (int i = 0; i < n; i++) {
        const double t = double(i) / rate;
        double s = 0.0;
        for (int p = 0; p < 4; p++)
            s += std::sin(kTau * partials[p] * t) * std::exp(-t * (38.0 + 14.0 * p));
        low += 0.5 * (noise.next() - low); // the click of the impact, its top rounded off
        s = 0.28 * s + 0.3 * low * std::exp(-t * 400.0);
        out[size_t(i)] = s * openClose(t, length, 0.0008, 0.03);
    }
    return atPeak(out, 0.07);
}

// The player's gun fires several times a second on rotating voices, so up to
// eight of these overlap: a soft falling whistle (a sine and a little of its
// octave) that is mostly over within 40 ms, with a short muffled puff of
// noise at its start. Nothing square, nothing above 3 kHz to speak of, so the
// overlaps thicken into one stream of shots instead of buzzing.
std::vector<double> makeShot(int rate) {
    const int n = rate * 11 / 100;
    const double length = double(n - 1) / rate;
    std::vector<double> out(static_cast<size_t>(n));
    Noise noise(5);
    double phase = 0.0, a = 0.0, b = 0.0;
    for (int i = 0; i < n; i++) {
        const double t = double(i) / rate;
        phase += (240.0 + 900.0 * std::exp(-t * 45.0)) / rate;
        phase -= std::floor(phase);
        const double body = std::sin(kTau * phase) + 0.2 * std::sin(2.0 * kTau * phase);
        a += 0.25 * (noise.next() - a);
        b += 0.25 * (a - b);
        const double puff = 2.5 * b * std::exp(-t * 250.0);
        out[size_t(i)] = (body * std::exp(-t * 18.0) + puff) * openClose(t, length, 0.0015, 0.025);
    }
    return atPeak(out, 0.14);
}

std::vector<double> makeCan(int rate) { // a heavy cannon thump
    const int n = rate * 35 / 100;
    const double length = double(n - 1) / rate;
    std::vector<double> out(static_cast<size_t>(n));
    Noise noise(23);
    double phase = 0.0, low = 0.0;
    for (int i = 0; i < n; i++) {
        const double t = double(i) / rate;
        const double f = 45.0 + 110.0 * std::exp(-t * 22.0);
        phase += f / rate;
        low += 0.08 * (noise.next() - low);
        const double body = std::sin(kTau * phase) * std::exp(-t * 9.0);
        const double blast = 2.2 * low * std::exp(-t * 30.0);
        out[size_t(i)] = std::tanh(1.2 * (body + blast)) * openClose(t, length, 0.001, 0.05);
    }
    return atPeak(out, 0.18);
}

// Filtered noise under a falling envelope; the filter closes as it fades.
std::vector<double> makeExplosion(int rate, int channels, double seconds, double rumbleHz,
                                  double decay, uint32_t seed, double peak) {
    const int n = int(rate * seconds);
    const double length = double(n - 1) / rate;
    std::vector<double> out(size_t(n) * size_t(channels));
    for (int c = 0; c < channels; c++) {
        Noise noise(seed + uint32_t(c) * 977u);
        double a = 0.0, b = 0.0;
        for (int i = 0; i < n; i++) {
            const double t = double(i) / rate;
            const double cutoff = 0.02 + 0.25 * std::exp(-t * 5.0 / seconds);
            a += cutoff * (noise.next() - a);
            b += cutoff * (a - b);
            const double env = std::min(1.0, t * 300.0) * std::exp(-t * decay / seconds);
            const double rumble = std::sin(kTau * rumbleHz * t) * std::exp(-t * 3.0 / seconds);
            // gentle saturation: loud without flattening into a square
            out[size_t(i) * size_t(channels) + size_t(c)] =
                std::tanh(env * (2.5 * b + 0.5 * rumble)) * openClose(t, length, 0.001, 0.1);
        }
    }
    return atPeak(out, peak);
}

// The player hit: a detuned buzz, its edges rounded by a low-pass filter.
std::vector<double> makeDam(int rate) {
    const int n = rate * 40 / 100;
    const double length = double(n - 1) / rate;
    std::vector<double> out(static_cast<size_t>(n));
    double low = 0.0;
    for (int i = 0; i < n; i++) {
        const double t = double(i) / rate;
        const double a = std::fmod(t * 110.0, 1.0) < 0.5 ? 1.0 : -1.0;
        const double b = std::fmod(t * 116.5, 1.0) < 0.3 ? 1.0 : -1.0;
        low += 0.15 * (0.5 * (a + b) - low);
        const double tremolo = 0.7 + 0.3 * std::sin(kTau * 30.0 * t);
        out[size_t(i)] = low * tremolo * openClose(t, length, 0.005, 0.05);
    }
    return atPeak(out, 0.15);
}

std::vector<double> makeItem(int rate) { // a bright rising chime
    const int n = rate / 2;
    std::vector<double> out(static_cast<size_t>(n));
    const int notes[4] = {84, 88, 91, 96}; // C6 E6 G6 C7
    for (int k = 0; k < 4; k++) {
        const int start = rate * k * 7 / 100;
        const double f = midiHz(notes[k]);
        for (int i = start; i < n; i++) {
            const double t = double(i - start) / rate;
            const double bell =
                std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2.76 * f * t) * std::exp(-t * 20.0);
            out[size_t(i)] += bell * std::min(1.0, t * 800.0) * std::exp(-t * 7.0);
        }
    }
    for (int i = n - 400; i < n; i++)
        out[size_t(i)] *= double(n - 1 - i) / 399.0;
    return atPeak(out, 0.2);
}

// ---- the music ----

constexpr int kRate = 44100;
// A fixed stream serial keeps bgm.ogg the same bytes on every build.
constexpr int kMusicSerial = 0x4B42;
// The first section is 32 bars ending at exactly 52.97 s; the boss section
// that follows is 28 bars at the same tempo and loops back to 52.97 s.
constexpr int kFirstFrames = 2335977; // 52.97 s
constexpr double kBeatFrames = double(kFirstFrames) / (32 * 4);
constexpr int kBossBeats = 28 * 4;

struct Note {
    double beat;  // from the start of the section
    double beats; // length
    int midi;
};

// A section rendered into its own stereo buffer; nothing sounds past its end,
// so each loop joins cleanly whatever comes before it.
struct Section {
    int frames;
    std::vector<float> left, right;
    explicit Section(int n) : frames(n), left(size_t(n)), right(size_t(n)) {}

    int frameOf(double beat) const { return int(std::lround(beat * kBeatFrames)); }

    // env(t, length) in seconds; osc(phase in cycles) -> -1..1
    template <typename Osc>
    void tone(double beat, double beats, double hz, double gain, double pan, double attack,
              double release, Osc osc, double vibrato = 0.0) {
        const int start = frameOf(beat);
        const int end = std::min(frames, frameOf(beat + beats) + int(release * kRate));
        const double length = beats * kBeatFrames / kRate;
        double phase = 0.0;
        for (int i = start; i < end; i++) {
            const double t = double(i - start) / kRate;
            double env = std::min(1.0, t / attack);
            if (t > length) env *= std::max(0.0, 1.0 - (t - length) / release);
            env *= std::min(1.0, double(frames - i) / 64.0); // close at the section's end
            const double wobble = vibrato * std::min(1.0, t * 3.0) * std::sin(kTau * 5.5 * t);
            phase += hz * (1.0 + wobble) / kRate;
            phase -= std::floor(phase);
            const double s = gain * env * osc(phase);
            left[size_t(i)] += float(s * (1.0 - pan));
            right[size_t(i)] += float(s * (1.0 + pan));
        }
    }

    void kick(double beat, double gain) {
        const int start = frameOf(beat);
        const int end = std::min(frames, start + kRate * 3 / 10);
        double phase = 0.0;
        for (int i = start; i < end; i++) {
            const double t = double(i - start) / kRate;
            phase += (45.0 + 100.0 * std::exp(-t * 35.0)) / kRate;
            const double s = gain * std::sin(kTau * phase) * std::exp(-t * 12.0) *
                             std::min(1.0, double(frames - i) / 64.0);
            left[size_t(i)] += float(s);
            right[size_t(i)] += float(s);
        }
    }

    void drumNoise(double beat, double gain, double decay, bool bright, double toneHz, double pan,
                   Noise& noise) {
        const int start = frameOf(beat);
        const int end = std::min(frames, start + int(kRate * 6.0 / decay));
        double last = 0.0, low = 0.0;
        for (int i = start; i < end; i++) {
            const double t = double(i - start) / kRate;
            const double w = noise.next();
            low += 0.3 * (w - low);
            double s = bright ? (w - last) * 0.5 : low;
            last = w;
            if (toneHz > 0.0) s += 0.6 * std::sin(kTau * toneHz * t) * std::exp(-t * 30.0);
            s *= gain * std::exp(-t * decay) * std::min(1.0, double(frames - i) / 64.0);
            left[size_t(i)] += float(s * (1.0 - pan));
            right[size_t(i)] += float(s * (1.0 + pan));
        }
    }
};

double pulse(double p) {
    return p < 0.25 ? 1.0 : -1.0;
}
double saw(double p) {
    return 2.0 * p - 1.0;
}
double triangle(double p) {
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

struct Chord {
    int bass;
    int tones[3];
};

void lead(Section& s, double at, const std::vector<Note>& notes, int transpose, double gain) {
    for (const Note& n : notes) {
        s.tone(at + n.beat, n.beats * 0.92, midiHz(n.midi + transpose), gain, -0.2, 0.005, 0.08,
               pulse, 0.006);
        // a quiet echo one eighth later gives the lead some room
        s.tone(at + n.beat + 0.75, n.beats * 0.92, midiHz(n.midi + transpose), gain * 0.3, 0.5,
               0.005, 0.08, pulse, 0.006);
    }
}

void backing(Section& s, int bar, const Chord& chord, bool busy, Noise& noise) {
    const double at = bar * 4.0;
    // bass: eighths (sixteenths when busy), root and octave
    const int steps = busy ? 16 : 8;
    for (int k = 0; k < steps; k++) {
        const double step = 4.0 / steps;
        const int note = chord.bass + ((k % 2) ? 12 : 0);
        s.tone(at + k * step, step * 0.8, midiHz(note), busy ? 0.16 : 0.2, 0.0, 0.003, 0.03, saw);
    }
    for (int t : chord.tones)
        s.tone(at, 3.9, midiHz(t), 0.045, (t % 2) ? -0.5 : 0.5, 0.08, 0.2, triangle);
    // drums
    for (int beat = 0; beat < 4; beat++) {
        if (busy || beat % 2 == 0) s.kick(at + beat, 0.55);
        if (beat % 2 == 1) s.drumNoise(at + beat, 0.45, 18.0, false, 190.0, 0.0, noise);
    }
    if (!busy && bar % 2 == 1) s.kick(at + 2.5, 0.45);
    const int hats = busy ? 16 : 8;
    for (int k = 0; k < hats; k++) {
        s.drumNoise(at + k * 4.0 / hats, (k % 2) ? 0.10 : 0.16, 90.0, true, 0.0, 0.4, noise);
    }
}

const std::vector<Note> kThemeA = {
    {0, 1, 76},     {1, 1, 81},   {2, .5, 79},    {2.5, .5, 76}, {3, 1, 74},     {4, 1.5, 72},
    {5.5, .5, 74},  {6, 1, 76},   {7, 1, 72},     {8, 1, 79},    {9, 1, 76},     {10, .5, 72},
    {10.5, .5, 74}, {11, 1, 76},  {12, 3, 74},    {15, 1, 71},   {16, .5, 76},   {16.5, .5, 76},
    {17, 1, 81},    {18, .5, 83}, {18.5, .5, 81}, {19, 1, 79},   {20, 1.5, 81},  {21.5, .5, 79},
    {22, 1, 77},    {23, 1, 76},  {24, 1, 74},    {25, .5, 76},  {25.5, .5, 77}, {26, 1, 79},
    {27, 1, 71},
};
const std::vector<Note> kEndA1 = {{28, 1, 71}, {29, 1, 68}, {30, 2, 64}};
const std::vector<Note> kEndA2 = {{28, 1, 72}, {29, 1, 71}, {30, 2, 69}};

const std::vector<Note> kThemeB = {
    {0, .5, 74},   {.5, .5, 74}, {1, .5, 77},   {1.5, .5, 74}, {2, 1, 81},  {3, .5, 80},
    {3.5, .5, 81}, {4, 1.5, 82}, {5.5, .5, 81}, {6, 1, 77},    {7, 1, 74},  {8, .5, 79},
    {8.5, .5, 77}, {9, .5, 74},  {9.5, .5, 77}, {10, 1, 79},   {11, 1, 82},
};
const std::vector<Note> kEndB1 = {{12, 2, 81}, {14, 1, 73}, {15, 1, 76}};
const std::vector<Note> kEndB2 = {
    {12, 1, 81}, {13, .5, 79}, {13.5, .5, 77}, {14, 1, 76}, {15, 1, 73}};

void composeFirst(Section& s) {
    Noise noise(101);
    const Chord chords[8] = {{45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}},
                             {43, {55, 59, 62}}, {45, {57, 60, 64}}, {41, {53, 57, 60}},
                             {43, {55, 59, 62}}, {40, {56, 59, 64}}};
    for (int bar = 0; bar < 32; bar++)
        backing(s, bar, chords[bar % 8], false, noise);
    for (int phrase = 0; phrase < 4; phrase++) {
        const double at = phrase * 32.0;
        const int up = (phrase == 2) ? 12 : 0;
        lead(s, at, kThemeA, up, 0.09);
        lead(s, at, phrase % 2 ? kEndA2 : kEndA1, up, 0.09);
    }
}

void composeBoss(Section& s) {
    Noise noise(202);
    const Chord chords[4] = {
        {38, {57, 62, 65}}, {34, {58, 62, 65}}, {31, {55, 58, 62}}, {33, {57, 61, 64}}};
    for (int bar = 0; bar < 28; bar++)
        backing(s, bar, chords[bar % 4], true, noise);
    // phrases of four bars: drums and bass first, a break before the last
    const int plan[7] = {-1, 1, 2, 1, 2, -1, 1};
    for (int p = 0; p < 7; p++) {
        if (plan[p] < 0) continue;
        lead(s, p * 16.0, kThemeB, 0, 0.085);
        lead(s, p * 16.0, plan[p] == 1 ? kEndB1 : kEndB2, 0, 0.085);
    }
}

bool makeMusic(const std::string& path) {
    Section first(kFirstFrames);
    composeFirst(first);
    Section boss(int(std::lround(kBossBeats * kBeatFrames)));
    composeBoss(boss);
    std::vector<float> left(first.left), right(first.right);
    left.insert(left.end(), boss.left.begin(), boss.left.end());
    right.insert(right.end(), boss.right.begin(), boss.right.end());
    // one gain for the whole tune: the loudest sample at 0.6 of full scale
    // (0.48 once the game plays it at 0.8), leaving room for the effects
    float peak = 0.0f;
    for (size_t i = 0; i < left.size(); i++)
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    const float gain = peak > 0.0f ? 0.6f / peak : 1.0f;
    for (size_t i = 0; i < left.size(); i++) {
        left[i] *= gain;
        right[i] *= gain;
    }
    return writeOggStereo(path, left, right, kRate, 0.1f, kMusicSerial);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds <folder>\n");
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    const std::string folder = std::string(argv[1]) + "/";
    mkdir(argv[1], 0755);

    bool ok = true;
    auto wave = [&](const char* name, const WaveLayout& layout,
                    const std::vector<double>& samples) {
        if (!writeWave(folder + name, layout, samples)) {
            std::fprintf(stderr, "make-sounds: cannot write %s%s\n", folder.c_str(), name);
            ok = false;
        }
    };
    // Between them the files use 8 and 16 bits, one and two channels, both
    // format-chunk lengths, a fact chunk and both sample rates.
    wave("hit.wav", {22050, 1, 16, false, false}, makeHit(22050));
    wave("shot.wav", {22050, 1, 16, true, false}, makeShot(22050));
    wave("can.wav", {44100, 1, 16, false, true}, makeCan(44100));
    wave("brake.wav", {44100, 2, 16, false, false},
         makeExplosion(44100, 2, 0.9, 55.0, 4.0, 31, 0.18));
    wave("brake_l.wav", {22050, 1, 16, false, false},
         makeExplosion(22050, 1, 2.5, 38.0, 3.0, 47, 0.24));
    wave("dam.wav", {22050, 1, 8, false, false}, makeDam(22050));
    wave("item.wav", {44100, 1, 16, false, false}, makeItem(44100));
    if (!makeMusic(folder + "bgm.ogg")) {
        std::fprintf(stderr, "make-sounds: cannot write %sbgm.ogg\n", folder.c_str());
        ok = false;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("make-sounds: wrote %s in %.2f s\n", argv[1], seconds);
    return ok ? 0 : 1;
}
