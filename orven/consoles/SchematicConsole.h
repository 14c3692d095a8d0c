// The console window of the three main engines (TORQ 1-3), the life
// support system (ECLSS) and the crew bio-instrumentation (BioSys): a menu
// bar, and either the model pane with the subsystem's schematic and
// measurements (layout types 0 and 1) or the "LAUNCH HOLD" toggle and the
// crew bio panel with its two heart traces (layout types 2 and 3).
#pragma once

#include "ConsoleWindow.h"

class Fl_Box;
class Fl_Button;
class Fl_Menu_Bar;

namespace orven {

class CrewBioPanel;
class EcgTraceWindow;
class ModelPane;

class SchematicConsole : public ConsoleWindow {
  public:
    // The rectangle is in screen pixels, already scaled by the caller.
    SchematicConsole(int x, int y, int w, int h, int layoutMode, int layoutType,
                     const char* traceLabel, const char* holdLabel, int subsystem,
                     const char* title);

    void SetSubsystem(int subsystem);
    int handle(int event) override;

    // --- hooks of the framework
    void ResetOwnState() override;
    void RedrawPane() override;
    ShownShift ValueShift(int line) const override;
    void ToggleHold() override { ToggleBioHold(); }
    std::vector<std::string> SpokenReadouts() const override;

    // --- worker threads
    void ModelLoop();
    void BioLoop();
    void EcgLoop(int crew);
    static void* ModelThread(void* console);
    static void* BioThread(void* console);
    static void* EcgThread1(void* console);
    static void* EcgThread2(void* console);

    // --- menu and hold
    void ToggleBioHold();
    static void ToggleBioHold_cb(Fl_Widget* w, void* console);
    static void Show2D_cb(Fl_Widget* w, void* console);
    static void Show3D_cb(Fl_Widget* w, void* console);
    // The pane's view: 0 the 2D (schematic) view, 1 the 3D view; 0
    // without a pane.
    int ViewMode() const;

    bool HasPane() const { return layoutType_ == 0 || layoutType_ == 1; }
    bool HoldOn() const { return hold_; }
    Fl_Button* HoldButton() const { return holdButton_; }
    CrewBioPanel* BioPanel() const { return bioPanel_; }
    ModelPane* Pane() const { return pane_; }

  private:
    // The pane's right click at (x, y) of the pane: the schematic's click
    // points are in the console's pixels.
    static void PaneClick(void* console, int x, int y);

    Fl_Button* holdButton_ = nullptr;
    CrewBioPanel* bioPanel_ = nullptr;
    ModelPane* pane_ = nullptr;
    Fl_Box* frameBox_ = nullptr;
    int subsystemNumber_ = 0;
    const int layoutType_;
    bool hold_ = false;
};

}  // namespace orven
