/*
 * Turns a console's key press into an immediate action or a request flag in the shared database,
 * with the console's settings slot choosing its speech switch and description.
 */
#include "ConsoleKeys.h"

#include "CommandLine.h"
#include "ConsoleTable.h"
#include "ModelIndexes.h"
#include "ModelVariablesDataBase.h"
#include "Speech.h"
#include "SpokenReports.h"

#include <FL/Enumerations.H>

namespace orven {

void ConsoleKey(CommandTarget& console, int key,
                const std::function<std::vector<std::string>()>& readouts) {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    const int s = console.SettingsSlot();
    // The slot indexes the settings array read next, so a slot outside 0 to kSettingSlots - 1
    // drops the key, F1 included.
    if (!db || s < 0 || s >= kSettingSlots) return;
    const bool speech = db->settings.speech[s].load() != 0;
    switch (key) {
        case FL_F + 1: OpenCommandDialog(&console); break;
        case FL_F + 2:
            if (speech) {
                std::string text = SpokenDescription(s);
                if (!text.empty()) speech::Speak(2, text.c_str());
            }
            break;
        case FL_F + 3: db->alert.armed.store(db->alert.armed.load() ? 0 : 1); break;
        case FL_F + 4:
            // A flag, not a queue: pressing again while it is still 1 adds no second request.
            if (speech && s != kWeatherConsole) db->alert.f4Request.store(1);
            break;
        case FL_F + 5:
            if (speech && s != kWeatherConsole) db->alert.f5Request.store(1);
            break;
        case FL_F + 6:
        case FL_Control_L:
            // readouts is called only here, so the texts are gathered anew at each press and not
            // at all while speech is off.
            if (speech)
                for (const std::string& u : ClockAndReadoutUtterances(
                         db->ReadValue(kElapsedIndex), db->ReadValue(kCountdownIndex), readouts()))
                    speech::Speak(1, u.c_str());
            break;
        default: break;
    }
}

}  // namespace orven
