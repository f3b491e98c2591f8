/*
 * Builds WAVE images byte by byte, encodes and decodes Ogg Vorbis files, and converts between
 * 16-bit samples and bytes. The WaveImage builders append to one byte vector and return the image,
 * so calls chain in file order. They do not check that chunks agree, so malformed files can be
 * built the same way.
 */
#include "support/sound_fixtures.h"

#include "tools/ogg_writer.h"

#include <stdlib.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// The size after RIFF stays 0; no builder fills it in later.
WaveImage::WaveImage() : bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'} {}

WaveImage& WaveImage::u16(uint32_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
    return *this;
}

// Low half first: 22050 is 0x5622 and becomes the bytes 22 56 00 00.
WaveImage& WaveImage::u32(uint32_t v) {
    u16(v & 0xFFFF);
    return u16(v >> 16);
}

WaveImage& WaveImage::id(const char* fourCC) {
    bytes.insert(bytes.end(), fourCC, fourCC + 4);
    return *this;
}

WaveImage& WaveImage::raw(const std::vector<uint8_t>& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

WaveImage& WaveImage::format(uint32_t length, int tag, int channels, int rate, int bits) {
    id("fmt ");
    u32(length);
    const uint32_t align = uint32_t(channels * bits / 8);
    WaveImage b;
    // Drops the twelve RIFF bytes the constructor put in, leaving an empty buffer for the chunk
    // body.
    b.bytes.clear();
    b.u16(uint32_t(tag)).u16(uint32_t(channels)).u32(uint32_t(rate));
    b.u32(12345); // a wrong average rate: the loader recomputes it
    b.u16(align).u16(uint32_t(bits)).u16(0);
    // The fields above come to 18 bytes: a length of 16 cuts off the last two, 17 keeps one of
    // them.
    b.bytes.resize(length, 0);
    return raw(b.bytes);
}

// An odd-sized body gets no pad byte; the next chunk follows directly.
WaveImage& WaveImage::chunk(const char* fourCC, const std::vector<uint8_t>& body) {
    id(fourCC);
    u32(uint32_t(body.size()));
    return raw(body);
}

WaveImage& WaveImage::truncate(size_t n) {
    bytes.resize(n);
    return *this;
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(uint8_t(uint16_t(s)));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

std::vector<uint8_t> host16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

std::string makeScratchFolder() {
    char name[] = "/tmp/kestro-sound-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    return name;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void writeOgg(const std::string& path, int frames, const std::function<float(int, int)>& sample) {
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; i++) {
        left[static_cast<size_t>(i)] = sample(i, 0);
        right[static_cast<size_t>(i)] = sample(i, 1);
    }
    if (!writeOggStereo(path, left, right, 44100, 0.0f, 7))
        throw std::runtime_error("cannot write " + path);
}

std::vector<int16_t> decodeOgg(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) throw std::runtime_error("cannot decode " + path);
    std::vector<int16_t> out;
    char buffer[4096];
    int bitstream = 0;
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    long got;
    // Both the end of the stream (0) and a decoding error (negative) end the loop.
    while ((got = ov_read(&vf, buffer, sizeof buffer, bigEndian, 2, 1, &bitstream)) > 0) {
        size_t at = out.size();
        // ov_read returns a byte count, so a full buffer of 4096 adds 2048 samples.
        out.resize(at + size_t(got) / 2);
        std::memcpy(out.data() + at, buffer, size_t(got));
    }
    ov_clear(&vf);
    return out;
}

std::vector<int16_t> samples16(const std::vector<uint8_t>& bytes) {
    // An odd last byte is dropped.
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

int largestStep(const std::vector<int16_t>& interleaved, int channels, size_t from) {
    int largest = 0;
    // Starts one frame after `from`, as each sample is compared with the frame before: stereo from
    // 0 begins with index 2 against index 0.
    for (size_t i = (from + 1) * size_t(channels); i < interleaved.size(); i++)
        largest = std::max(largest, std::abs(interleaved[i] - interleaved[i - size_t(channels)]));
    return largest;
}
