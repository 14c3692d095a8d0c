// Stands in for a console's command sender and message box while it lives,
// keeping what the console sent and showed for the test to look at. One
// at a time: the sender and the message box are the program's own globals.
#pragma once

#include "MessageBox.h"
#include "ModelCommands.h"

#include <string>
#include <vector>

namespace orven::testing {

class ConsoleRecorder {
  public:
    struct Box {
        std::string caption, text;
    };
    ConsoleRecorder() {
        live_ = this;
        commands::SetSender(Send);
        previousBox_ = msgbox::SetHandler(Show);
    }
    ~ConsoleRecorder() {
        commands::SetSender(nullptr);
        msgbox::SetHandler(previousBox_);
        live_ = nullptr;
    }
    ConsoleRecorder(const ConsoleRecorder&) = delete;
    ConsoleRecorder& operator=(const ConsoleRecorder&) = delete;

    std::vector<std::string> sent;
    std::vector<Box> boxes;
    // What each send returns: a reply by default.
    int sendResult = commands::kReplied;

  private:
    static int Send(const char* text) {
        live_->sent.push_back(text);
        return live_->sendResult;
    }
    static void Show(const char* caption, const char* text) {
        live_->boxes.push_back({caption, text});
    }

    static inline ConsoleRecorder* live_ = nullptr;
    msgbox::Handler previousBox_ = nullptr;
};

}  // namespace orven::testing
