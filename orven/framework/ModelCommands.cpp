/*
 * Builds command texts, checks that a typed value is one plain number, and posts a text through
 * one route. Send prefers the installed sender and otherwise goes to the data base, so the result
 * codes are the same for both.
 */
#include "ModelCommands.h"

#include "ModelVariablesDataBase.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace orven::commands {
namespace {

std::atomic<Sender> g_sender{nullptr};

// Moves the caller's pointer past the digits and tells whether there was at least one.
bool Digits(const char*& p) {
    const char* start = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return p != start;
}

}  // namespace

std::string Set(const char* name, bool on) {
    return std::string("SET ") + (name ? name : "") + (on ? " ON;" : " OFF;");
}

std::string Apply(const char* value, const char* name) {
    return std::string("APPLY ") + (value ? value : "") + " TO " + (name ? name : "") + ";";
}

bool IsOneFiniteNumber(const char* text) {
    if (!text) return false;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    bool whole = Digits(p);
    bool fraction = false;
    if (*p == '.') {
        ++p;
        fraction = Digits(p);
    }
    // One side of the point is enough: "5." and ".5" pass, "." and "+" do not.
    if (!whole && !fraction) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!Digits(p)) return false;
    }
    if (*p != '\0') return false;
    // The form alone would let "1e999" through; strtod turns it into infinity, which is refused
    // here.
    return std::isfinite(std::strtod(text, nullptr));
}

int Send(const std::string& text) {
    // Loaded once, so a SetSender on another thread cannot null the pointer between the test and
    // the call.
    if (Sender s = g_sender.load()) return s(text.c_str());
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    return db ? db->SendModelCommand(text.c_str()) : kRefused;
}

void SetSender(Sender sender) { g_sender.store(sender); }

}  // namespace orven::commands
