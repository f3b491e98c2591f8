// Sound files made by the tests: WAVE images built chunk by chunk, Ogg Vorbis
// files encoded from a generator function, and scratch folders for them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A WAVE file image: "RIFF", size, "WAVE", then whatever chunks are added.
struct WaveImage {
    std::vector<uint8_t> bytes;
    WaveImage();
    WaveImage& u16(uint32_t v);
    WaveImage& u32(uint32_t v);
    WaveImage& id(const char* fourCC);
    WaveImage& raw(const std::vector<uint8_t>& data);
    // "fmt " chunk of the given length (16 or 18; others pad with zeros)
    WaveImage& format(uint32_t length, int tag, int channels, int rate, int bits);
    WaveImage& chunk(const char* fourCC, const std::vector<uint8_t>& body);
    // The image cut to its first n bytes.
    WaveImage& truncate(size_t n);
};

// 16-bit little-endian bytes of the given samples, as a WAVE file holds them.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples);
// The same samples as the game holds and plays them: in the host's order.
std::vector<uint8_t> host16(const std::vector<int16_t>& samples);

// A fresh empty folder under the system's temporary folder.
std::string makeScratchFolder();
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Encodes `frames` stereo frames at 44100 Hz, sample(frame, channel) in -1..1
// (values beyond clip when decoded). Deterministic bytes.
void writeOgg(const std::string& path, int frames, const std::function<float(int, int)>& sample);

// Every 16-bit sample the decoder delivers for the file, interleaved, as
// the host's numbers.
std::vector<int16_t> decodeOgg(const std::string& path);

// 16-bit samples of bytes in the host's order (what a stream was given).
std::vector<int16_t> samples16(const std::vector<uint8_t>& bytes);
// The largest difference between neighbouring samples of one channel, from
// frame `from` on (a click shows as a step far beyond the sound's own).
int largestStep(const std::vector<int16_t>& interleaved, int channels, size_t from = 0);
