// The AVI reader on files of its own writer: key frame and sound chunk
// look-ups, both ways to the 'movi' list, the layouts and edge cases it
// takes, and malformed files it refuses with a status line.
#include "AviReader.h"
#include "AviTestKit.h"
#include "ScratchDir.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orven::testing {

namespace {

using avi::AviSpec;
using avi::BuildAvi;

// The status sink is a lambda that captures nothing, so it reaches its lines through this
// variable. Tests with several cases clear it before each one, or a line from an earlier case
// could satisfy a later check.
std::vector<std::string> g_lines;

class AviReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_lines.clear();
        AviReader::SetStatusSink([](const char* line) { g_lines.emplace_back(line); });
    }
    // Takes the sink away again, so that nothing is collected outside a test of this fixture.
    void TearDown() override { AviReader::SetStatusSink(nullptr); }

    // With the default name a test's files share one path, so each file must be opened before the
    // next one is written.
    std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "v.avi") {
        std::string path = dir.path() + "/" + name;
        EXPECT_TRUE(avi::WriteBytes(path, bytes));
        return path;
    }
    // Each line gets its own newline, so a search can include "\n" to match the end of a line, as
    // the check on unreadable files does.
    static std::string Lines() {
        std::string all;
        for (const std::string& l : g_lines) all += l + "\n";
        return all;
    }

    ScratchDir dir{"avi_reader"};
};

// The other fields keep the spec's defaults: 24-bit rows under the "DIB " handler, every frame a
// key frame, an index, the 'movi' list at its fixed place and no sound.
AviSpec Raw(int frames, int w = 8, int h = 8) {
    AviSpec s;
    s.width = w;
    s.height = h;
    s.frames = avi::RawFrames(frames, w, h);
    return s;
}

// Frame n as the reader decodes it equals the raw rows written for it.
bool FrameIs(AviReader& r, const AviSpec& s, int n) {
    // The comparison covers the bytes written for the frame, so the spec's frame must be in the
    // 24-bit bottom-up form that the reader hands out.
    if (!r.ReadFrame(n)) return false;
    return std::memcmp(r.FrameBuffer(), s.frames[n].data(), s.frames[n].size()) == 0;
}

TEST_F(AviReaderTest, NearestKeyFrameByTable) {
    // 30 frames; key frames 0, 7, 8 and 20 (handler 0 keeps a key table).
    AviSpec s = Raw(30);
    s.handler = 0;
    s.flags.assign(30, 0);
    for (int k : {0, 7, 8, 20}) s.flags[k] = 0x10;
    AviReader r;
    ASSERT_EQ(r.Open(Write(BuildAvi(s).bytes).c_str()), 1);
    struct Case {
        int n;
        bool forward;
        int key;
    };
    // Frame 9 lies between keys 8 and 20, so forward gives 20 and back gives 8. After the last key
    // there is none ahead, so 21 forward falls back to 20. Positions outside the file act as its
    // nearest end: -4 gives 0 and 500 gives 20.
    const Case cases[] = {
        {0, true, 0},   {0, false, 0},  {1, true, 7},   {1, false, 0},    {6, true, 7},
        {7, true, 7},   {7, false, 7},  {8, false, 8},  {9, true, 20},    {9, false, 8},
        {19, false, 8}, {20, true, 20}, {21, true, 20}, {21, false, 20},  {29, true, 20},
        {-4, true, 0},  {-4, false, 0}, {30, true, 20}, {500, false, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.NearestKeyFrame(c.n, c.forward), c.key)
            << c.n << (c.forward ? " fwd" : " back");
}

TEST_F(AviReaderTest, NearestKeyFrameIsTheFrameWhereEveryFrameIsOne) {
    struct Case {
        const char* what;
        uint32_t handler;
        bool keyFlags;
    };
    // Three ways to the same answer: a raw handler with key flags, the HuffYUV handler although no
    // flag is set, and handler 0 with no key frame marked at all.
    const Case cases[] = {{"DIB handler", FourCC("DIB "), true},
                          {"HuffYUV handler", FourCC("HFYU"), false},
                          {"no key flags", 0, false}};
    for (const Case& c : cases) {
        AviSpec s = Raw(12);
        s.handler = c.handler;
        // Empty flags would mark every frame as a key frame, so zeros must be written out to have
        // none.
        if (!c.keyFlags) s.flags.assign(12, 0);
        AviReader r;
        ASSERT_EQ(r.Open(Write(BuildAvi(s).bytes).c_str()), 1) << c.what;
        for (int n : {0, 5, 11}) {
            EXPECT_EQ(r.NearestKeyFrame(n, true), n) << c.what;
            EXPECT_EQ(r.NearestKeyFrame(n, false), n) << c.what;
        }
        // Positions outside the file are brought to its first or last frame, here 0 and 11.
        EXPECT_EQ(r.NearestKeyFrame(-1, true), 0) << c.what;
        EXPECT_EQ(r.NearestKeyFrame(40, false), 11) << c.what;
    }
}

TEST_F(AviReaderTest, SeventyThousandKeyFramesAreAllKept) {
    // More frames than 16 bits can count: a table position cut to 16 bits would turn 65536 into 0.
    // Frames of one pixel keep the file small.
    AviSpec s = Raw(70000, 1, 1);
    s.handler = 0;
    s.flags.assign(70000, 0x10);
    // With a single frame that is no key near the end, the two directions must differ there: 69999
    // ahead and 69997 behind.
    s.flags[69998] = 0;
    AviReader r;
    ASSERT_EQ(r.Open(Write(BuildAvi(s).bytes).c_str()), 1);
    EXPECT_EQ(r.FrameCount(), 70000);
    EXPECT_EQ(r.NearestKeyFrame(69998, true), 69999);
    EXPECT_EQ(r.NearestKeyFrame(69998, false), 69997);
    EXPECT_EQ(r.NearestKeyFrame(65536, true), 65536);
}

TEST_F(AviReaderTest, AudioChunkAtByTable) {
    // Ten frames of sound of 100 bytes a frame: first one chunk a frame,
    // then the same sound in chunks of 300, 0 (empty) and 250 bytes.
    struct Case {
        // p is the frame position passed in, newP the value the call leaves in it, which may be
        // negative, and chunk the index it gives back.
        const char* layout;
        int p;
        int chunk;
        int newP;
    };
    const Case cases[] = {
        // Past the last chunk the index stays on it; before the first the
        // position moves by the formula too.
        {"per frame", 0, 0, -1},  // the rest of chunk 0 lies ahead of frame 0
        {"per frame", 1, 1, 0},  {"per frame", 5, 5, 4},  {"per frame", 9, 9, 8},
        {"per frame", 10, 9, 9}, {"per frame", 50, 9, 9}, {"per frame", -3, 0, -2},
        {"uneven", 0, 0, -3},    {"uneven", 2, 1, 2},     {"uneven", 3, 1, 3},
        {"uneven", 4, 3, 4},     {"uneven", 6, 3, 4},     {"uneven", 9, 4, 7},
        {"uneven", 12, 4, 7},
    };
    auto spec = [](const std::string& layout) {
        AviSpec s = Raw(10);
        // Both layouts hold 1000 bytes for 10 frames, 100 bytes a frame: ten chunks of 100, or 300
        // + 0 + 300 + 150 + 250.
        std::vector<int> sizes(10, 100);
        if (layout == "uneven") sizes = {300, 0, 300, 150, 250};
        for (int size : sizes) s.sound.push_back(std::vector<uint8_t>(size, 0));
        return s;
    };
    for (const std::string layout : {"per frame", "uneven"}) {
        AviSpec s = spec(layout);
        AviReader r;
        ASSERT_EQ(r.Open(Write(BuildAvi(s).bytes, layout + ".avi").c_str()), 1);
        ASSERT_EQ(r.AudioChunkCount(), static_cast<int>(s.sound.size()));
        for (const Case& c : cases) {
            // layout is a std::string, so this compares the text and not the pointers; rows of the
            // other layout are left to its own pass.
            if (layout != c.layout) continue;
            // chunk starts at -1, which no row expects, so a call that leaves it unset fails.
            int p = c.p, chunk = -1;
            r.AudioChunkAt(p, chunk);
            EXPECT_EQ(chunk, c.chunk) << layout << " p=" << c.p;
            EXPECT_EQ(p, c.newP) << layout << " p=" << c.p;
        }
    }
}

TEST_F(AviReaderTest, AudioChunkAtWithoutSoundLeavesThePosition) {
    AviReader r;
    ASSERT_EQ(r.Open(Write(BuildAvi(Raw(5)).bytes).c_str()), 1);
    // Both start at values that show the difference: p must stay 3, while chunk must be set from 7
    // to 0.
    int p = 3, chunk = 7;
    r.AudioChunkAt(p, chunk);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(chunk, 0);
}

TEST_F(AviReaderTest, FindsMoviAtItsFixedPlaceBeforeScanning) {
    AviSpec s = Raw(4);
    avi::AviFile f = BuildAvi(s);
    // The decoy below lies before this position, so the test means something only while the real
    // list is at 10240.
    ASSERT_EQ(f.moviList, 10240u);
    // A decoy 'movi' inside the padding would be found first by a scan.
    std::memcpy(&f.bytes[4000], "LIST\x10\x00\x00\x00movi", 12);
    AviReader r;
    ASSERT_EQ(r.Open(Write(f.bytes).c_str()), 1);
    ASSERT_TRUE(r.InitVideo());
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(FrameIs(r, s, n)) << n;
}

TEST_F(AviReaderTest, ScansForMoviWhenItIsElsewhere) {
    AviSpec s = Raw(4);
    s.fixedMovi = false;
    avi::AviFile f = BuildAvi(s);
    // Without the padding the whole file, four frames of 192 bytes and a short index, ends well
    // before 10240, so the list can be found only by a scan.
    ASSERT_LT(f.moviList, 1000u);
    AviReader r;
    ASSERT_EQ(r.Open(Write(f.bytes).c_str()), 1);
    ASSERT_TRUE(r.InitVideo());
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(FrameIs(r, s, n)) << n;
}

TEST_F(AviReaderTest, FindsTheIndexFromTheEndWhenTheMoviSizeIsWrong) {
    AviSpec s = Raw(6);
    avi::AviFile f = BuildAvi(s);
    // 12 bytes cover just the name 'movi' and the first chunk's 8-byte header. Going by that size,
    // the index would be looked for at the first frame's pixels, where there is none.
    avi::Put32(f.bytes, f.moviList + 4, 12);  // LIST size pointing inside the list
    AviReader r;
    ASSERT_EQ(r.Open(Write(f.bytes).c_str()), 1);
    ASSERT_TRUE(r.InitVideo());
    EXPECT_EQ(r.FrameCount(), 6);
    // The last frame is compared because it needs the index to have been read through to its end.
    EXPECT_TRUE(FrameIs(r, s, 5));
}

TEST_F(AviReaderTest, LayoutsAndEdgeCases) {
    struct Case {
        const char* what;
        AviSpec spec;
        int open;
        int frames;
        int chunks;
        int rate, channels, bits;
        const char* line;  // a status line holding this, or ""
        const char* debug;  // a debug output line, never a status line; or ""
    };
    // With no index, Open returns 2 in place of 1 and the reader has no frames or chunks, so both
    // Init calls below must fail.
    AviSpec noIndex = Raw(3);
    noIndex.index = false;
    AviSpec videoOnly = Raw(3);
    AviSpec mono8 = Raw(3);
    mono8.bits = 8;
    // One frame lasts 44100 / 30 = 1470 samples: 1470 bytes in 8-bit mono, 2940 in 16-bit mono and
    // 5880 in 16-bit stereo.
    mono8.sound = avi::ToneChunks(3, 1470);
    mono8.sound.back().resize(1470);
    AviSpec stereo16 = Raw(3);
    stereo16.channels = 2;
    stereo16.sound = avi::ToneChunks(3, 5880);
    AviSpec mono16 = Raw(3);
    mono16.sound = avi::ToneChunks(3, 2940);
    // The KBps figures are sample rate x channels x bytes per sample, over 1000 and rounded down:
    // 44100 x 2 x 2 = 176400 gives 176.
    const Case cases[] = {
        {"no index", noIndex, 2, 0, 0, 0, 0, 0, "has no index", ""},
        {"video only", videoOnly, 1, 3, 0, 0, 0, 0, "", ""},
        {"8-bit mono", mono8, 1, 3, 3, 44100, 1, 8, "", " Audio is uncompressed PCM, 44 KBps\n"},
        {"16-bit stereo", stereo16, 1, 3, 3, 44100, 2, 16, "",
         " Audio is uncompressed PCM, 176 KBps\n"},
        {"16-bit mono", mono16, 1, 3, 3, 44100, 1, 16, "", " Audio is uncompressed PCM, 88 KBps\n"},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        AviReader r;
        ::testing::internal::CaptureStderr();
        // Standard error is captured around Open alone, so the debug line about the sound must be
        // written while the file is opened.
        EXPECT_EQ(r.Open(Write(BuildAvi(c.spec).bytes).c_str()), c.open) << c.what;
        const std::string debug = ::testing::internal::GetCapturedStderr();
        if (*c.debug) {
            EXPECT_NE(debug.find(c.debug), std::string::npos) << c.what << "\n" << debug;
        }
        // The sound format belongs in the debug output and must not reach the status sink.
        EXPECT_EQ(Lines().find("Audio is"), std::string::npos) << c.what << "\n" << Lines();
        EXPECT_EQ(r.FrameCount(), c.frames) << c.what;
        EXPECT_EQ(r.AudioChunkCount(), c.chunks) << c.what;
        EXPECT_EQ(r.InitVideo(), c.frames > 0) << c.what;
        EXPECT_EQ(r.InitAudio(), c.chunks > 0) << c.what;
        EXPECT_EQ(r.SampleRate(), c.rate) << c.what;
        EXPECT_EQ(r.Channels(), c.channels) << c.what;
        EXPECT_EQ(r.BitsPerSample(), c.bits) << c.what;
        if (*c.line) {
            EXPECT_NE(Lines().find(c.line), std::string::npos) << c.what << "\n" << Lines();
        }
        if (c.chunks > 0) {
            // The return value is the chunk's size in bytes. The middle chunk is read, so a reader
            // that hands out the first one whatever the index would fail.
            EXPECT_EQ(r.ReadAudioChunk(1), static_cast<int>(c.spec.sound[1].size()));
            EXPECT_EQ(std::memcmp(r.AudioBuffer(), c.spec.sound[1].data(), c.spec.sound[1].size()),
                      0);
        }
    }
}

TEST_F(AviReaderTest, EmptyIndexEntryKeepsThePreviousPicture) {
    AviSpec s = Raw(4);
    // An empty frame becomes an index entry of size 0.
    s.frames[2].clear();
    AviReader r;
    ASSERT_EQ(r.Open(Write(BuildAvi(s).bytes).c_str()), 1);
    ASSERT_TRUE(r.InitVideo());
    // Frame 1 must be read first: reading frame 2 succeeds but leaves the buffer as it is, so the
    // check after it finds frame 1's pixels.
    ASSERT_TRUE(FrameIs(r, s, 1));
    EXPECT_TRUE(r.ReadFrame(2));
    EXPECT_EQ(std::memcmp(r.FrameBuffer(), s.frames[1].data(), s.frames[1].size()), 0);
    EXPECT_TRUE(FrameIs(r, s, 3));
    // The frame count itself is already out of range, as is any negative number.
    EXPECT_FALSE(r.ReadFrame(4));
    EXPECT_FALSE(r.ReadFrame(-1));
}

TEST_F(AviReaderTest, RowsWhoseStrideIsNotThreeTimesTheWidth) {
    // Width 561: 1683 bytes of pixels in rows of 1684.
    AviSpec s = Raw(2, 561, 3);
    AviReader r;
    ASSERT_EQ(r.Open(Write(BuildAvi(s).bytes).c_str()), 1);
    ASSERT_TRUE(r.InitVideo());
    EXPECT_EQ(r.Width(), 561);
    EXPECT_EQ(r.Height(), 3);
    // Three rows are needed to show a wrong stride: with 1683 in place of 1684 the first row would
    // still fit, and each later one would slip by a further byte.
    EXPECT_TRUE(FrameIs(r, s, 1));
}

TEST_F(AviReaderTest, TopDownAndThirtyTwoBitRawRowsBecomeBottomUpBgr) {
    const int w = 5, h = 3;
    AviSpec s = Raw(1, w, h);
    std::vector<uint8_t> want = s.frames[0];
    AviSpec topDown = s;
    topDown.height = -h;
    topDown.handler = 0;
    std::vector<uint8_t> flipped;
    const int64_t stride = DibStride(w, 24);
    // Copies whole rows, padding included, from the last to the first. At width 5 a row has 15
    // bytes of pixels in a stride of 16.
    for (int y = h - 1; y >= 0; --y)
        flipped.insert(flipped.end(), want.begin() + y * stride, want.begin() + (y + 1) * stride);
    topDown.frames = {flipped};
    AviSpec wide = s;
    wide.bitCount = 32;
    std::vector<uint8_t> bgra;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bgra.insert(bgra.end(), want.begin() + y * stride + 3 * x,
                        want.begin() + y * stride + 3 * x + 3);
            // The fourth byte of each pixel is filled with 0xff, which must not turn up in the
            // 24-bit result. Rows of 5 x 4 = 20 bytes are already a multiple of 4 and need no
            // padding.
            bgra.push_back(0xff);
        }
    wide.frames = {bgra};
    for (const AviSpec* spec : {&topDown, &wide}) {
        AviReader r;
        ASSERT_EQ(r.Open(Write(BuildAvi(*spec).bytes).c_str()), 1);
        ASSERT_TRUE(r.InitVideo());
        // No frame is asked for before this, so InitVideo itself must leave frame 0 in the buffer.
        // Both specs are held against the same bottom-up rows.
        EXPECT_EQ(std::memcmp(r.FrameBuffer(), want.data(), want.size()), 0);
    }
}

// Malformed files open without harm and are refused with a status line.
TEST_F(AviReaderTest, MalformedFilesAreRefusedWithAStatusLine) {
    AviSpec good = Raw(4);
    good.sound = avi::ToneChunks(4, 2940);
    const std::vector<uint8_t> base = BuildAvi(good).bytes;
    // Built from the same spec as base, so its index position holds for base too; the cases take
    // their idx1 positions from it.
    const avi::AviFile f = BuildAvi(good);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        int frames;  // frames the reader keeps
        bool video;  // InitVideo succeeds
        int chunks;  // sound chunks kept
        const char* line;  // part of the status line
    };
    // An idx1 entry has 16 bytes: name, flags, position and size. So index + 8 + 16 + 8 is the
    // position field of the second entry. The damage decides what is left: a bad index or header
    // leaves nothing, a video length of 0 costs the sound alone, and an oversized buffer field
    // costs nothing but a status line.
    const Case cases[] = {
        {"idx1 past the end", [&](auto& b) { avi::Put32(b, f.index + 4, 0x7fffff00); }, 0, false, 0,
         "index runs past the end"},
        {"index entry outside the file",
         [&](auto& b) { avi::Put32(b, f.index + 8 + 16 + 8, 0x40000000); }, 0, false, 0,
         "points outside the file"},
        {"video dwLength 0", [](auto& b) { avi::Put32(b, avi::kVideoLengthAt, 0); }, 4, true, 0,
         "sound is not played"},
        {"4 GB buffer size", [](auto& b) { avi::Put32(b, avi::kVideoSuggestedAt, 0xffffffff); }, 4,
         true, 4, "buffer size is larger than the file"},
        {"dwScale 0", [](auto& b) { avi::Put32(b, avi::kVideoScaleAt, 0); }, 0, false, 0,
         "no frame rate"},
        {"width 0", [](auto& b) { avi::Put32(b, avi::kVideoFormatAt + 4, 0); }, 0, false, 0,
         "frame size is out of range"},
        {"height 100000", [](auto& b) { avi::Put32(b, avi::kVideoFormatAt + 8, 100000); }, 0, false,
         0, "frame size is out of range"},
        {"strh of 1 GB", [](auto& b) { avi::Put32(b, 104, 1u << 30); }, 0, false, 0,
         "stream header is missing or malformed"},
        {"no second stream list", [](auto& b) { std::memcpy(&b[220], "xxxx", 4); }, 0, false, 0,
         "sound stream header is not found"},
        {"not RIFF", [](auto& b) { b[0] = 'X'; }, 0, false, 0, "not an AVI file"},
        {"unknown codec",
         [](auto& b) {
             // The codec is named twice, in the stream header's handler and in the info header's
             // compression, and both are changed. Frames and sound chunks are still counted, but
             // InitVideo fails.
             avi::Put32(b, 112, FourCC("ABCD"));
             avi::Put32(b, avi::kVideoFormatAt + 16, FourCC("ABCD"));
         },
         4, false, 4, "no decompressor"},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        // spoil changes the bytes in place, so each case starts from a fresh copy and the damage
        // does not add up.
        std::vector<uint8_t> bytes = base;
        c.spoil(bytes);
        AviReader r;
        // The return value is left unchecked; a case is judged by the frames and chunks kept, by
        // InitVideo and by the status line.
        r.Open(Write(bytes).c_str());
        EXPECT_EQ(r.FrameCount(), c.frames) << c.what;
        EXPECT_EQ(r.InitVideo(), c.video) << c.what;
        EXPECT_EQ(r.AudioChunkCount(), c.chunks) << c.what;
        EXPECT_NE(Lines().find(c.line), std::string::npos) << c.what << "\n" << Lines();
        // Where the video survives the damage, its last frame must still decode to the right
        // pixels.
        if (c.video) { EXPECT_TRUE(FrameIs(r, good, 3)) << c.what; }
    }
    // Cut anywhere in the headers.
    for (size_t cut : {0, 10, 31, 60, 100, 150, 200, 300, 10000, 10250}) {
        // Cut 0 is an empty file, 10000 ends in the padding, and 10250 ends inside the 'movi'
        // list's own header, before any frame. Each cut must give some status line, whatever its
        // wording.
        g_lines.clear();
        AviReader r;
        r.Open(Write(std::vector<uint8_t>(base.begin(), base.begin() + cut)).c_str());
        EXPECT_EQ(r.FrameCount(), 0) << cut;
        EXPECT_FALSE(r.InitVideo()) << cut;
        EXPECT_FALSE(r.ReadFrame(0)) << cut;
        EXPECT_FALSE(g_lines.empty()) << cut;
    }
    // What is missing or no regular file is refused at once, never waited on.
    for (const Unreadable& u : UnreadableKinds()) {
        const std::string path = dir.path() + "/" + u.what + ".avi";
        ASSERT_TRUE(u.make(path)) << u.what;
        g_lines.clear();
        AviReader r;
        // Both guards stand before Open, so that an open that hangs, as on a file that never
        // delivers data, falls within the limit.
        TestLimit bound("the video opens", 10000);
        Doing step(std::string("opening a video that is ") + u.what);
        EXPECT_EQ(r.Open(path.c_str()), 0) << u.what;
        // The newline is part of the match: without it, the line for a regular file would also be
        // found at the start of the longer one.
        const std::string line = u.regular ? ": the file cannot be opened\n"
                                           : ": the file cannot be opened (not a regular file)\n";
        EXPECT_NE(Lines().find(line), std::string::npos) << u.what << "\n" << Lines();
    }
}

}  // namespace

}  // namespace orven::testing
