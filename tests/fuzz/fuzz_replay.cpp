// Any bytes as a replay file: the reader accepts it or names a fault; an
// accepted file gives exactly its updates' words, each with known bits only,
// and coded afresh it reads back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kestro_version.h"
#include "shell/replay_format.h"

namespace {

unsigned char coded[kReplayDataCapacity];
// Walking a file of more updates takes longer than the run's time limit;
// its header and runs are checked all the same.
constexpr uint32_t kWalkedUpdates = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::keepReportChannel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReplayHeader header;
    std::string fault;
    if (!readReplay(data, size, KESTRO_VERSION, header, fault)) {
        FUZZ_CHECK(!fault.empty());
        return 0;
    }
    FUZZ_CHECK(size == kReplayHeaderBytes + header.dataBytes);
    if (header.updates > kWalkedUpdates) return 0;

    ReplayCursor cursor;
    cursor.start(data + kReplayHeaderBytes, header.dataBytes);
    ReplayEncoder encoder;
    encoder.start(coded, sizeof coded);
    std::vector<unsigned> words;
    unsigned word;
    while (cursor.next(word)) {
        FUZZ_CHECK((word & ~replayWordBits()) == 0);
        words.push_back(word);
        encoder.add(word);
    }
    FUZZ_CHECK(words.size() == header.updates);
    FUZZ_CHECK(encoder.finish());
    FUZZ_CHECK(encoder.used <= header.dataBytes);

    ReplayHeader again = header;
    again.dataBytes = static_cast<uint32_t>(encoder.used);
    std::vector<unsigned char> file(kReplayHeaderBytes);
    writeReplayHeader(again, file.data());
    file.insert(file.end(), coded, coded + encoder.used);
    ReplayHeader back;
    FUZZ_CHECK(readReplay(file.data(), file.size(), KESTRO_VERSION, back, fault));
    FUZZ_CHECK(back.updates == header.updates && back.finalDigest == header.finalDigest);
    cursor.start(file.data() + kReplayHeaderBytes, back.dataBytes);
    for (unsigned expected : words) {
        FUZZ_CHECK(cursor.next(word));
        FUZZ_CHECK(word == expected);
    }
    FUZZ_CHECK(!cursor.next(word));
    return 0;
}
