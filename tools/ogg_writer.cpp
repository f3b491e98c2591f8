/*
 * Encodes float samples into an Ogg Vorbis file by driving libvorbis and libogg step by step.
 * Samples go in by chunks, the encoder hands back blocks, blocks become packets, and packets
 * gather into pages that are written out. Once the encoder has accepted the settings, success is
 * carried in a flag and control runs through the single cleanup at the end.
 */
#include "tools/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

bool writeOgg(const std::string& path, const std::vector<std::vector<float>>& channels, int rate,
              float quality, int serial) {
    if (channels.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, long(channels.size()), rate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    bool ok = true;
    ogg_page page;
    // After one short write ok stays false, so later calls write nothing and the encoding loop
    // ends.
    auto put = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, size_t(p.header_len), f) == size_t(p.header_len);
        ok = ok && std::fwrite(p.body, 1, size_t(p.body_len), f) == size_t(p.body_len);
    };
    // Flushing forces the headers out without waiting for a full page, because Vorbis audio must
    // start on a fresh page.
    while (ogg_stream_flush(&os, &page))
        put(page);

    // The first channel sets the length, so the others must hold at least as many samples. 10000
    // samples go in as 4096, 4096 and 1808, then a chunk of 0.
    const size_t total = channels[0].size();
    size_t done = 0;
    bool eos = false, ended = false;
    while (!eos && ok) {
        const size_t chunk = std::min<size_t>(4096, total - done);
        if (chunk == 0) {
            // The end was already signalled and no closing page came, so this keeps the loop from
            // running forever.
            if (ended) break;
            vorbis_analysis_wrote(&vd, 0); // end of the stream
            ended = true;
        } else {
            float** in = vorbis_analysis_buffer(&vd, int(chunk));
            for (size_t c = 0; c < channels.size(); ++c)
                std::memcpy(in[c], channels[c].data() + done, chunk * sizeof(float));
            vorbis_analysis_wrote(&vd, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    put(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // The encoder state refers to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose stands first so that the file is closed even after a failed write; its result also
    // reports buffered data that could not be stored.
    return std::fclose(f) == 0 && ok;
}

bool writeOggStereo(const std::string& path, const std::vector<float>& left,
                    const std::vector<float>& right, int rate, float quality, int serial) {
    return writeOgg(path, {left, right}, rate, quality, serial);
}
