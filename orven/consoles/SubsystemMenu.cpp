#include "SubsystemMenu.h"

#include "Accessibility.h"
#include "ConsoleWindow.h"
#include "MenuBuilder.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>

#include <vector>

namespace orven {

namespace {

// The bar's plastic box, with a top and bottom inset of one pixel: the
// toolkit's title of an open menu stands inside the bar by the box's
// vertical inset, and the plastic box's own leaves a scaled bar's title no
// room for its text (4 pixels at 800x600).
Fl_Boxtype MenuBarBox() {
    static const Fl_Boxtype box = [] {
        const Fl_Boxtype plastic = FL_PLASTIC_UP_BOX;
        const auto own = static_cast<Fl_Boxtype>(FL_FREE_BOXTYPE);
        Fl::set_boxtype(own, Fl::get_boxtype(plastic), static_cast<uchar>(Fl::box_dx(plastic)), 1,
                        static_cast<uchar>(Fl::box_dw(plastic)), 2);
        return own;
    }();
    return box;
}

}  // namespace

Fl_Menu_Bar* NewConsoleMenuBar(ConsoleWindow* console) {
    auto* bar = new Fl_Menu_Bar(console->ScaledX(5), console->ScaledY(0), console->ScaledX(825),
                                console->ScaledY(25));
    bar->box(MenuBarBox());
    bar->down_box(FL_UP_BOX);
    bar->color(48);
    // The items keep the toolkit's own size, scaled like every other.
    bar->textsize(console->ScaledX(FL_NORMAL_SIZE));
    return bar;
}

Fl_Menu_Bar* AddSubsystemMenu(ConsoleWindow* console, Fl_Callback* show2D, Fl_Callback* show3D) {
    Fl_Menu_Bar* bar = NewConsoleMenuBar(console);
    auto data = [console](int code) { return static_cast<void*>(console->MenuData(code)); };
    std::vector<MenuRow> rows;
    AddTraceMenuRows(rows, console);
    rows.push_back({0, "&Window"});
    rows.push_back({1, "Norm Display Mode", 0, RestoreGeometry_cb, console});
    rows.push_back({1, "Redraw 2D System Display", 0, Redraw2DWindow_cb, data(kCommandLineCode)});
    rows.push_back({1, "2D System Display", FL_MENU_RADIO | FL_MENU_VALUE, show2D, console});
    rows.push_back({1, "3D System Display", FL_MENU_RADIO, show3D, console});
    rows.push_back({0, "&Accessibility"});
    rows.push_back({1, "Command Line", FL_MENU_TOGGLE | FL_MENU_VALUE, AccessibilityMenu_cb,
                    data(kCommandLineCode)});
    rows.push_back({1, "Data Indexes"});
    rows.push_back({2, "List", FL_MENU_TOGGLE, AccessibilityMenu_cb, data(kDataIndexesListCode)});
    rows.push_back(
        {2, "Schematic", FL_MENU_TOGGLE, AccessibilityMenu_cb, data(kDataIndexesSchematicCode)});
    rows.push_back({1, "Blink Data", FL_MENU_TOGGLE | FL_MENU_VALUE, AccessibilityMenu_cb,
                    data(kBlinkDataCode)});
    AddSpeechMenuRows(rows, console, 1);
    rows.push_back(
        {1, "Display Schematic Description", 0, AccessibilityMenu_cb, data(kDescriptionCode)});
    bar->copy(MenuItems(rows).Items());
    if (console->LayoutMode() != kEngineLayout)
        if (Fl_Menu_Item* item = FindMenuItem(bar, "&Window/3D System Display")) item->deactivate();
    return bar;
}

}  // namespace orven
