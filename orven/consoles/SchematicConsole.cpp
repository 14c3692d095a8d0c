#include "SchematicConsole.h"

#include "ConsoleTable.h"
#include "CrewBioPanel.h"
#include "EcgTraceWindow.h"
#include "FocusMarks.h"
#include "ModelCommands.h"
#include "ModelIndexes.h"
#include "ModelPane.h"
#include "ModelVariablesDataBase.h"
#include "MultimediaTimer.h"
#include "SubsystemMenu.h"
#include "TextFit.h"
#include "Tamsel.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Bar.H>

#include <algorithm>

namespace orven {

namespace {

constexpr int kPassNs = 400000000;
// A sample is due every 6.7 ms.
constexpr uint64_t kTraceRetryMs = 6;
constexpr uint64_t kHiddenTestMs = 30;
constexpr Fl_Color kHoldOnColour = 88;
constexpr Fl_Color kHoldOffColour = 63;
// Hand-off keys of the pane and the traces, past every value index.
constexpr long kViewKey = kModelRecords, kOverlayKey = kModelRecords + 3;
constexpr long kTraceKey[2] = {kModelRecords + 1, kModelRecords + 2};

SchematicConsole* Console(void* data) { return static_cast<SchematicConsole*>(data); }

}  // namespace

SchematicConsole::SchematicConsole(int x, int y, int w, int h, int layoutMode, int layoutType,
                                   const char* traceLabel, const char* holdLabel, int subsystem,
                                   const char* title)
    : ConsoleWindow(x, y, w, h, layoutMode, traceLabel, title), layoutType_(layoutType) {
    // The menu records are filled at the slot of the subsystem argument.
    ConsoleWindow::SetSubsystem(subsystem);
    Fl_Menu_Bar* bar = AddSubsystemMenu(this, Show2D_cb, Show3D_cb);
    if (subsystem == kBioSysConsole) {
        if (Fl_Menu_Item* item = FindMenuItem(bar, "&Accessibility/Data Indexes"))
            item->deactivate();
        if (Fl_Menu_Item* item = FindMenuItem(bar, "&Accessibility/Blink Data")) {
            item->clear();
            item->deactivate();
        }
    }
    KeepMenuAsBuilt(bar);
    StartAsNew();
    if (HasPane()) {
        pane_ = new ModelPane(ScaledX(255), ScaledY(50), ScaledX(560), ScaledY(440));
        // A pane is a window: it would take the widgets built after it.
        pane_->end();
        pane_->SetRightClick(PaneClick, this);
    } else {
        frameBox_ = new Fl_Box(ScaledX(253), ScaledY(50), ScaledX(565), ScaledY(440));
        frameBox_->box(FL_DOWN_BOX);
        frameBox_->color(0);
        holdButton_ =
            new FocusButton(ScaledX(275), ScaledY(55), ScaledX(90), ScaledY(20), holdLabel);
        holdButton_->labelfont(FL_HELVETICA_BOLD);
        holdButton_->labelcolor(fl_rgb_color(15, 33, 124));
        holdButton_->labelsize(ScaledX(11));
        // To keep its label readable, it widens into the free row beside it
        // and up to the frame.
        FitLabelWidening(*holdButton_, ScaledX(90),
                         ScaledY(55) - frameBox_->y() - Fl::box_dy(frameBox_->box()));
        holdButton_->size(holdButton_->w() + FocusMarkShortfall(*holdButton_), holdButton_->h());
        holdButton_->callback(ToggleBioHold_cb, this);
        bioPanel_ = new CrewBioPanel(ScaledX(255), ScaledY(80), ScaledX(560), ScaledY(400));
        bioPanel_->box(FL_BORDER_BOX);
        bioPanel_->color(0);
        // The panel window ends its own group; the console goes on.
        begin();
    }
    end();
}

void SchematicConsole::SetSubsystem(int subsystem) {
    subsystemNumber_ = subsystem;
    ConsoleWindow::SetSubsystem(subsystem);
}

int SchematicConsole::handle(int event) {
    if (event == FL_PUSH) {
        switch (Fl::event_button()) {
            case FL_RIGHT_MOUSE:
                // In the 3D view the pane turns and zooms with the drag.
                if (ViewMode() != 0) return ConsoleWindow::handle(event);
                HitTest(Fl::event_x(), Fl::event_y());
                return 1;
            case FL_LEFT_MOUSE: return ConsoleWindow::handle(event);
            default: return 0;
        }
    }
    return ConsoleWindow::handle(event);
}

void SchematicConsole::ResetOwnState() {
    if (GetSubsystem() == kBioSysConsole) db_->settings.blinkData[kBioSysConsole].store(0);
    hold_ = false;
}

void SchematicConsole::RedrawPane() {
    if (pane_) pane_->redraw();
}

ShownShift SchematicConsole::ValueShift(int line) const {
    return pane_ ? pane_->ValueShift(line) : ShownShift{};
}

std::vector<std::string> SchematicConsole::SpokenReadouts() const {
    if (!bioPanel_ || subsystemNumber_ != kBioSysConsole) return {};
    return BioReadoutUtterances(bioPanel_->Shown());
}

// --- view and hold

int SchematicConsole::ViewMode() const { return pane_ ? pane_->ViewMode() : 0; }

void SchematicConsole::PaneClick(void* console, int x, int y) {
    SchematicConsole* c = Console(console);
    c->HitTest(x + c->pane_->x(), y + c->pane_->y());
}

void SchematicConsole::Show2D_cb(Fl_Widget*, void* console) {
    if (ModelPane* pane = Console(console)->pane_) pane->SetViewMode(0);
}

void SchematicConsole::Show3D_cb(Fl_Widget*, void* console) {
    if (ModelPane* pane = Console(console)->pane_) pane->SetViewMode(1);
}

void SchematicConsole::ToggleBioHold() {
    if (subsystemNumber_ != kBioSysConsole || !holdButton_) return;
    SetSelection(kBioHoldCmd, kBioHoldCmdName);
    const bool on = !hold_;
    // A command that got no reply leaves the toggle as it was.
    if ((on ? SendSetOn() : SendSetOff()) != commands::kReplied) return;
    hold_ = on;
    holdButton_->labelcolor(on ? kHoldOnColour : kHoldOffColour);
    holdButton_->redraw_label();
}

void SchematicConsole::ToggleBioHold_cb(Fl_Widget*, void* console) {
    Console(console)->ToggleBioHold();
}

// --- worker threads

void SchematicConsole::ModelLoop() {
    ModelPane* pane = pane_;
    if (pane) {
        pane->SetModelType(subsystemNumber_);
        Handoff().Put(kViewKey, [pane] { pane->SetViewMode(0); });
    }
    RunWorker(
        [this, pane] {
            db_->RefreshSubsystem(subsystemNumber_);
            // The overlay draws the measurements' new values.
            if (pane) Handoff().Put(kOverlayKey, [pane] { pane->redraw_overlay(); });
        },
        kPassNs);
}

void SchematicConsole::BioLoop() {
    RunWorker(
        [this] {
            if (subsystemNumber_ != kBioSysConsole || !bioPanel_) return;
            db_->RefreshRange(kBioFirst, kBioLast);
            bioPanel_->update(kBioFirst, kBioLast, Handoff());
        },
        kPassNs);
}

void SchematicConsole::EcgLoop(int crew) {
    ThreadCount counted(this);
    EcgTraceWindow* trace =
        subsystemNumber_ == kBioSysConsole && bioPanel_ ? bioPanel_->Trace(crew) : nullptr;
    // The first beat is built on the GUI thread, which owns the window.
    if (trace)
        Handoff().Append([trace, crew] {
            trace->prepare(crew);
            trace->redraw();
        });
    while (Running()) {
        CheckShown();
        const uint64_t t0 = EcgNowMs();
        for (uint64_t now = t0; now - t0 < kHiddenTestMs; now = EcgNowMs()) {
            // The sweep is paced by the clock: sleep until its next sample
            // is due or, while a requested redraw is still pending, for the
            // retry interval before asking again.
            uint64_t wake = t0 + kHiddenTestMs;
            if (trace && trace->Prepared()) {
                const uint64_t due = trace->NextDueMs();
                if (due <= now) {
                    // A draw in between (an expose) may have drawn it.
                    Handoff().Put(kTraceKey[crew], [trace] {
                        if (trace->NextDueMs() <= EcgNowMs()) trace->redraw();
                    });
                    wake = std::min(wake, now + kTraceRetryMs);
                } else {
                    wake = std::min(wake, due);
                }
            }
            nsec_sleep(static_cast<int>((wake - now) * 1000000));
        }
    }
}

void* SchematicConsole::ModelThread(void* console) {
    Console(console)->ModelLoop();
    return nullptr;
}

void* SchematicConsole::BioThread(void* console) {
    Console(console)->BioLoop();
    return nullptr;
}

void* SchematicConsole::EcgThread1(void* console) {
    Console(console)->EcgLoop(0);
    return nullptr;
}

void* SchematicConsole::EcgThread2(void* console) {
    Console(console)->EcgLoop(1);
    return nullptr;
}

}  // namespace orven
