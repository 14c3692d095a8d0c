// Every frame of each sample video in turn: the reader (index, chunk read,
// decompressor layer) against libavformat + libavcodec + libswscale doing
// the same work on their own.
#include "AviReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace orven::bench {

namespace {

// The benchmark argument is an index into this list, so the ranges registered at the end must
// match its length.
const char* const kVideos[] = {
    "Data/Weather/weather-dialog-2_CINEPAK44-30fps.avi",
    "Data/Weather/MultiScreen560x400Cinepak.avi",
    "Data/ExternalTank/ET_DRAINING_1040x749_composite.avi",
};

std::string Path(int i) { return std::string(ORVEN_SAMPLE_DIR) + "/" + kVideos[i]; }

void Reader(benchmark::State& state) {
    // Drops the reader's status messages, so that they do not mix with the printed results.
    AviReader::SetStatusSink([](const char*) {});
    AviReader reader;
    reader.Open(Path(static_cast<int>(state.range(0))).c_str());
    if (!reader.InitVideo()) {
        state.SkipWithError("video does not open");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.ReadFrame(n));
        // Goes back to the first frame after the last, however many iterations are run.
        n = (n + 1) % reader.FrameCount();
    }
    // One iteration is one frame, so the items per second reported are frames per second, here and
    // in the library's run.
    state.SetItemsProcessed(state.iterations());
}

// The same frames the plain library way: demux the next packet, decode it,
// convert it to bottom-up BGR rows.
void Library(benchmark::State& state) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, Path(static_cast<int>(state.range(0))).c_str(), nullptr,
                            nullptr) < 0 ||
        avformat_find_stream_info(fmt, nullptr) < 0) {
        state.SkipWithError("video does not open");
        return;
    }
    int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodecParameters* par = fmt->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    // Keeps the decoding on one thread, so the time is that of the work itself and not of work
    // spread over cores.
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const int w = par->width, h = par->height, stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> out(static_cast<size_t>(stride) * h + 64);
    SwsContext* sws = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        int got = 0;
        // Reads on until one frame is decoded and converted; packets of other streams are passed
        // over.
        while (!got) {
            if (av_read_frame(fmt, pkt) < 0) {
                // At the end of the file, starts again from the beginning. The failed read left
                // the packet blank, so there is nothing to release.
                av_seek_frame(fmt, stream, 0, AVSEEK_FLAG_BACKWARD);
                continue;
            }
            if (pkt->stream_index == stream && avcodec_send_packet(ctx, pkt) >= 0 &&
                avcodec_receive_frame(ctx, frame) >= 0) {
                // Made at the first frame, then reused as long as the sizes and formats stay the
                // same.
                sws = sws_getCachedContext(
                    sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w,
                    h, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
                // Starts at the last row and steps backwards, which turns the picture bottom-up.
                // With a stride of 16 and 3 rows, the top row goes to offset 32, the next to 16
                // and the last to 0.
                uint8_t* dst[4] = {out.data() + static_cast<size_t>(stride) * (h - 1)};
                int dstStride[4] = {-stride};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                got = 1;
            }
            // Each packet read holds a reference to its data, which must be released before the
            // next read.
            av_packet_unref(pkt);
        }
    }
    state.SetItemsProcessed(state.iterations());
    av_frame_free(&frame);
    av_packet_free(&pkt);
    sws_freeContext(sws);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
}

BENCHMARK(Reader)->DenseRange(0, 2)->ArgName("video");
BENCHMARK(Library)->DenseRange(0, 2)->ArgName("video");

}  // namespace

}  // namespace orven::bench

BENCHMARK_MAIN();
