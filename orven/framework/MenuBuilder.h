// Menus built from a table of rows. A row's depth places it: 0 at the top
// level, 1 inside the nearest row above it of depth 0, and so on; a row that
// the next row goes deeper under becomes a submenu. The builder adds the
// toolkit's terminating items, so a menu is written as it reads:
//
//     MenuItems menu({{0, "&CTrace"},
//                     {1, "On", 0, ToggleTrace_cb, console},
//                     {1, "Off", 0, ToggleTrace_cb, console}});
//     menuBar->copy(menu.Items());
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <initializer_list>
#include <vector>

class Fl_Menu_;

namespace orven {

struct MenuRow {
    int depth = 0;
    const char* label = nullptr;
    int flags = 0;  // FL_MENU_TOGGLE, FL_MENU_VALUE, FL_MENU_RADIO, ...
    Fl_Callback* callback = nullptr;
    void* data = nullptr;
};

class MenuItems {
  public:
    explicit MenuItems(const std::vector<MenuRow>& rows);
    MenuItems(std::initializer_list<MenuRow> rows) : MenuItems(std::vector<MenuRow>(rows)) {}

    // The whole array, ended as the toolkit wants it.
    const Fl_Menu_Item* Items() const { return items_.data(); }
    // The item that row `row` of the table became.
    const Fl_Menu_Item* Item(int row) const { return &items_[index_[row]]; }
    int Index(int row) const { return index_[row]; }

    // Shows the menu as a pop-up at (x, y) of the window of the current
    // event and runs the chosen item's callback with a null widget; returns
    // the chosen item, or null.
    const Fl_Menu_Item* Popup(int x, int y) const;

  private:
    std::vector<Fl_Menu_Item> items_;
    std::vector<int> index_;
};

// The item of a menu bar's own copy at a path of labels as written
// ("&Accessibility/Speech/Alert Frequency"), so that it can be greyed or
// checked; null when there is none.
Fl_Menu_Item* FindMenuItem(Fl_Menu_* menu, const char* path);

}  // namespace orven
