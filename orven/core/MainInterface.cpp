#include "MainInterface.h"

#include "JpegPicture.h"
#include "ButtonLabel.h"
#include "CloseBox.h"
#include "FileFacts.h"
#include "ConsoleTable.h"
#include "HintLog.h"
#include "InfoWindow.h"
#include "MainWindow.h"
#include "ModelIndexes.h"
#include "RelayWatch.h"
#include "ScreenScale.h"
#include "SessionEnd.h"
#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_Shared_Image.H>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace orven {

namespace {

struct SubsystemRow {
    const char* label;
    int y;
    int consoleId;
};

constexpr SubsystemRow kRows[kSubsystems] = {
    {"TORQ 1", 525, kTorq1Console},    {"TORQ 2", 555, kTorq2Console},
    {"TORQ 3", 585, kTorq3Console},    {"EXT TANK", 616, kExternalTankConsole},
    {"WEATHER", 646, kWeatherConsole}, {"BIOSYS", 677, kBioSysConsole},
    {"ECLSS", 707, kEclssConsole},     {"MASTER", 738, kMasterLccConsole},
};

static_assert(
    FollowsTheConsolesTable(kRows, &SubsystemRow::consoleId),
    "data/consoles.tsv: the main window's rows (kRows) take the table's consoles in its order");

constexpr const char* kLauncherPictures[3] = {
    "Data/OrvenMain/SKR_112_Launcher1280x1024.jpg",
    "Data/OrvenMain/SKR_112_Launcher1024x768.jpg",
    "Data/OrvenMain/SKR_112_Launcher800x600.jpg",
};
constexpr const char* kHintVideo = files::kHintVideo.path;

ConsoleFactory* g_factory = nullptr;
HintPlayerMaker g_playerMaker = nullptr;

struct HintRequest {
    MainInterface* window;
    int statementIndex;  // kHintStatements: past the statements, no row
    std::string statement;
    int start;
    int end;
    int serial;
};

void AddStatus(const char* line) {
    if (SystemStatusConsole* sc = SystemStatusConsole::Instance()) sc->AddLine(line);
}

// A closed console's hint thread has ended, so no look of its own sees its
// trigger go off: the main window looks for every console.
constexpr double kHintLookSeconds = ModelVariablesDataBase::kHintLookNs / 1e9;
void IdleOffHints_cb(void* db) {
    static_cast<ModelVariablesDataBase*>(db)->IdleOffHints();
    Fl::repeat_timeout(kHintLookSeconds, IdleOffHints_cb, db);
}

}  // namespace

void MainInterface::SetConsoleFactory(ConsoleFactory* factory) { g_factory = factory; }
void MainInterface::SetHintPlayerMaker(HintPlayerMaker maker) { g_playerMaker = maker; }
MainInterface* MainInterface::Current() { return static_cast<MainInterface*>(MainWindow()); }

MainInterface::MainInterface(int w, int h, const char* label) : Fl_Window(w, h, label) {
    CloseOnCloseBoxOnly(*this);
    ScreenScale* scale = ScreenScale::Instance();
    fl_register_images();
    sx_ = scale->ScaleX();
    sy_ = scale->ScaleY();
    auto X = [this](int v) { return ScaleBy(sx_, v); };
    auto Y = [this](int v) { return ScaleBy(sy_, v); };

    picture_ = new Fl_Box(10, 10, w - 20, h - 20);
    launcherPicture_ = LoadJpegPicture(kLauncherPictures[scale->CheckScreenMode()]);
    // A picture that cannot be read leaves the box empty.
    if (launcherPicture_->w() > 0 && launcherPicture_->h() > 0) picture_->image(launcherPicture_);

    buttonFrame_ = new Fl_Group(X(5), Y(490), X(208), Y(285));
    buttonFrame_->box(FL_PLASTIC_UP_FRAME);
    buttonFrame_->color(0);
    connectLabel_ = new Fl_Box(X(12), Y(495), X(100), Y(20), "Model Connect:");
    launchLabel_ = new Fl_Box(X(130), Y(495), X(65), Y(20), "Launch:");
    for (Fl_Box* b : {connectLabel_, launchLabel_}) {
        b->labelsize(X(14));
        b->labelcolor(6);
    }
    FitLabels({connectLabel_, launchLabel_});

    connectGroup_ = new Fl_Group(X(14), Y(515), X(95), Y(255));
    for (int i = 0; i < kSubsystems; ++i) {
        Fl_Button* b = new Fl_Button(X(20), Y(kRows[i].y), X(20), Y(20), kRows[i].label);
        b->type(FL_RADIO_BUTTON);
        b->selection_color(79);
        b->labelsize(X(14));
        b->labelcolor(2);
        b->align(FL_ALIGN_RIGHT);
        b->callback(ModelConnect_cb, this);
        modelConnect_[i] = b;
    }
    connectGroup_->end();
    // Each column's labels take one size, at which the widest fits between
    // its button and the next column.
    FitLabels({modelConnect_[0], modelConnect_[1], modelConnect_[2], modelConnect_[3],
               modelConnect_[4], modelConnect_[5], modelConnect_[6], modelConnect_[7]});

    displayGroup_ = new Fl_Group(X(112), Y(515), X(90), Y(255));
    for (int i = 0; i < kSubsystems; ++i) {
        Fl_Button* b = new Fl_Button(X(177), Y(kRows[i].y), X(20), Y(20), "Display ");
        b->selection_color(79);
        b->labelcolor(7);
        b->labelsize(X(14));
        b->align(FL_ALIGN_LEFT);
        b->callback(Display_cb, this);
        b->deactivate();
        display_[i] = b;
        LabelLeftOf(*b);
    }
    displayGroup_->end();
    FitLabels({display_[0], display_[1], display_[2], display_[3], display_[4], display_[5],
               display_[6], display_[7]});
    buttonFrame_->end();

    videoFrame_ = new Fl_Group(X(5), Y(333), X(208), Y(156));
    videoFrame_->box(FL_PLASTIC_UP_FRAME);
    videoFrame_->color(32);
    if (g_playerMaker) player_ = g_playerMaker(X(7), Y(337), X(204), Y(148), kHintVideo);
    videoFrame_->end();

    SystemStatusConsole::Instance();
    SetMainWindow(this);
}

int MainInterface::handle(int event) {
    if (event == FL_HIDE) {
        for (const char* line : kShutdownLines) AddStatus(line);
    }
    return Fl_Window::handle(event);
}

void MainInterface::ModelConnect(Fl_Button* button) {
    // An ending session connects nothing more.
    if (SessionEnding()) return;
    int index = -1;
    for (int i = 0; i < kSubsystems; ++i) {
        if (button->label() && std::strcmp(button->label(), kRows[i].label) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) return;
    states_[index] = 2;
    for (int i = 0; i < kSubsystems; ++i)
        if (i != index) display_[i]->deactivate();
    display_[index]->labelcolor(2);
    display_[index]->activate();
    if (dbInitialised_) return;

    // Without the data base nothing can be shown: the subsystem goes back to
    // idle.
    auto toIdle = [&] {
        modelConnect_[index]->value(0);
        display_[index]->labelcolor(7);
        display_[index]->deactivate();
        states_[index] = 0;
        redraw();
    };
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (db) db->SetStatusSink(SystemStatusConsole::Instance());
    if (!db || db->AttachModelServer() != 0 || db->AttachNameDirectory() != 0) {
        // The next Model Connect tries again, with nothing left attached.
        if (db) db->DetachModelServer();
        // Once a relay or the model link is gone a line has asked for a
        // restart: no retry is promised after it.
        if (!relaywatch::Check())
            AddStatus(" UNABLE TO CONNECT TO THE MODEL SERVER... MODEL CONNECT TRIES AGAIN");
        AddStatus(" ");
        toIdle();
        return;
    }
    db->Clear();
    if (const Result<void> read = db->ReadDataBaseFile(); !read) {
        EndSessionForFile(kDataBaseFile, read.failure());
        toIdle();
        return;
    }
    db->ReadHintStatements();
    db->SetHintSink(this);
    Fl::add_timeout(kHintLookSeconds, IdleOffHints_cb, db);
    dbInitialised_ = true;
}

void MainInterface::Display(Fl_Button* button) {
    int index = -1;
    for (int i = 0; i < kSubsystems; ++i)
        if (display_[i] == button) index = i;
    // An ending session opens no console.
    if (index < 0 || states_[index] != 2 || !g_factory || SessionEnding()) return;
    // One console per subsystem: an open one is brought forward.
    if (consoles_[index] && consoles_[index]->visible()) {
        states_[index] = 3;
        consoles_[index]->show();
        return;
    }
    // Busy before it is built: a console may show a box while it is built,
    // and a second press then must not build a second console.
    states_[index] = 3;
    if (consoles_[index]) spares_[index].push_back(consoles_[index]);
    consoles_[index] = nullptr;
    Fl_Window* console = ReopenSpare(index);
    if (!console)
        console = g_factory->CreateConsole(
            index, ScaleBy(sx_, 270 + 25 * index), ScaleBy(sy_, 110 + 25 * index),
            ScaleBy(sx_, kConsoleWidth), ScaleBy(sy_, kConsoleHeight));
    if (!console) {
        states_[index] = 2;
        return;
    }
    consoles_[index] = console;
    // The toolkit lock is held by the GUI thread from the start of the
    // program; the console's threads only wake the loop.
    for (pthread_t& t : threads_[index]) t = pthread_t();
    g_factory->StartThreads(index, console, threads_[index]);
}

Fl_Window* MainInterface::ReopenSpare(int index) {
    std::vector<Fl_Window*>& spares = spares_[index];
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        if (!g_factory->Reopen(index, *it)) continue;
        Fl_Window* console = *it;
        spares.erase(it);
        return console;
    }
    return nullptr;
}

int MainInterface::CheckConsoles() {
    if (!visible()) return 1;
    for (int i = 0; i < kSubsystems; ++i) {
        if (states_[i] == 3 && consoles_[i] && !consoles_[i]->visible()) {
            modelConnect_[i]->value(0);
            display_[i]->labelcolor(7);
            display_[i]->deactivate();
            // A button that was inactive already is not redrawn by
            // deactivate, and its label stands outside it: the row's part
            // of the Display column is drawn again.
            damage(FL_DAMAGE_ALL, displayGroup_->x(), display_[i]->y(), displayGroup_->w(),
                   display_[i]->h());
            states_[i] = 0;
        }
    }
    return 0;
}

void MainInterface::StartHintOnGui(void* data) {
    std::unique_ptr<HintRequest> req(static_cast<HintRequest*>(data));
    MainInterface* self = req->window;
    int waiting = req->serial;
    // A passage its hint thread has given up on never starts.
    if (!self->hintClaim_.compare_exchange_strong(waiting, -req->serial)) return;
    // The Weather console is looked up here, on the thread that opens it.
    Fl_Browser* list = self->consoles_[kWeatherRow] && g_factory
                           ? g_factory->HintStatementList(self->consoles_[kWeatherRow])
                           : nullptr;
    // Past the last statement a hint adds no row: blank rows would scroll
    // the last text out of the list.
    if (list && req->statementIndex < kHintStatements) {
        list->add(req->statement.c_str());
        list->lineposition(list->size(), Fl_Browser::BOTTOM);
    }
    if (list)
        hintlog::Line("%s %d", req->statementIndex < kHintStatements ? "statement" : "no statement",
                      req->statementIndex);
    if (HintPlayer* player = self->player_) {
        player->Start();
        player->SetStartFrame(req->start);
        player->SetEndFrame(req->end);
        self->hintSeconds_.store(player->PassageSeconds());
    }
    self->hintStarted_.store(req->serial);
}

void MainInterface::RedrawPlayer(void* window) {
    auto* self = static_cast<MainInterface*>(window);
    if (self->player_) self->player_->Widget()->redraw();
}

bool MainInterface::AwaitHintStart(int serial) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (hintStarted_.load() != serial) {
        int waiting = serial;
        // Taken back before the GUI thread claimed it: it never starts.
        // Claimed already: it is starting now.
        if (Clock::now() >= deadline && hintClaim_.compare_exchange_strong(waiting, 0))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool MainInterface::PlayHint(int startFrame, int endFrame) {
    std::lock_guard<std::mutex> lock(hintMutex_);
    const int previousIndex = hintIndex_;
    // The index stops one past the last statement.
    hintIndex_ = startFrame == 0 ? 0 : std::min(hintIndex_ + 1, kHintStatements);
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    // The widgets belong to the GUI thread: the statement and the player's
    // start go there as one request.
    const int serial = ++hintSerial_;
    hintClaim_.store(serial);
    auto* req =
        new HintRequest{this,       hintIndex_, db ? db->HintStatement(hintIndex_) : std::string(),
                        startFrame, endFrame,   serial};
    bool started = Fl::awake(StartHintOnGui, req) == 0;
    if (!started)
        delete req;
    else
        started = AwaitHintStart(serial);
    if (!started) {
        // Neither shown nor played: the next passage takes this statement.
        hintIndex_ = previousIndex;
        return false;
    }
    // A passage that does not end (a pane never drawn, a stalled device)
    // holds the hint thread no longer than its length and 5 s more.
    using Clock = std::chrono::steady_clock;
    double seconds = hintSeconds_.load();
    seconds = seconds > 0.0 ? std::min(seconds, 3600.0) : 0.0;
    const auto deadline =
        Clock::now() + std::chrono::seconds(5) +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (player_ && player_->Playing() && Clock::now() < deadline) {
        Fl::awake(RedrawPlayer, this);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ModelConnect_cb(Fl_Widget* w, void* mainWindow) {
    auto* button = static_cast<Fl_Button*>(w);
    // Only a button turning on connects.
    if (button->value() == 0) return;
    static_cast<MainInterface*>(mainWindow)->ModelConnect(button);
}

void Display_cb(Fl_Widget* w, void* mainWindow) {
    static_cast<MainInterface*>(mainWindow)->Display(static_cast<Fl_Button*>(w));
}

int CheckConsoleWindows() {
    MainInterface* main = MainInterface::Current();
    return main ? main->CheckConsoles() : 0;
}

}  // namespace orven
