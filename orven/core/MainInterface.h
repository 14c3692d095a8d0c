// The trainee's launcher window: the launcher picture, a Model Connect radio
// button and a Display button per subsystem, and the hint video pane.
#pragma once

#include "ConsoleTable.h"
#include "ModelVariablesDataBase.h"

#include <FL/Fl_Window.H>

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <vector>

class Fl_Box;
class Fl_Browser;
class Fl_Button;
class Fl_Group;
class Fl_JPEG_Image;
class Fl_Widget;

namespace orven {

// The main window's subsystem rows (MainWindowRow, kSubsystems) are the
// rows of data/consoles.tsv, in its order (ConsoleTable.h).
constexpr int kMaxConsoleThreads = 4;

// The status lines of the program's end, however it ends.
constexpr const char* kShutdownLines[] = {" ", " ", "### SHUTTING DOWN ORVEN! ###", " ", " "};

// Builds the console windows that Display opens and starts their threads.
class ConsoleFactory {
  public:
    virtual ~ConsoleFactory() = default;
    // Builds the console of subsystem index (0-7, in the main window's
    // order), sets it up and shows it, in the given screen rectangle; null
    // when there is none for that index.
    virtual Fl_Window* CreateConsole(int index, int x, int y, int w, int h) = 0;
    // Makes a closed console of subsystem index what a new console is, sets
    // it up and shows it as CreateConsole does a new one; false when it
    // cannot be (its threads still run).
    virtual bool Reopen(int index, Fl_Window* console) = 0;
    // Starts the console's worker threads with the window as their
    // argument, storing the handles; the number started.
    virtual int StartThreads(int index, Fl_Window* console, pthread_t* handles) = 0;
    // The "Weather Statements" list of a Weather console, or null.
    virtual Fl_Browser* HintStatementList(Fl_Window* weatherConsole) = 0;
};

// The video player of the hint passages. Playing advances in the player's
// drawing on the GUI thread; Playing may be asked from any thread.
class HintPlayer {
  public:
    virtual ~HintPlayer() = default;
    virtual Fl_Widget* Widget() = 0;
    virtual void Start() = 0;
    virtual void SetStartFrame(int frame) = 0;
    virtual void SetEndFrame(int frame) = 0;
    virtual bool Playing() = 0;
    // Seconds the passage just set up lasts; asked on the GUI thread after
    // Start, SetStartFrame and SetEndFrame.
    virtual double PassageSeconds() = 0;
};
// Builds the player in the given window rectangle (the current toolkit group
// takes it) and loads the video.
using HintPlayerMaker = HintPlayer* (*)(int x, int y, int w, int h, const char* video);

class MainInterface : public Fl_Window, public HintSink {
  public:
    MainInterface(int w, int h, const char* label = nullptr);
    int handle(int event) override;
    bool PlayHint(int startFrame, int endFrame) override;

    void ModelConnect(Fl_Button* button);
    void Display(Fl_Button* button);
    // 1 when this window is hidden; otherwise returns each subsystem whose
    // console window was hidden to idle, and 0.
    int CheckConsoles();

    static void SetConsoleFactory(ConsoleFactory* factory);
    static void SetHintPlayerMaker(HintPlayerMaker maker);
    static MainInterface* Current();

    int State(int index) const { return states_[index]; }
    Fl_Button* ModelConnectButton(int index) { return modelConnect_[index]; }
    Fl_Button* DisplayButton(int index) { return display_[index]; }
    Fl_Window* ConsoleWindow(int index) { return consoles_[index]; }
    bool DataBaseInitialised() const { return dbInitialised_; }
    int HintIndex() const { return hintIndex_; }

  private:
    // A closed console of that subsystem taken from the spares and set up
    // again; null when none can be (their threads still run).
    Fl_Window* ReopenSpare(int index);
    // Waits for the GUI thread to start passage `serial`; false when it was
    // given up and will never start.
    bool AwaitHintStart(int serial);
    static void StartHintOnGui(void* request);
    static void RedrawPlayer(void* window);

    Fl_Box* picture_ = nullptr;
    Fl_JPEG_Image* launcherPicture_ = nullptr;
    Fl_Box* connectLabel_ = nullptr;
    Fl_Box* launchLabel_ = nullptr;
    Fl_Group* buttonFrame_ = nullptr;
    Fl_Group* connectGroup_ = nullptr;
    Fl_Group* displayGroup_ = nullptr;
    Fl_Group* videoFrame_ = nullptr;
    Fl_Button* modelConnect_[kSubsystems] = {};
    Fl_Button* display_[kSubsystems] = {};
    HintPlayer* player_ = nullptr;
    Fl_Window* consoles_[kSubsystems] = {};
    // Closed consoles kept for the next Display of their subsystem: one is
    // shown again once its threads have ended, so closing and opening never
    // builds more consoles than are closing at one time.
    std::vector<Fl_Window*> spares_[kSubsystems];
    int16_t states_[kSubsystems] = {};
    pthread_t threads_[kSubsystems][kMaxConsoleThreads] = {};
    bool dbInitialised_ = false;
    float sx_;
    float sy_;
    int hintIndex_ = 0;
    std::mutex hintMutex_;  // one passage plays at a time
    std::atomic<int> hintStarted_{0};  // serial of the last passage started
    std::atomic<double> hintSeconds_{0.0};  // length of that passage
    // The serial of the passage waiting for the GUI thread. The GUI thread
    // claims it (negates it) before it starts the passage; the hint thread
    // that gives up waiting takes it back (0), and the passage never starts.
    std::atomic<int> hintClaim_{0};
    int hintSerial_ = 0;
};

void ModelConnect_cb(Fl_Widget* w, void* mainWindow);
void Display_cb(Fl_Widget* w, void* mainWindow);
int CheckConsoleWindows();

}  // namespace orven
