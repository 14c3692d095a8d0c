#include "MenuBuilder.h"

#include <FL/Fl_Menu_.H>

namespace orven {

MenuItems::MenuItems(const std::vector<MenuRow>& rows) {
    index_.reserve(rows.size());
    int open = 0;  // submenus open around the next row
    for (size_t i = 0; i < rows.size(); ++i) {
        const MenuRow& r = rows[i];
        // A row shallower than the open submenus closes them.
        for (; open > r.depth; --open) items_.push_back(Fl_Menu_Item{});
        Fl_Menu_Item item{};
        item.text = r.label;
        item.callback_ = r.callback;
        item.user_data_ = r.data;
        item.flags = r.flags;
        if (i + 1 < rows.size() && rows[i + 1].depth > r.depth) {
            item.flags |= FL_SUBMENU;
            ++open;
        }
        index_.push_back(static_cast<int>(items_.size()));
        items_.push_back(item);
    }
    for (; open > 0; --open) items_.push_back(Fl_Menu_Item{});
    items_.push_back(Fl_Menu_Item{});
}

const Fl_Menu_Item* MenuItems::Popup(int x, int y) const {
    const Fl_Menu_Item* chosen = items_.data()->popup(x, y);
    if (chosen && chosen->callback()) chosen->do_callback(nullptr, chosen->user_data());
    return chosen;
}

Fl_Menu_Item* FindMenuItem(Fl_Menu_* menu, const char* path) {
    if (!menu || !path) return nullptr;
    // The bar owns its copy of the items, which is what is changed.
    return const_cast<Fl_Menu_Item*>(menu->find_item(path));
}

}  // namespace orven
