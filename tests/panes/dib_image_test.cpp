// The BMP loader: every depth it reads gives the same RGB rows, bottom row
// first; broken files give null with the reason, and the panes' form of
// the call shows it in an error box, one at a time; the sample cockpit
// bitmap loads as ImageMagick reads it.
#include "DibImage.h"
#include "JpegPicture.h"
#include "MessageBox.h"
#include "ScratchDir.h"
#include "TestLimit.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace orven::testing {

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest byte first, the byte order of BMP header fields: Put(b, 40,
// 4) appends 40, 0, 0, 0.
void Put(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 4 x 3 picture: pixel (x, y) from the top has colour index (x + y) % 4.
constexpr int kW = 4, kH = 3;
// No colour reads the same with red and blue swapped except the grey, so a loader that mixes up
// the channel order fails the comparison.
const uint8_t kColours[4][3] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 150}, {90, 90, 90}};  // RGB
int IndexAt(int x, int yFromTop) { return (x + yFromTop) % 4; }

// Builds the file in memory. Pixels and palette are made before the headers, because the size and
// offset fields depend on both lengths.
Bytes Bitmap(int bits, bool topDown, uint32_t headerSize = 40) {
    // BMP rows are padded to a multiple of 4 bytes: 4 pixels at 24 bits give (96 + 31) / 32 * 4 =
    // 12 bytes, and at 1 bit (4 + 31) / 32 * 4 = 4.
    const int stride = (kW * bits + 31) / 32 * 4;
    Bytes pixels;
    for (int r = 0; r < kH; ++r) {
        int y = topDown ? r : kH - 1 - r;  // file rows bottom-up unless top-down
        Bytes row(stride, 0);
        for (int x = 0; x < kW; ++x) {
            int i = IndexAt(x, y);
            if (bits >= 24) {
                // The file holds blue, green, red, hence 2 - c. At 32 bits the fourth byte of each
                // pixel stays 0.
                for (int c = 0; c < 3; ++c) row[x * (bits / 8) + c] = kColours[i][2 - c];
            } else {
                int perByte = 8 / bits;
                // The mask matters only at 1 bit, where indexes 2 and 3 become 0 and 1.
                int index = i & ((1 << bits) - 1);
                // The leftmost pixel takes the highest bits of its byte: at 4 bits x = 0 is
                // shifted by 4 and x = 1 by 0, while at 8 bits the shift is 0.
                row[x / perByte] |= static_cast<uint8_t>(index << (8 - bits * (1 + x % perByte)));
            }
        }
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    Bytes palette;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) {
            // The four colours repeat to fill the table, 256 entries at 8 bits, though the pixels
            // use only the first four. Each entry is blue, green, red and a zero byte.
            const uint8_t* c = kColours[i % 4];
            palette.insert(palette.end(), {c[2], c[1], c[0], 0});
        }
    Bytes b = {'B', 'M'};
    // Pixels follow the 14-byte file header, the info header and the palette: at 4 bits 14 + 40 +
    // 16 * 4 = 118.
    uint32_t off = 14 + headerSize + static_cast<uint32_t>(palette.size());
    Put(b, off + static_cast<uint32_t>(pixels.size()), 4);
    Put(b, 0, 4);
    Put(b, off, 4);
    Put(b, headerSize, 4);
    Put(b, kW, 4);
    // A negative height marks the rows as top-down; -3 is stored as 0xfffffffd.
    Put(b, static_cast<uint32_t>(topDown ? -kH : kH), 4);
    Put(b, 1, 2);
    Put(b, static_cast<uint32_t>(bits), 2);
    // The fields so far fill 16 bytes of the info header. The zeros after them mean, among others,
    // no compression and a full-sized colour table.
    for (uint32_t i = 16; i < headerSize; i += 4) Put(b, 0, 4);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// The temporary stream is closed at the end of its statement, so the whole file is on disk before
// the path is returned. Saving under the same name again replaces the old content.
std::string Save(const ScratchDir& dir, const std::string& name, const Bytes& b) {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
}

TEST(DibImage, EveryDepthGivesTheSameRgbRowsBottomRowFirst) {
    ScratchDir dir("dib");
    struct Case {
        int bits;
        bool topDown;
        uint32_t header;
    };
    // The 124-byte header moves the pixels of a 24-bit file from offset 54 to 138.
    for (Case c : {Case{24, false, 40}, Case{24, true, 40}, Case{32, false, 40}, Case{8, false, 40},
                   Case{4, false, 40}, Case{24, false, 124}}) {
        std::string what = std::to_string(c.bits) + (c.topDown ? " top-down" : "") + " header " +
                           std::to_string(c.header);
        std::string error;
        DibImageRec* image =
            LoadDibImage(Save(dir, "p.bmp", Bitmap(c.bits, c.topDown, c.header)).c_str(), &error);
        ASSERT_NE(image, nullptr) << what << ": " << error;
        EXPECT_EQ(image->width, kW);
        EXPECT_EQ(image->height, kH);
        // Row r of the loaded data is picture row kH - 1 - r, and the rows are expected to lie end
        // to end, 3 bytes a pixel.
        for (int r = 0; r < kH; ++r)
            for (int x = 0; x < kW; ++x)
                EXPECT_EQ(std::memcmp(image->data + (r * kW + x) * 3,
                                      kColours[IndexAt(x, kH - 1 - r)], 3),
                          0)
                    << what << " row " << r << " x " << x;
        FreeDibImage(image);
    }
    // One bit a pixel shows two of the colours: indexes alternate with the
    // parity of x + y.
    std::string error;
    Bytes one = Bitmap(1, false);
    DibImageRec* image = LoadDibImage(Save(dir, "one.bmp", one).c_str(), &error);
    ASSERT_NE(image, nullptr) << error;
    // The first loaded row is picture row 2, where x = 0 has index 2 % 2 = 0, red, and x = 1 has 3
    // % 2 = 1, green.
    EXPECT_EQ(std::memcmp(image->data, kColours[IndexAt(0, kH - 1) % 2], 3), 0);
    EXPECT_EQ(std::memcmp(image->data + 3, kColours[IndexAt(1, kH - 1) % 2], 3), 0);
    FreeDibImage(image);
}

// Lives outside the tests because the box handlers capture nothing. Tests clear it before they use
// it.
std::vector<std::pair<std::string, std::string>> g_boxes;

// Runs the event loop until done, for at most 10 s.
void RunLoop(const std::function<bool()>& done) {
    // Running out of time is not reported here, so callers check the outcome afterwards.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) Fl::wait(0.01);
}

TEST(DibImage, BrokenFilesGiveNullWithTheReason) {
    ScratchDir dir("dib");
    const Bytes good = Bitmap(24, false);
    // Overwrites one 32-bit field in a copy of the good file. The offsets used below are 10 for
    // the pixel offset, 14 for the header size, 18 for width, 22 for height and 30 for
    // compression.
    auto with32 = [&](size_t at, uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Several values are chosen to trip 32-bit arithmetic: 0x80000000 has no positive counterpart
    // as a signed int, and 0xfffffff0 plus the 36 pixel bytes wraps round to 20, which would look
    // like it fits.
    const Case cases[] = {
        {"empty", {}, "not a bitmap"},
        {"not BM", Bytes(good.begin() + 1, good.end()), "not a bitmap"},
        {"cut rows", Bytes(good.begin(), good.end() - 4), "run past the end"},
        {"cut header", Bytes(good.begin(), good.begin() + 30), "not a bitmap"},
        {"huge width", with32(18, 0x7fffffff), "out of range"},
        {"most negative height", with32(22, 0x80000000), "out of range"},
        {"pixels past the end", with32(10, 0xfffffff0), "run past the end"},
        {"header larger than the file", with32(14, 0xffffff00), "header"},
        {"compressed", with32(30, 1), "compressed"},
        {"palette larger than its depth",
         [&] {
             Bytes b = Bitmap(4, false);
             // Offset 46 holds the number of colours used; 17 is one more than 4 bits can index.
             for (int i = 0; i < 4; ++i) b.at(46 + i) = static_cast<uint8_t>(17 >> (8 * i));
             return b;
         }(),
         "colour table"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(LoadDibImage(Save(dir, "bad.bmp", c.bytes).c_str(), &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // What is missing or no regular file is refused at once, never waited on.
    for (const Unreadable& u : UnreadableKinds()) {
        const std::string path = dir.file(std::string(u.what) + ".bmp");
        ASSERT_TRUE(u.make(path)) << u.what;
        std::string error;
        // Declared before the load so that they cover it: a plain open of a FIFO with no writer
        // would otherwise block the test.
        TestLimit bound("the bitmap reads", 10000);
        Doing step(std::string("reading a bitmap that is ") + u.what);
        EXPECT_EQ(LoadDibImage(path.c_str(), &error), nullptr) << u.what;
        EXPECT_EQ(error, u.regular ? "the file cannot be opened"
                                   : "the file cannot be opened (not a regular file)")
            << u.what;
    }
    std::string error;
    EXPECT_EQ(LoadDibImage(nullptr, &error), nullptr);

    // The panes' form tells the operator in a box, from the event loop.
    g_boxes.clear();
    msgbox::Handler old = msgbox::SetHandler(
        [](const char* caption, const char* text) { g_boxes.emplace_back(caption, text); });
    EXPECT_EQ(DIBImageLoad(dir.file("missing.bmp").c_str()), nullptr);
    // The failed call has returned but no box is up yet; it appears only once the event loop runs.
    EXPECT_TRUE(g_boxes.empty());
    RunLoop([] { return !g_boxes.empty(); });
    // Put back before the assertions, since a failing ASSERT leaves the test at once and would
    // keep this handler installed.
    msgbox::SetHandler(old);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].first, "Bitmap Load Error");
    EXPECT_NE(g_boxes[0].second.find("missing.bmp"), std::string::npos);
}

// A box runs the event loop while it is open, as a modal box does; a second
// failure meanwhile (a pane drawn again) waits until the first box closes.
int g_open = 0, g_mostOpen = 0;
std::string g_second;

TEST(DibImage, TwoLoadFailuresShowOneBoxAtATime) {
    ScratchDir dir("dib");
    g_second = dir.file("second.bmp");
    g_boxes.clear();
    g_open = g_mostOpen = 0;
    msgbox::Handler old = msgbox::SetHandler([](const char* caption, const char* text) {
        g_boxes.emplace_back(caption, text);
        // Counts this box as open before taking the maximum, so a box opened inside another would
        // record 2.
        g_mostOpen = std::max(g_mostOpen, ++g_open);
        // Only the first box causes another failure; otherwise each box would bring on the next
        // without end.
        if (g_boxes.size() == 1) { EXPECT_EQ(DIBImageLoad(g_second.c_str()), nullptr); }
        // Keeps the loop turning for 300 ms inside the open box, giving the second box every
        // chance to appear too early.
        const auto shut = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < shut) Fl::wait(0.01);
        --g_open;
    });
    EXPECT_EQ(DIBImageLoad(dir.file("first.bmp").c_str()), nullptr);
    // Waits for the second box to close as well as open, so the handler is not swapped while one
    // is still counted.
    RunLoop([] { return g_boxes.size() == 2 && g_open == 0; });
    msgbox::SetHandler(old);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_NE(g_boxes[0].second.find("first.bmp"), std::string::npos);
    EXPECT_NE(g_boxes[1].second.find("second.bmp"), std::string::npos);
    EXPECT_EQ(g_mostOpen, 1);
}

TEST(DibImage, SampleCockpitBitmapLoadsAsImageMagickReadsIt) {
    std::string path = std::string(ORVEN_SAMPLE_DIR) + "/Data/Eclss/SKR-Cockpit_1024x1280.bmp";
    DibImageRec* image = DIBImageLoad(path.c_str());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 1024);
    ASSERT_EQ(image->height, 1280);
    // ImageMagick gives the rows top first.
    std::string cmd = "convert '" + path + "' -depth 8 rgb:-";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<uint8_t> rgb(size_t(1024) * 1280 * 3);
    // If convert is missing or fails, fewer bytes arrive and the size check below stops the test
    // before any row is compared.
    size_t got = std::fread(rgb.data(), 1, rgb.size(), p);
    pclose(p);
    ASSERT_EQ(got, rgb.size());
    // Loaded row 0 is compared with ImageMagick's row 1279. ASSERT ends the test at the first
    // differing row instead of reporting up to 1280 of them.
    for (int r = 0; r < 1280; ++r)
        ASSERT_EQ(std::memcmp(image->data + size_t(r) * 1024 * 3, &rgb[size_t(1279 - r) * 1024 * 3],
                              1024 * 3),
                  0)
            << "row " << r;
    FreeDibImage(image);
}

// A sample picture loads; one missing, or a FIFO or folder at its name,
// gives the empty picture at once, never waited on.
TEST(JpegPicture, LoadsOnlyARegularFile) {
    const std::string sample =
        std::string(ORVEN_SAMPLE_DIR) + "/Data/OrvenMain/SKR_112_Launcher800x600.jpg";
    // The caller owns the picture. A failed load is expected to give an object of width 0, not
    // null, so the size can be asked either way.
    std::unique_ptr<Fl_JPEG_Image> good(LoadJpegPicture(sample.c_str()));
    EXPECT_GT(good->w(), 0);
    EXPECT_GT(good->h(), 0);
    ScratchDir dir;
    for (const Unreadable& u : UnreadableKinds()) {
        const std::string path = dir.file(std::string(u.what) + ".jpg");
        ASSERT_TRUE(u.make(path)) << u.what;
        TestLimit bound("the picture reads", 10000);
        Doing step(std::string("reading a picture that is ") + u.what);
        std::unique_ptr<Fl_JPEG_Image> picture(LoadJpegPicture(path.c_str()));
        EXPECT_EQ(picture->w(), 0) << u.what;
    }
}

}  // namespace

}  // namespace orven::testing
