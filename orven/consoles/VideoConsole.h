// The console window of the External Tank (subsystem 4) and the Weather
// (subsystem 5): a menu bar, an animation pane whose video frame follows
// the model (the draining tank, the weather radar), the toggles that send
// the hold, vent-cap and pressure-relief commands, the tank's vent and GOX
// read-outs and, on the Weather console, the weather panel. Its worker
// thread keeps the read-outs and the frame current.
#pragma once

#include "ConsoleWindow.h"
#include "Limits.h"

#include <string>

class Fl_Button;
class Fl_Group;
class Fl_Menu_Bar;

namespace orven {

class AnimationPane;
class WeatherPanel;

// What a tank read-out shows for a value: its text (at most 7 characters)
// and colours, or that it keeps what it shows. keepColours with a text: the
// text changes, the colours stay.
struct TankReadoutLook {
    bool keep = true;
    bool keepColours = false;
    std::string text;
    Fl_Color background = 0, textColour = 0;
    bool setBackground = false;
};
TankReadoutLook TankReadoutFor(int valueIndex, float v, const Limits& limits);

class VideoConsole : public ConsoleWindow {
  public:
    // The rectangle is in screen pixels. Kind 0 builds the pane alone;
    // kinds 2, 4 and 5 build the framed pane with button 1, kinds 4 and 5
    // also button 2, and kind 5 also the tank read-outs. Builds and shows
    // the window; an External Tank console first shows its warning box.
    VideoConsole(int x, int y, int w, int h, int layoutMode, int kind, int overlay,
                 const char* videoFile, const char* traceLabel, const char* button1Label,
                 const char* button2Label, int subsystem, const char* title);

    void SetSubsystem(int subsystem);
    ConsoleKind Kind() const override { return kVideoConsoleKind; }
    int SettingsSlot() const override { return slot_; }
    void ResetOwnState() override;
    void RedrawPane() override;
    ShownShift ValueShift(int line) const override;
    void ToggleHold() override { ToggleButton1(); }
    void ToggleRetract() override { ToggleButton1(); }
    void ToggleRelief() override { ToggleGoxRelief(); }
    // The tank's or the weather panel's read-outs as F6 speaks them.
    std::vector<std::string> SpokenReadouts() const override;

    void TankLoop();
    void WeatherLoop();
    // The box an External Tank console shows when it opens.
    static void WarnOfTank();
    static void* TankThread(void* console);
    static void* WeatherThread(void* console);
    // One pass of each loop.
    void TankPass();
    void WeatherPass();

    static void Show2D_cb(Fl_Widget* w, void* console);
    static void Show3D_cb(Fl_Widget* w, void* console);
    void ToggleButton1();
    void ToggleGoxRelief();
    static void ToggleButton1_cb(Fl_Widget* w, void* console);
    static void ToggleGoxRelief_cb(Fl_Widget* w, void* console);

    AnimationPane* Pane() const { return pane_; }
    WeatherPanel* Panel() const { return panel_; }
    Fl_Button* FirstButton() const { return button1_; }
    Fl_Button* SecondButton() const { return button2_; }
    // The tank read-out of value index 118 (ARM), 121 (GOX), 123 (EXTD),
    // 124 (RETR) or 125 (CAP); null for others.
    Fl_Output* Readout(int valueIndex) const;

  private:
    void BuildTankReadouts();
    // Gives the tank's top row's buttons room for their labels, moving
    // them up to no higher than `top` where the row is full.
    void LayTankRow(int top);

    Fl_Button* button1_ = nullptr;
    Fl_Button* button2_ = nullptr;
    Fl_Box* frameBox_ = nullptr;
    Fl_Group* readoutGroup1_ = nullptr;
    Fl_Group* readoutGroup2_ = nullptr;
    Fl_Output* arm_ = nullptr;
    Fl_Output* cap_ = nullptr;
    Fl_Output* extd_ = nullptr;
    Fl_Output* retr_ = nullptr;
    Fl_Output* gox_ = nullptr;
    WeatherPanel* panel_ = nullptr;
    AnimationPane* pane_ = nullptr;
    std::atomic<int> subsystemNumber_{0};
    const int slot_;  // the subsystem argument, the settings slot
    const int overlay_;
    const char* const button1Label_;
    const char* const button2Label_;
    bool hold_ = false, retract_ = false, relief_ = false;
};

}  // namespace orven
