// The "INTEGRATION" console: the launch commit criteria of every vehicle
// subsystem as GOOD/FAIL outputs on the "LCC Monitor" tab, the important
// measurements of each engine on the "TORQ 1" to "TORQ 3" tabs, and the
// repeating spoken "LCC Violation" alert. Its settings slot is its number
// of data/consoles.tsv.
#pragma once

#include "ConsoleWindow.h"
#include "LccMonitor.h"

class Fl_Group;
class Fl_Menu_Bar;
class Fl_Tabs;

namespace orven {

class MasterConsole : public ConsoleWindow {
  public:
    static constexpr int kSlot = kMasterLccConsole;
    // The LCC Monitor tab's number, beside the engine tabs 1-3.
    static constexpr int kLccTab = kMasterLccConsole;
    static_assert(kLccTab > 3, "data/consoles.tsv: Master LCC's number is its LCC tab's, above 3");

    // consoleId and secondLabel are not used.
    MasterConsole(int x, int y, int w, int h, int layoutMode, int consoleId, const char* traceLabel,
                  const char* secondLabel, const char* title);

    ConsoleKind Kind() const override { return kMasterConsoleKind; }
    int SettingsSlot() const override { return subsystemNumber_; }
    void ResetOwnState() override;
    int handle(int event) override;

    // A right click at (x, y) on the shown tab (kLccTab LCC Monitor, 1-3
    // the engines, 0 none): a menu for every measurement hit.
    void HitTest(int x, int y, int tab);
    // kLccTab for the LCC Monitor tab, 1-3 for an engine tab, else 0.
    int ShownTab() const;

    void EngineTabLoop();
    static void* EngineTabThread(void* console);
    void LccMonitorThread();
    static void* LccMonitorEntry(void* console);
    // The Master's alert timeout: speaks and repeats itself after the alert
    // period of the alert subsystem.
    static void SpeakLccViolation(void*);

    // One pass of each worker (the loops run these every 400 ms).
    void EngineTabPass();
    void LccMonitorPass();

    Fl_Output* Output(int valueIndex) const;
    Fl_Box* UnitLabel(int valueIndex) const;
    // The background box of an engine tab's column (0 to 2).
    Fl_Box* EngineBackground(int engine, int column) const {
        return engineBackground_[3 * (engine - 1) + column];
    }
    Fl_Tabs* Tabs() const { return tabs_; }
    Fl_Group* TabGroup(int i) const { return groups_[i]; }  // 0 LCC, 1-3 engines

  private:
    Fl_Menu_Bar* BuildMenu();
    void BuildLccTab();
    void BuildEngineTab(int engine);
    void FitEngineTexts();
    static void TabChanged_cb(Fl_Widget* w, void* console);

    Fl_Tabs* tabs_ = nullptr;
    Fl_Group* groups_[4] = {};
    Fl_Box* summary_[7] = {};
    Fl_Box* engineBackground_[9] = {};
    Fl_Output* outputs_[kModelRecords] = {};
    Fl_Box* units_[kModelRecords] = {};
    int subsystemNumber_ = 0;
    // The engine tab shown, for the engine worker (the tab set itself
    // belongs to the GUI thread).
    std::atomic<int> engineTab_{0};
};

}  // namespace orven
