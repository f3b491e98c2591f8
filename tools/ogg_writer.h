// Ogg Vorbis encoding of a tune, shared by the build's sound generator
// and the tests' music fixtures. The same samples, rate, quality and serial
// always give the same bytes.
#pragma once

#include <string>
#include <vector>

// Encodes one sample vector per channel (equal lengths, samples in -1..1) at
// `rate` Hz with VBR quality `quality`. Returns false when the file cannot be
// written or the encoder refuses the settings.
bool writeOgg(const std::string& path, const std::vector<std::vector<float>>& channels, int rate,
              float quality, int serial);
bool writeOggStereo(const std::string& path, const std::vector<float>& left,
                    const std::vector<float>& right, int rate, float quality, int serial);
