/*
 * Builds a console window round an animated pane and keeps it current from a worker loop, one loop
 * for the tank and one for the weather. The constructor makes the widgets its kind calls for; the
 * subsystem number stays 0 until SetSubsystem stores it, and the loops, the toggles and the spoken
 * read-outs all depend on it. Each pass refreshes model values on the worker and hands the text,
 * colour and redraw changes over as keyed closures instead of making them there. The toggles keep
 * flags that change only when a command was sent successfully.
 */
#include "VideoConsole.h"

#include "AnimationPane.h"
#include "ConsoleTable.h"
#include "FocusMarks.h"
#include "MessageBox.h"
#include "ModelIndexes.h"
#include "ModelVariablesDataBase.h"
#include "SpokenReports.h"
#include "SubsystemMenu.h"
#include "TextFit.h"
#include "WeatherPanel.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orven {

namespace {

constexpr int kPassNs = 400000000;
// The tank read-outs the worker refreshes: the arm's angle to the cap's.
constexpr int kTankFirst = kArm, kTankLast = kCap;
// Hand-off keys of the console's own changes (value indexes are 0 and up).
constexpr long kPaneKey = -100, kOverlayKey = -101, kPanelKey = -102, kRedrawKey = -103,
               kViewKey = -104;

// A tank read-out's colours as built, before the worker's first pass.
constexpr Fl_Color kReadoutColour = 0, kReadoutText = 2;

const char* const kWarning =
    "The ET console may not run properly unless an TORQ console is also running.";

// Longer texts are cut, not rejected: 123456.7 printed with "%6.1f" needs eight characters and
// comes out as "123456.".
std::string Printed(const char* format, float v) {
    char text[8];  // the read-outs' 7 characters and the terminator
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
    return text;
}

struct ReadoutRow {
    int valueIndex;
    int x, y, w, h;
    const char* label;
    Fl_Align align;
    const char* widest;  // the widest text of the model's values
};
// BuildTankReadouts picks these rows by position, 0 to 3 for the first group and 4 for the second,
// so a reordering here must be followed there. The widest texts match the formats in
// TankReadoutFor: "  88.8" fills the six columns of "%6.1f".
constexpr ReadoutRow kReadouts[5] = {
    {kArm, 400, 54, 25, 19, "ARM Deg", FL_ALIGN_LEFT, "88"},
    {kCap, 480, 54, 25, 19, "CAP Deg", FL_ALIGN_LEFT, "88"},
    {kExtd, 541, 54, 35, 19, "EXTD", FL_ALIGN_LEFT, "OFF"},
    {kRetr, 612, 54, 35, 19, "RETR", FL_ALIGN_LEFT, "OFF"},
    {kGox, 735, 54, 45, 19, "psi", FL_ALIGN_RIGHT, "  88.8"},
};

// Places the widgets left to right inside the group's frame, each with
// its label beside it, the room they leave shared among the gaps before,
// between and after them.
void LayRow(const Fl_Group& group, const std::vector<Fl_Widget*>& widgets) {
    int taken = 0;
    for (const Fl_Widget* w : widgets) taken += w->w() + BesideLabelWidth(*w);
    const int gaps = static_cast<int>(widgets.size()) + 1;
    // With 380 pixels inside the frame and 300 taken by four widgets, the 80 left make five gaps
    // of 16. When the widgets need more than the frame has, the gap is 0 and they stand edge to
    // edge from the left.
    const int gap = std::max(0, group.w() - Fl::box_dw(group.box()) - taken) / gaps;
    int x = group.x() + Fl::box_dx(group.box()) + gap;
    for (Fl_Widget* w : widgets) {
        const int beside = BesideLabelWidth(*w);
        const bool left = (w->align() & FL_ALIGN_LEFT) != 0;
        // A label on the left comes before its widget, so the widget starts after it; a label on
        // the right needs no offset. The step to the next widget counts the label in both cases.
        w->position(x + (left ? beside : 0), w->y());
        x += w->w() + beside + gap;
    }
}

// A read-out inside its row's frame: the design's pixel of room above and
// below it rounds away on the smaller screens, where its box would cover
// the frame's line.
void KeepInsideFrame(Fl_Widget& w, const Fl_Group& row) {
    // For a row at y 26, 11 high, with a frame one pixel thick, the inside runs from 27 to 36. A
    // read-out at y 26, 10 high, becomes one at y 27, 9 high, and one already inside is left as it
    // is. The height never falls below 1.
    const int top = row.y() + Fl::box_dy(row.box());
    const int bottom = row.y() + row.h() - (Fl::box_dh(row.box()) - Fl::box_dy(row.box()));
    const int y = std::max(w.y(), top);
    w.resize(w.x(), y, w.w(), std::max(1, std::min(w.y() + w.h(), bottom) - y));
}

}  // namespace

// Turns a value and its limits into a look without touching a widget, so the worker can call it.
// The look starts as "keep", and a case that has something to show must clear that.
TankReadoutLook TankReadoutFor(int valueIndex, float v, const Limits& limits) {
    const Fl_Color green = fl_rgb_color(0, 255, 0), red = fl_rgb_color(255, 0, 0);
    TankReadoutLook look;
    const LimitBand band = ClassifyLimits(v, limits);
    switch (valueIndex) {
        case kArm:
        case kCap:
            // The two angles are shown in green whatever their limits say; the band plays no part
            // here.
            look.keep = false;
            look.text = Printed("%2.0f", v);
            look.textColour = green;
            break;
        case kExtd:
        case kRetr:
            // The Warning and Keep bands are passed over on purpose of the default look: the
            // read-out then holds its last word and colour.
            if (band == LimitBand::Normal) {
                look = {false, false, DiscreteWord(v), 0, green, false};
            } else if (band == LimitBand::Failure) {
                look = {false, false, DiscreteWord(v), 0, red, false};
            }
            break;
        case kGox:
            look.keep = false;
            look.text = Printed("%6.1f", v);
            look.setBackground = true;
            switch (band) {
                case LimitBand::Normal:
                    look.background = 56;
                    look.textColour = 63;
                    break;
                case LimitBand::Warning:
                    look.background = 95;
                    look.textColour = 56;
                    break;
                case LimitBand::Failure:
                    look.background = 88;
                    look.textColour = 56;
                    break;
                // The new number is still shown, but TankPass then leaves both colours alone, even
                // though setBackground is true.
                case LimitBand::Keep: look.keepColours = true; break;
            }
            break;
        default: break;
    }
    return look;
}

void VideoConsole::WarnOfTank() { msgbox::Show("ORVEN WARNING", kWarning); }

VideoConsole::VideoConsole(int x, int y, int w, int h, int layoutMode, int kind, int overlay,
                           const char* videoFile, const char* traceLabel, const char* button1Label,
                           const char* button2Label, int subsystem, const char* title)
    : ConsoleWindow(x, y, w, h, layoutMode, traceLabel, title),
      slot_(subsystem >= 0 && subsystem < kSettingSlots ? subsystem : 0),
      overlay_(overlay),
      button1Label_(button1Label),
      button2Label_(button2Label) {
    Fl_Menu_Bar* bar = AddSubsystemMenu(this, Show2D_cb, Show3D_cb);
    if (subsystem == kWeatherConsole) {
        // The Weather console greys these items, and its blink item is also unticked to agree with
        // the blink setting that ResetOwnState stores as 0.
        for (const char* path : {"&CTrace", "&Accessibility/Data Indexes"})
            if (Fl_Menu_Item* item = FindMenuItem(bar, path)) item->deactivate();
        if (Fl_Menu_Item* item = FindMenuItem(bar, "&Accessibility/Blink Data")) {
            item->clear();
            item->deactivate();
        }
    }
    // Comes after the changes for the Weather console, so the menu handed over already has its
    // greyed and unticked items.
    KeepMenuAsBuilt(bar);
    StartAsNew();
    if (subsystem == kExternalTankConsole) {
        WarnOfTank();
        // The box's own window has ended the group being built.
        begin();
    }
    // A pane is a window: it would take the widgets built after it.
    if (kind == 0) {
        pane_ = new AnimationPane(ScaledX(255), ScaledY(50), ScaledX(560), ScaledY(440));
        pane_->end();
    } else if (kind == 2 || kind == 4 || kind == 5) {
        frameBox_ = new Fl_Box(ScaledX(253), ScaledY(50), ScaledX(565), ScaledY(440));
        frameBox_->box(FL_DOWN_BOX);
        frameBox_->color(56);
        pane_ = new AnimationPane(ScaledX(255), ScaledY(75), ScaledX(560), ScaledY(400));
        pane_->end();
        pane_->LoadVideo(videoFile);
        auto button = [this](int bx, const char* label, Fl_Callback* cb) {
            auto* b = new FocusButton(ScaledX(bx), ScaledY(55), ScaledX(80), ScaledY(19), label);
            b->labelfont(FL_HELVETICA_BOLD);
            b->labelcolor(fl_rgb_color(15, 33, 124));
            b->labelsize(ScaledX(11));
            b->callback(cb, this);
            return b;
        };
        button1_ = button(263, button1Label, ToggleButton1_cb);
        if (kind == 4 || kind == 5) button2_ = button(650, button2Label, ToggleGoxRelief_cb);
        // A lone button keeps its label readable, widening into the free
        // row beside it and up to the frame; the tank's row is full with
        // its read-outs, so its buttons may move.
        if (kind == 5) {
            // The read-outs must exist before the row is laid out, since LayTankRow may move them.
            // The bottom edge of the menu bar is the highest the buttons may go.
            BuildTankReadouts();
            LayTankRow(bar->y() + bar->h());
        } else if (button2_) {
            FitLabel(*button1_);
            FitLabel(*button2_);
        } else {
            FitLabelWidening(*button1_, ScaledX(80),
                             ScaledY(55) - frameBox_->y() - Fl::box_dy(frameBox_->box()));
            button1_->size(button1_->w() + FocusMarkShortfall(*button1_), button1_->h());
        }
    }
    if (pane_) pane_->SetRightClick(PaneRightClick, this);
    // The panel follows the layout mode, not the subsystem, so code that uses it checks the
    // pointer as well as the subsystem number.
    if (layoutMode == kWeatherLayout)
        panel_ = new WeatherPanel(ScaledX(15), ScaledY(190), ScaledX(225), ScaledY(275));
    end();
    show();
}

// Each group becomes the toolkit's current group when it is made and collects the read-outs built
// after it, so it must be ended before the next one starts. At design size the first frame's last
// column is 260 + 388 - 1 = 647, where the second begins, so the two share one line.
void VideoConsole::BuildTankReadouts() {
    const Fl_Color grey = fl_rgb_color(192, 192, 192);
    auto group = [this, grey](int gx, int gw) {
        auto* g = new Fl_Group(ScaledX(gx), ScaledY(53), ScaledX(gw), ScaledY(22));
        g->box(FL_BORDER_FRAME);
        g->color(grey);
        return g;
    };
    auto readout = [this](const ReadoutRow& r, const Fl_Group& row) {
        auto* o = new Fl_Output(ScaledX(r.x), ScaledY(r.y), ScaledX(r.w), ScaledY(r.h), r.label);
        KeepInsideFrame(*o, row);
        o->box(FL_FLAT_BOX);
        o->color(kReadoutColour);
        o->labelfont(FL_HELVETICA);
        o->labelcolor(223);
        // Its caption keeps readable capitals; the row spreads to hold it.
        o->labelsize(std::max(ScaledX(12), ReadableSize(FL_HELVETICA)));
        o->textfont(FL_HELVETICA_BOLD);
        o->textsize(ScaledX(15));
        // Fitted to the widest text expected and not to the current one, as the read-out is still
        // empty at this point.
        FitText(*o, {r.widest});
        o->textcolor(kReadoutText);
        o->align(r.align);
        return o;
    };
    readoutGroup1_ = group(260, 388);
    arm_ = readout(kReadouts[0], *readoutGroup1_);
    cap_ = readout(kReadouts[1], *readoutGroup1_);
    extd_ = readout(kReadouts[2], *readoutGroup1_);
    retr_ = readout(kReadouts[3], *readoutGroup1_);
    readoutGroup1_->end();
    readoutGroup2_ = group(647, 165);
    gox_ = readout(kReadouts[4], *readoutGroup2_);
    readoutGroup2_->end();
}

void VideoConsole::LayTankRow(int top) {
    const int floor = ReadableFloor(button1_->labelfont(), button1_->labelsize());
    // Holds the extra width each button needs, button 1 first. If neither needs any, the row stays
    // as it was built.
    std::vector<int> over = FitLabelsInside({{button1_, nullptr}, {button2_, nullptr}}, floor);
    // A button also holds its focus mark beside its letters.
    over[0] = std::max(over[0], FocusMarkShortfall(*button1_));
    over[1] = std::max(over[1], FocusMarkShortfall(*button2_));
    if (over[0] == 0 && over[1] == 0) return;
    // The row is full with its read-outs: buttons widened to their labels
    // take a line of their own, under the menu bar at the right of the
    // title, and the read-outs spread over the row.
    // Each also holds its focus mark round its label: the mark's lines and
    // a clear pixel at each side. Where the line is too low for that, the
    // mark keeps to the sides the letters leave clear.
    constexpr int kFocusRoom = kFocusMarkWidth + 1;
    const int bottom = TitleBox() ? TitleBox()->y() : frameBox_->y();
    const int right = frameBox_->x() + frameBox_->w();
    // The font must be set first, because fl_height and fl_descent measure the font now set.
    fl_font(button1_->labelfont(), button1_->labelsize());
    const int needed = fl_height() - fl_descent() + Fl::box_dh(button1_->box()) + 2 * kFocusRoom;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With a font height of 14, a descent of 3, a box taking 4 and a focus room of 2,
    // the need is 14 - 3 + 4 + 4 = 19; a button 15 high with 17 rows free then gets 17, and no
    // width is added for the mark.
    const int h = std::clamp(needed, button1_->h(), std::max(button1_->h(), bottom - top));
    const bool focusBox = h >= needed;
    const int wider = focusBox ? 2 * kFocusRoom : 0;
    // Button 2 goes first, against the frame's right edge, because button 1 is placed from its new
    // position. With the edge at 818, a width of 80, 12 over and 4 wider, button 2 is 96 wide at
    // 722. Button 1, with 6 over and a space of 10, is then 90 wide at 622.
    button2_->resize(right - button2_->w() - over[1] - wider, bottom - h,
                     button2_->w() + over[1] + wider, h);
    button1_->resize(button2_->x() - ScaledX(10) - button1_->w() - over[0] - wider, bottom - h,
                     button1_->w() + over[0] + wider, h);
    LayRow(*readoutGroup1_, {arm_, cap_, extd_, retr_});
    LayRow(*readoutGroup2_, {gox_});
}

// Also null for a known index when the console's kind built no read-outs, so callers must check
// the result.
Fl_Output* VideoConsole::Readout(int valueIndex) const {
    switch (valueIndex) {
        case kArm: return arm_;
        case kCap: return cap_;
        case kExtd: return extd_;
        case kRetr: return retr_;
        case kGox: return gox_;
        default: return nullptr;
    }
}

std::vector<std::string> VideoConsole::SpokenReadouts() const {
    // Takes the text from the widgets, so what is spoken is what is shown. A missing or empty
    // read-out gives an empty string.
    auto shown = [](const Fl_Output* o) { return std::string(o && o->value() ? o->value() : ""); };
    const int s = subsystemNumber_.load();
    if (s == kExternalTankConsole)
        return TankReadoutUtterances(
            {shown(arm_), shown(cap_), shown(extd_), shown(retr_), shown(gox_)});
    if (s == kWeatherConsole && panel_) {
        auto readout = [this, &shown](int i) { return shown(panel_->Readout(i)); };
        // The index must lie in the panel's range: Caption returns null outside it, and a
        // std::string cannot be made from null.
        auto caption = [](int i) { return std::string(WeatherPanel::Caption(i)); };
        return WeatherReadoutUtterances(
            {readout(kWeatherTemperature), caption(kWeatherHumidity), readout(kWeatherHumidity),
             readout(kWeatherPressure), readout(kWeatherWindSpeed), caption(kWeatherDirection),
             readout(kWeatherDirection), caption(kWeatherSky), readout(kWeatherSky),
             caption(kWeatherCondition), readout(kWeatherCondition)});
    }
    return {};
}

void VideoConsole::SetSubsystem(int subsystem) {
    // Stored before the base class is told, so whatever that call sets going already reads the new
    // number. It is atomic because the worker reads it too.
    subsystemNumber_.store(subsystem);
    ConsoleWindow::SetSubsystem(subsystem);
}

void VideoConsole::ResetOwnState() {
    if (slot_ == kWeatherConsole) {
        db_->settings.blinkData[kWeatherConsole].store(0);
        // The radar of a new console: the overview, and its first click
        // zooms into a quadrant.
        AnimationPane::ClearQuadrantZoom();
        if (pane_) pane_->ShowOverview();
    }
    // Only the console's own flags are cleared; no command is sent from here.
    hold_ = retract_ = relief_ = false;
    // The toolkit keeps the label's pointer and makes no copy, so the strings given to the
    // constructor must live as long as the window. The checks allow for kinds that build fewer
    // buttons.
    if (button1_) button1_->label(button1Label_);
    if (button2_) button2_->label(button2Label_);
    // The read-outs are empty until the worker's first pass.
    for (Fl_Output* o : {arm_, cap_, extd_, retr_, gox_}) {
        if (!o) continue;
        o->value("");
        o->color(kReadoutColour);
        o->textcolor(kReadoutText);
    }
}

void VideoConsole::RedrawPane() {
    if (pane_) pane_->redraw();
}

ShownShift VideoConsole::ValueShift(int line) const {
    return pane_ ? pane_->ValueShift(line) : ShownShift{};
}

// --- worker threads

void VideoConsole::TankPass() {
    // Needs a pane, which is used below without a check.
    db_->RefreshSubsystem(subsystemNumber_.load());
    if (pane_->StepFrame()) Handoff().Put(kPaneKey, [p = pane_] { p->redraw(); });
    if (overlay_) Handoff().Put(kOverlayKey, [p = pane_] { p->redraw_overlay(); });
    db_->RefreshRange(kTankFirst, kTankLast);
    bool redrawWindow = false;
    for (int i = kTankFirst; i <= kTankLast; ++i) {
        Fl_Output* o = Readout(i);
        if (!o) continue;
        // The value index leads to its record in two steps, through the inverse line table and
        // then the line table. The record supplies both the limits and the index its value is read
        // by.
        const ModelVariableRecord& r = db_->records[db_->lineTable[db_->inverseLineTable[i]]];
        TankReadoutLook look =
            TankReadoutFor(i, db_->RecordValue(r.index), {r.failLow, r.low, r.high, r.failHigh});
        if (look.keep) continue;
        // The whole window is redrawn when EXTD or RETR has a word to show, or when GOX is in its
        // warning band, the one case that sets background 95. The flag gathers over the loop, so a
        // pass asks for one redraw at most.
        redrawWindow |=
            i == kExtd || i == kRetr || (i == kGox && look.background == 95 && look.setBackground);
        // The closure runs after this step has moved on, so it holds its own copy of the look. The
        // value index is the key, which cannot meet the negative keys of the console's other
        // changes.
        Handoff().Put(i, [o, look] {
            if (look.setBackground && !look.keepColours) o->color(look.background);
            if (!look.keepColours) o->textcolor(look.textColour);
            o->value(look.text.c_str());
            o->redraw();
        });
    }
    if (redrawWindow) Handoff().Put(kRedrawKey, [this] { redraw(); });
}

void VideoConsole::WeatherPass() {
    // Read anew on each pass, so the loop can already be running before the console becomes the
    // Weather one; until then a pass does nothing.
    if (subsystemNumber_.load() != kWeatherConsole) return;
    db_->RefreshRange(WeatherPanel::kFirstIndex, WeatherPanel::kLastIndex);
    // Without the weather layout there is no panel, but the pane's frame still advances.
    if (panel_)
        Handoff().Put(kPanelKey, [p = panel_] {
            p->update(WeatherPanel::kFirstIndex, WeatherPanel::kLastIndex);
        });
    if (pane_->StepFrame()) Handoff().Put(kPaneKey, [p = pane_] { p->redraw(); });
}

void VideoConsole::TankLoop() {
    // The view change is handed over like the other widget changes, while the model type is set
    // here, before the first pass steps a frame.
    Handoff().Put(kViewKey, [p = pane_] { p->SetViewMode(0); });
    pane_->SetModelType(subsystemNumber_.load());
    RunWorker([this] { TankPass(); }, kPassNs);
}

void VideoConsole::WeatherLoop() {
    if (subsystemNumber_.load() == kWeatherConsole) {
        Handoff().Put(kViewKey, [p = pane_] { p->SetViewMode(0); });
        pane_->SetModelType(kWeatherConsole);
    }
    RunWorker([this] { WeatherPass(); }, kPassNs);
}

// The argument must be the VideoConsole itself, passed as void*, and it must outlive the loop.
void* VideoConsole::TankThread(void* console) {
    static_cast<VideoConsole*>(console)->TankLoop();
    return nullptr;
}

void* VideoConsole::WeatherThread(void* console) {
    static_cast<VideoConsole*>(console)->WeatherLoop();
    return nullptr;
}

// --- menu and toggles

void VideoConsole::Show2D_cb(Fl_Widget*, void* console) {
    static_cast<VideoConsole*>(console)->pane_->SetViewMode(0);
}

void VideoConsole::Show3D_cb(Fl_Widget*, void* console) {
    static_cast<VideoConsole*>(console)->pane_->SetViewMode(1);
}

// Serves the button and both the hold and retract hooks; the subsystem number decides which
// command goes out. It needs a kind that built button 1.
void VideoConsole::ToggleButton1() {
    const int s = subsystemNumber_.load();
    if (s == kWeatherConsole) {
        SetSelection(kWeatherHoldCmd, kWeatherHoldCmdName);
        // The flag and the button's look change only when the send returns 0. After a failed "on"
        // the flag is still false, so the next click tries "on" again and does not send "off". The
        // Weather button shows its state by label colour, the tank's by label text.
        if (!hold_) {
            if (SendSetOn() == 0) {
                button1_->labelcolor(88);
                hold_ = true;
            }
        } else if (SendSetOff() == 0) {
            button1_->labelcolor(63);
            hold_ = false;
        }
    } else if (s == kExternalTankConsole) {
        SetSelection(kRetractCmd, kRetractCmdName);
        if (!retract_) {
            if (SendSetOn() == 0) {
                button1_->label("GOX RETR ON");
                retract_ = true;
            }
        } else if (SendSetOff() == 0) {
            button1_->label("GOX RETR OFF");
            retract_ = false;
        }
    } else {
        return;
    }
    button1_->redraw_label();
}

void VideoConsole::ToggleGoxRelief() {
    // The relief hook can call this on a console without a second button, so both conditions are
    // checked before a command is selected.
    if (subsystemNumber_.load() != kExternalTankConsole || !button2_) return;
    SetSelection(kReliefCmd, kReliefCmdName);
    // As with button 1, a failed send leaves flag and label as they were, and the next click
    // repeats the same command.
    if (!relief_) {
        if (SendSetOn() == 0) {
            button2_->label("GOX RELF ON");
            relief_ = true;
        }
    } else if (SendSetOff() == 0) {
        button2_->label("GOX RELF OFF");
        relief_ = false;
    }
    button2_->redraw_label();
}

void VideoConsole::ToggleButton1_cb(Fl_Widget*, void* console) {
    static_cast<VideoConsole*>(console)->ToggleButton1();
}

void VideoConsole::ToggleGoxRelief_cb(Fl_Widget*, void* console) {
    static_cast<VideoConsole*>(console)->ToggleGoxRelief();
}

}  // namespace orven
