// Menus from row tables: submenus and their terminating items.
#include "MenuBuilder.h"

#include <gtest/gtest.h>

namespace orven::testing {

namespace {

// Has an empty body because the test never picks an item: its address is what counts, compared
// with item 1's callback below.
void Cb(Fl_Widget*, void*) {}

TEST(MenuBuilder, DepthsBecomeSubmenusWithTheirEnds) {
    int data = 0;
    // A row followed by a deeper one opens a submenu: Speech at depth 1 comes before On at depth
    // 2, so it gets FL_SUBMENU though its row gives no flags.
    MenuItems menu({{0, "&CTrace"},
                    {1, "On", 0, Cb, &data},
                    {1, "Off", 0, Cb, &data},
                    {0, "&Accessibility"},
                    {1, "Speech"},
                    {2, "On", FL_MENU_TOGGLE, Cb},
                    {2, "Alert Frequency"},
                    {3, "10 Seconds", FL_MENU_RADIO | FL_MENU_VALUE, Cb},
                    {1, "Display Console Description", 0, Cb}});
    const Fl_Menu_Item* m = menu.Items();
    // A fall in depth ends each submenu it leaves: going from 10 Seconds at 3 to Display Console
    // Description at 1 takes two terminators. The end of the rows closes Accessibility, then the
    // menu itself.
    struct Want {
        const char* label;  // null: a terminating item
        int flags;
    } want[] = {
        {"&CTrace", FL_SUBMENU},
        {"On", 0},
        {"Off", 0},
        {nullptr, 0},
        {"&Accessibility", FL_SUBMENU},
        {"Speech", FL_SUBMENU},
        {"On", FL_MENU_TOGGLE},
        {"Alert Frequency", FL_SUBMENU},
        {"10 Seconds", FL_MENU_RADIO | FL_MENU_VALUE},
        {nullptr, 0},
        {nullptr, 0},
        {"Display Console Description", 0},
        {nullptr, 0},
        {nullptr, 0},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        if (want[i].label)
            EXPECT_STREQ(m[i].label(), want[i].label);
        else
            EXPECT_EQ(m[i].label(), nullptr);
        EXPECT_EQ(m[i].flags, want[i].flags);
    }
    EXPECT_EQ(m[1].callback(), Cb);
    EXPECT_EQ(m[1].user_data(), &data);
    // Row numbers skip the terminators: row 7 lands on item 8, past the one ending CTrace, and row
    // 8 on item 11.
    EXPECT_EQ(menu.Index(7), 8);
    EXPECT_STREQ(menu.Item(8)->label(), "Display Console Description");
    // The toolkit sees the same structure: four items at the top level.
    EXPECT_EQ(m->size(), 14);
}

}  // namespace

}  // namespace orven::testing
