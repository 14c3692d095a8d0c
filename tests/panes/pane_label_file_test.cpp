// A pane's labelling file read again: a change shows once it has stood, and
// a file gone for a moment keeps the labels it gave.
#include "PaneWindowKit.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

// The labelling file is read once: an overlay update alone draws the kept
// picture again until the file changes, and once the changed file has stood
// (2 s) an update shows the changed labels or outline.
TEST_F(PanePicture, ChangedLabellingFileShowsOnceItStands) {
    constexpr int kW = kTorqW, kH = kTorqH;
    const std::string labels = kTorqLabels;
    const std::string original = ReadFile(labels);
    ASSERT_FALSE(original.empty());
    SetValues(1);
    TorqPane t;
    ModelPane& pane = t.pane;
    auto update = [&] { t.Update(); };
    update();
    update();
    const std::vector<unsigned char> plain = PaneShot("labels_plain", kW, kH);
    struct Edit {
        const char* what;
        std::string from, to;
    };
    const Edit edits[] = {
        {"label", "\"POWERHEAD\"", "\"ENGINE HEAD\""},
        {"outline", "V -3.70 -8.60 0 #", "V -6.00 -8.60 0 #"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        const int pictures = pane.PictureDraws();
        std::string changed = original;
        const size_t at = changed.find(e.from);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, e.from.size(), e.to);
        ASSERT_TRUE(WriteFile(labels, changed));
        // The first look at the change starts its time to stand.
        update();
        EXPECT_EQ(pane.PictureDraws(), pictures);
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_EQ(pane.PictureDraws(), pictures + 1);
        EXPECT_FALSE(PaneShot(std::string(e.what) + "_changed", kW, kH) == plain);
        update();
        EXPECT_EQ(pane.PictureDraws(), pictures + 1);
        ASSERT_TRUE(WriteFile(labels, original));
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_EQ(pane.PictureDraws(), pictures + 2);
        EXPECT_TRUE(PaneShot(std::string(e.what) + "_back", kW, kH) == plain);
    }
    t.win.hide();
}

// A labelling file read again that cannot be read whole (gone for a moment,
// or a folder in its place that opens but reads nothing) leaves the labels
// and outline as they were, past the 2 s after which the store tries it,
// and the file back is read again.
TEST_F(PanePicture, LabellingFileGoneForAMomentKeepsItsLabels) {
    const std::string original = ReadFile(kTorqLabels);
    std::string changed = original;
    const size_t at = changed.find("\"POWERHEAD\"");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 11, "\"ENGINE HEAD\"");
    SetValues(1);
    TorqPane t;
    t.Update();
    t.Update();
    auto shot = [&](const std::string& name) { return PaneShot(name, kTorqW, kTorqH); };
    const std::vector<unsigned char> plain = shot("labels_kept_plain");
    struct Gone {
        const char* what;
        bool folder;
    };
    for (const Gone& g : {Gone{"removed", false}, Gone{"folder", true}}) {
        SCOPED_TRACE(g.what);
        ASSERT_TRUE(std::filesystem::remove(kTorqLabels));
        if (g.folder) { ASSERT_TRUE(std::filesystem::create_directory(kTorqLabels)); }
        EXPECT_TRUE(t.UpdatesKeepThePicture(4));
        EXPECT_TRUE(shot(std::string("labels_kept_") + g.what) == plain);
        // Back with a changed caption: read once it has stood.
        std::filesystem::remove(kTorqLabels);
        ASSERT_TRUE(WriteFile(kTorqLabels, changed));
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_FALSE(shot(std::string("labels_back_") + g.what) == plain);
        ASSERT_TRUE(WriteFile(kTorqLabels, original));
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_TRUE(shot(std::string("labels_again_") + g.what) == plain);
    }
    t.win.hide();
}

}  // namespace

}  // namespace orven::testing
