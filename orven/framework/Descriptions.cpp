// The descriptions of the subsystems: what the accessibility menu's
// description windows show and what F2 speaks, each from one list of runs.
// A run is shown and spoken alike unless it gives a spoken form of its own:
// there runs of blanks make the synthesizer pause and acronyms are spelled
// out; a run shown as nothing is spoken only.
#include "Accessibility.h"
#include "ConsoleTable.h"
#include "SpokenReports.h"

#include <initializer_list>

namespace orven {

namespace {

// One piece of a description. The shown text must not be null, since it is appended to a string as
// it is; a run that is only spoken gives an empty string instead.
struct Run {
    const char* shown;
    // Only null falls back to the shown text. An empty string here counts as a spoken form of its
    // own, so such a run would be shown but not spoken.
    const char* spoken = nullptr;  // null: as shown
};

// Both forms of one description, built in the same pass so that their runs stay in the same order.
struct Texts {
    std::string shown, spoken;
};

// Appends the runs with nothing between them, so blanks, line breaks and pauses have to stand
// inside the runs. For example, the runs {"TORQ", "T O R Q"} and {".  "} give "TORQ.  " to show
// and "T O R Q.  " to speak.
Texts Joined(std::initializer_list<Run> runs) {
    Texts t;
    for (const Run& r : runs) {
        t.shown += r.shown;
        t.spoken += r.spoken ? r.spoken : r.shown;
    }
    return t;
}

// The texts are joined on the first call and kept until the program ends, so the reference
// returned stays valid and later calls cost nothing. The other description functions below work
// the same way. The three engine consoles share this one.
const Texts& Engine() {
    static const Texts t = Joined({
        {"This is a description of the Skyrane Main Engine, known as the "},
        {"TORQ", "T O R Q"},
        {".  "},
        {"", "It lasts approximately one minute.       "},
        {"Each engine is about 8 feet, or 2.5 meters, wide and 14 feet, or 4.3 "
         "meters, tall, and weighs around 7,000 pounds.  ",
         "Each engine is about 14 feet long and 8 feet wide at the nozzle exit, and "
         "weighs about 7,000 pounds.      "},
        {"Piping and valves connect the engine to the External Tank, and sensors "
         "monitor the pressures, temperatures and flows along the way."},
        {"\n\nTurbo pumps feed liquid hydrogen and liquid oxygen to the engine.  Each "
         "second an engine burns about 837 pounds of oxygen and 153 pounds of "
         "hydrogen, a ratio of about 6 to 1.\n\nThe two propellants mix in the "
         "combustion chamber, where a spark ignites them.  The hot exhaust leaves "
         "through the nozzle, and the energy it carries is measured as the engine's "
         "thrust.",
         "      Two high pressure turbo pumps, one for the fuel and one for the "
         "oxidizer, feed the propellants to the engine.      Each second the engine "
         "burns about 153 pounds of liquid hydrogen and about 918 pounds of liquid "
         "oxygen, a ratio of about six parts of oxygen to one part of hydrogen.      "
         "The propellants mix and ignite in the combustion chamber.  The hot exhaust "
         "leaves through the nozzle and gives the engine its thrust, about 400,000 "
         "pounds at sea level."},
    });
    return t;
}

// Here the shown and spoken forms can part in mid-sentence: the run that ends in "the tank vents "
// is common to both, and the next run gives each its own ending. The blank at the end of the
// common run keeps the words apart in both, so a change to either run must be read through in both
// forms.
const Texts& Tank() {
    static const Texts t = Joined({
        {"This is a description of the Skyrane External Tank.  "},
        {"", "It lasts approximately one minute.       "},
        {"The External Tank holds three tanks: liquid oxygen on top, helium in the "
         "middle and liquid hydrogen at the bottom.  The helium tank keeps the oxygen "
         "and the hydrogen apart, and its helium washes the fuel out of the engines.\n\n",
         "The External Tank holds three tanks.  Liquid oxygen is at the top, helium "
         "in the middle, and liquid hydrogen at the bottom.      The helium tank "
         "keeps the oxygen and the hydrogen apart, and its helium purges the engines "
         "of fuel before and after they fire.      "},
        {"On the pad the pressure of the oxygen tank is regulated, and the tank vents "},
        {"through the cap over its top vent.  The cap is pulled away just before "
         "launch.",
         "its boil off through the Bean E cap over its top vent.      The arm that "
         "holds the Bean E cap swings it away and retracts shortly before launch."},
    });
    return t;
}

// The spoken length is part of the first run's spoken form here, not a run of its own with nothing
// shown. The closing sentence is split after "before ", so that it ends in "launch." on the screen
// and in "the launch may go ahead." in speech.
const Texts& Weather() {
    static const Texts t = Joined({
        {"This is a description of the ORVEN Weather Display.  ",
         "This is a description of the Orven Weather Display.  It lasts approximately "
         "one and a half minutes.      "},
        {"The display is a simplified version of the launch site's "},
        {"Wexis, known as WXS, which shows weather radar and lightning strikes on one "
         "display.\n\nThe radar windows simulate a next-generation Doppler radar site "
         "that maps rain and wind.\n\n",
         "meteorological display system Wexis, known as W, X, S.      The weather "
         "radar windows simulate the Necks RAD radar, which maps rain and wind around "
         "the launch site.      "},
        {"The lightning strike window draws on several sources.  "},
        {"The first is a network of thirty-one field mill sites, which gives a "
         "contour map of the electric fields over the launch area.\n\nThe lightning "
         "detection system plots cloud-to-ground strikes within 125 miles.  The "
         "three-dimensional Boltnet, known as BNT, plots cloud-to-cloud and "
         "cloud-to-ground lightning up to 100 miles away.\n\n",
         "The field mill network measures the electric field over the launch area.  "
         "The lightning detection system plots cloud to ground strikes.  And Boltnet, "
         "known as B N T, plots lightning in three dimensions, within the clouds and "
         "between the clouds and the ground.      "},
        {"Together these tools are used to check the lightning avoidance criteria "
         "before "},
        {"launch.", "the launch may go ahead."},
    });
    return t;
}

// The run after the acronym closes the sentence for both forms, and the long run after it opens
// the spoken form with the length, which the shown form leaves out.
const Texts& BioSys() {
    static const Texts t = Joined({
        {"This is a description of the Skyrane's Operational Bio med "
         "Bioinstrumentation System, also known as the "},
        {"OBS", "O B S"},
        {".  "},
        {"It carries the amplified electrocardiograph signal of two designated crew "
         "members, sent through the orbiter avionics to the ground in real time or "
         "stored on tape.\n\nIt is used during ascent and entry.  ",
         "It lasts less than one minute.       The O B S carries the amplified "
         "electrocardiograph signal of two crew members.      The signal travels "
         "through the orbiter avionics to the ground, where it is shown in real time.      "
         "It is used during ascent and during entry.      "},
        {"The display also shows each crew member's pulse, respiration, oxygen level, "
         "blood pressure and temperature."},
    });
    return t;
}

// The runs of two line breaks against six blanks turn a paragraph break on the screen into a pause
// in speech, while the sentences around them are shared. The run that starts " through the air to
// water" needs its leading blank, as both forms before it end in "cabin air" without one.
const Texts& Eclss() {
    static const Texts t = Joined({
        {"This is a description of the Skyrane Orbiter's Environmental Control and "
         "Life Support System, known as "},
        {"ECLSS.  The system keeps the crew alive and comfortable; this display shows "
         "the part of it that controls the cabin air temperature.\n\nThe air loop moves "
         "cabin air",
         "E C L S S.    It lasts a little over one minute.       This display shows "
         "how E C L S S controls the cabin air temperature through three loops.      "
         "The air loop moves the cabin air"},
        {" through the air to water heat exchanger, which takes its heat."},
        {"\n\n", "      "},
        {"The water loop carries that heat, and the heat of the avionics cold plates, "
         "to the water to freon heat exchanger."},
        {"\n\n", "      "},
        {"The freon loop takes the heat from there and from the fuel cell cold plates "
         "to the space radiator, which sends it out into space."},
    });
    return t;
}

// Both forms of the first run stop after the name that opens the third sentence, written in
// capitals to show and as a plain word to speak. The shared rest therefore starts with a blank.
const Texts& Master() {
    static const Texts t = Joined({
        {"This is a description of the ORVEN Master Console.  The ORVEN",
         "This is a description of the Orven Master Console.  It lasts approximately "
         "30 seconds.       The Orven"},
        {" Master Console displays a Good or Fail summary status of all major launch "
         "systems.  This includes important measurements on each of the three main "
         "engines.  It also includes fuel, oxidizer and gaseous oxygen measurements "
         "for the External Tank.  A Hold status is displayed for the Weather and Bio "
         "Med subsystems and a status is displayed for the Orbiter's cabin "
         "temperature."},
    });
    return t;
}
// Ties a console to its window and its texts. The texts are held as a function, not as strings,
// which lets the table be a compile-time constant and puts off the joining until a description is
// first asked for.
struct Entry {
    int console;
    const char* title;  // of its window, and the window's size
    int w, h;
    const Texts& (*texts)();
};

// Showing and speaking both look a console up here, so one new row serves both. The first row that
// matches wins; a second row for the same console would never be reached.
constexpr Entry kEntries[] = {
    {kTorq1Console, "Skyrane Main Engine", 350, 400, Engine},
    {kTorq2Console, "Skyrane Main Engine", 350, 400, Engine},
    {kTorq3Console, "Skyrane Main Engine", 350, 400, Engine},
    {kExternalTankConsole, "Skyrane External Tank", 350, 400, Tank},
    {kWeatherConsole, "Weather", 370, 600, Weather},
    {kBioSysConsole, "Skyrane BioSys", 350, 400, BioSys},
    {kEclssConsole, "Skyrane Environmental Control and Life Support System", 350, 500, Eclss},
    {kMasterLccConsole, "Skyrane Integration", 350, 180, Master},
};

// The pointer leads into the constant table, so it stays valid and the caller does not own it.
// Null means the slot has no description, which both callers check before using it.
const Entry* EntryOf(int slot) {
    for (const Entry& e : kEntries)
        if (e.console == slot) return &e;
    return nullptr;
}

}  // namespace

// Fills in the window's title, size and shown text. When the slot has no row it returns false and
// leaves d as it was.
bool DescriptionOf(int slot, Description& d) {
    const Entry* e = EntryOf(slot);
    if (!e) return false;
    // The values go in by position: title, width, height, text. For the Master console that is
    // "Skyrane Integration", 350, 180 and its shown text.
    d = {e->title, e->w, e->h, e->texts().shown};
    return true;
}

// Returns a copy, so the caller may change it without touching the kept text. A slot without a row
// gives an empty string, not an error.
std::string SpokenDescription(int slot) {
    const Entry* e = EntryOf(slot);
    return e ? e->texts().spoken : std::string();
}

}  // namespace orven
