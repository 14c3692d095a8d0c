// The model commands a console sends, and the one way it sends them: the
// data base's bounded sender (a text over 31 characters is refused with a
// message box, a command without a reply is named on the status console).
#pragma once

#include <string>

namespace orven::commands {

// "SET " + name + " ON;" or " OFF;".
std::string Set(const char* name, bool on);
// "APPLY " + value + " TO " + name + ";".
std::string Apply(const char* value, const char* name);

// One complete finite decimal number and nothing else: optional sign,
// digits with an optional point, optional exponent. "", "--", "1e5e5",
// "1e999", "inf" and anything with blanks are refused.
bool IsOneFiniteNumber(const char* text);

enum Result { kReplied = 0, kRefused = -1, kNoReply = -2 };
// Posts the text and waits (bounded) for its reply.
int Send(const std::string& text);

// Tests may take the texts instead of the data base; null restores it.
using Sender = int (*)(const char* text);
void SetSender(Sender sender);

}  // namespace orven::commands
