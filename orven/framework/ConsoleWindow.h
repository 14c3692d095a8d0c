// The base of every console window: the tiled background, the Model Names
// list, the trace browser, the two clock read-outs and the title box (which
// of them exist depends on the layout mode), the model-variable pop-up menu,
// the trace, the analog value form, and the clock and hint threads.
//
// Threads: the window and its widgets belong to the GUI thread. A console's
// worker threads hand their widget changes over through Handoff(); they
// share the run flag, which the first of them to find the window hidden
// clears, and every thread of the console ends at its next pass.
//
// Subclasses plug in through the virtual hooks below (pane redraw, the hold
// and tank toggles of the command line, the settings slot and kind, their
// own part of a new console's start); a pane's right click reaches the
// console through PaneRightClick.
#pragma once

#include "Accessibility.h"
#include "CommandLine.h"
#include "GuiHandoff.h"
#include "ModelNames.h"
#include "ScreenScale.h"
#include "TraceModel.h"

#include <FL/Fl_Double_Window.H>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

class Fl_Box;
class Fl_Browser;
class Fl_Hold_Browser;
class Fl_Menu_Bar;
class Fl_Menu_Item;
class Fl_Output;

namespace orven {

class AnalogValueForm;
class InfoWindow;
class ModelVariablesDataBase;

enum ConsoleLayout { kBioSysLayout = 0, kWeatherLayout = 1, kEngineLayout = 2, kMasterLayout = 3 };

class ConsoleWindow : public Fl_Double_Window, public AccessibleConsole, public CommandTarget {
  public:
    // The rectangle is in screen pixels, already scaled by the caller.
    ConsoleWindow(int x, int y, int w, int h, int layoutMode, const char* traceLabel,
                  const char* title);
    ~ConsoleWindow() override;

    void SetSubsystem(int subsystem) { subsystem_ = subsystem; }
    int GetSubsystem() const override { return subsystem_; }
    int LayoutMode() const { return layoutMode_; }

    int handle(int event) override;
    void show() override;
    void hide() override;

    // --- hooks of the subclasses
    ConsoleKind Kind() const override { return kSchematicConsoleKind; }
    // The accessibility slot of this console (the Master's is 10).
    int SettingsSlot() const override { return subsystem_; }
    // Redraws the console's pane with the current settings.
    void RedrawPane() override {}
    // The command line's hold ("H"), retract ("RT") and relief ("RL").
    void ToggleHold() override {}
    void ToggleRetract() override {}
    void ToggleRelief() override {}
    // What F6 speaks after the two clocks: the console's read-outs as
    // shown, one utterance each (GUI thread).
    virtual std::vector<std::string> SpokenReadouts() const { return {}; }
    // How far the console's pane shows a line's value from its design
    // place, in pixels (the right click's hit test follows it).
    virtual ShownShift ValueShift(int /*line*/) const { return {}; }

    // --- names, hit test, pop-up menu
    void SetSelection(int valueIndex, const char* name) override;
    int SelectionIndex() const { return selectionIndex_; }
    const char* SelectionName() const { return selectionName_; }
    void FillModelNames() override;
    // This console's command name block (empty until filled): the rows the
    // command line looks its indexes up in, whatever other console opened
    // later.
    CommandBlock CommandNames() override { return {commandRows_.data(), commandRowCount_}; }
    // Empties the block and sizes it for that subsystem family, ready to be
    // written. Its rows stay where they are, so a selection naming a row
    // outlives a refill.
    CommandBlock FreshCommandNames(int subsystem);
    // A right click at (x, y) of the console: a menu for every record hit.
    void HitTest(int x, int y);
    // kind 1: n is a data line; kind 0: n is a value index.
    void PopupModelMenu(int kind, int n, int x, int y);
    // Results as commands::Send gives them.
    int SendSetOn() override;
    int SendSetOff() override;
    void ShowModelNameInfo() override;
    // The callback a pane calls with a right click at (x, y) of the pane's
    // position in the console; data is the console.
    static void PaneRightClick(void* console, int x, int y);

    // --- trace, clocks, threads
    void TraceAddRemove(int valueIndex, bool add) override;
    void TraceSelection();
    void ResetTraceSelection();
    // One trace step with this clock text (GUI thread).
    void TraceTick(const char* clockText);
    void ToggleTrace() { traceEnabled_.store(!traceEnabled_.load()); }
    bool TraceEnabled() const { return traceEnabled_.load(); }
    void RestoreGeometry();
    void ClockLoop();
    void HintLoop();
    static void* ClockThread(void* console);
    static void* HintThread(void* console);

    // --- value form
    void OpenValueForm();

    // --- shared with the subclasses and the console's threads
    bool Running() const { return running_.load(); }
    void SetRunning(bool run) { running_.store(run); }
    // Mirrors visible() for the worker threads.
    bool Shown() const { return shown_.load(); }
    // A worker thread's pass: clears the run flag when the window has been
    // hidden; whether the thread goes on after this pass.
    bool CheckShown();
    // The loop of a worker thread that watches the window: sets the run
    // flag, then every period clears it once the window is hidden, runs the
    // pass, and sleeps, until the flag is found cleared.
    void RunWorker(const std::function<void()>& pass, int periodNs);
    GuiHandoff& Handoff() { return handoff_; }
    // Threads of this console still running (each counts itself in/out).
    int LiveThreads() const { return liveThreads_.load(); }
    struct ThreadCount {
        explicit ThreadCount(ConsoleWindow* c) : c_(c) {
            ++c_->liveThreads_;
            ++c_->enteredThreads_;
        }
        ~ThreadCount() { --c_->liveThreads_; }
        ConsoleWindow* c_;
    };
    // Display counts the threads it is about to start, so a thread not yet
    // running is not taken for one that has ended.
    void ExpectThreads(int n) { expectedThreads_ += n; }
    bool ThreadsEnded() const {
        return enteredThreads_.load() >= expectedThreads_.load() && liveThreads_.load() == 0;
    }
    // Puts the console in the state its constructor leaves it in; Display
    // calls it again on a closed console whose threads have ended, before
    // showing it. Run flag set; the changes its threads left waiting
    // dropped; trace emptied and on; no selection; the accessibility
    // settings of every subsystem reset, then the console's own
    // (ResetOwnState); its menu's marks and greyed items as built, its
    // "Alert Frequency" item greyed. Every other console's Accessibility
    // menu and names list then show the settings as the reset left them
    // (GUI thread).
    void StartAsNew();

    // The record of an accessibility code at this console's slot, filled
    // with its kind, the code and the console; null for another code.
    ConsoleMenuData* MenuData(int code) override;
    // The command line's dialog records (F1 fills its slot's).
    CommandDialogSlots& CommandDialogs() override { return commandDialogs_; }
    Fl_Menu_Item* AlertFrequencyItem() const override { return alertFrequencyItem_; }
    void SetAlertFrequencyItem(Fl_Menu_Item* item) override { alertFrequencyItem_ = item; }
    // The console's menu bar, null until its constructor keeps it.
    Fl_Menu_Bar* MenuBar() const { return menuBar_; }

    Fl_Hold_Browser* ModelList() const { return modelList_; }
    Fl_Browser* TraceBrowser() const { return traceBrowser_; }
    Fl_Output* ElapsedOutput() const { return elapsed_; }
    Fl_Output* CountdownOutput() const { return countdown_; }
    Fl_Box* TitleBox() const { return titleBox_; }
    InfoWindow* LastInfoWindow() const { return infoWindow_; }
    AnalogValueForm* LastValueForm() const { return valueForm_; }
    const TraceModel& Trace() const { return trace_; }
    int NamesCount() const { return namesCount_; }
    const NameEntry* Names() const { return names_.data(); }
    float ScaleX() const { return sx_; }
    float ScaleY() const { return sy_; }
    // A design x or width (y or height) scaled for this screen.
    int ScaledX(int design) const { return ScaleBy(sx_, design); }
    int ScaledY(int design) const { return ScaleBy(sy_, design); }
    // Nothing calls this yet; "Norm Display Mode" restores the geometry
    // once one is saved.
    void SaveGeometry(int x, int y, int w, int h) { saved_ = {x, y, w, h}; }

  protected:
    // The menu bar as the constructor built it, before it calls StartAsNew.
    void KeepMenuAsBuilt(Fl_Menu_Bar* bar);
    // The console's own part of StartAsNew: the settings it changes after
    // the reset, and its toggles off.
    virtual void ResetOwnState() {}

    ModelVariablesDataBase* db_;

  private:
    class BrowserView;

    // Sets the Accessibility items' marks and the "Alert Frequency" item's
    // state from the settings of this console's slot, and refills the names
    // list when its value indexes no longer match the setting.
    void ShowSettings();

    Fl_Box* background_ = nullptr;
    Fl_Hold_Browser* modelList_ = nullptr;
    Fl_Browser* traceBrowser_ = nullptr;
    Fl_Box* frameBox_ = nullptr;
    Fl_Output* elapsed_ = nullptr;
    Fl_Output* countdown_ = nullptr;
    Fl_Box* titleBox_ = nullptr;
    InfoWindow* infoWindow_ = nullptr;
    AnalogValueForm* valueForm_ = nullptr;
    int subsystem_ = 0;
    std::atomic<bool> running_{true};
    std::atomic<bool> shown_{false};
    std::atomic<bool> traceEnabled_{true};
    std::atomic<int> liveThreads_{0};
    std::atomic<int> enteredThreads_{0};
    std::atomic<int> expectedThreads_{0};
    TraceModel trace_;
    std::array<int, 4> saved_{};
    const int layoutMode_;
    const int wantX_, wantY_;  // where the console stands
    int namesCount_ = 0;
    int selectionIndex_ = 0;
    const char* selectionName_ = nullptr;
    std::array<NameEntry, kModelRecords> names_{};
    std::array<CommandNameRow, kModelRecords> commandRows_{};
    int commandRowCount_ = 0;
    float sx_;
    float sy_;
    Fl_Menu_Item* alertFrequencyItem_ = nullptr;
    Fl_Menu_Bar* menuBar_ = nullptr;
    bool listWithIndexes_ = false;  // as the names list was filled
    std::vector<int> menuFlagsAsBuilt_;
    ConsoleMenuData menuData_[kAccessibilityCodeCount][kSettingSlots] = {};
    CommandDialogSlots commandDialogs_;
    GuiHandoff handoff_;
};

// Menu callbacks; the user data is the console.
void SendSetOn_cb(Fl_Widget* w, void* console);
void SendSetOff_cb(Fl_Widget* w, void* console);
void TraceSelection_cb(Fl_Widget* w, void* console);
void ResetTraceSelection_cb(Fl_Widget* w, void* console);
void ShowModelNameInfo_cb(Fl_Widget* w, void* console);
void OpenValueForm_cb(Fl_Widget* w, void* console);
void ToggleTrace_cb(Fl_Widget* w, void* console);
void RestoreGeometry_cb(Fl_Widget* w, void* console);

// Rows shared by the consoles' menus (MenuBuilder depth as given):
// "&CTrace" with "On" and "Off", both flipping the trace.
void AddTraceMenuRows(std::vector<MenuRow>& rows, ConsoleWindow* console);

}  // namespace orven
