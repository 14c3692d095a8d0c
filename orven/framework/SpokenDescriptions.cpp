// The descriptions F2 speaks: sentence pieces joined into one utterance.
// Runs of blanks make the synthesizer pause; acronyms are spelled out.
#include "SpokenReports.h"

#include "TextPieces.h"

namespace orven {

namespace {

// Built on the first call and kept until the program ends, so returning a reference is sound. The
// language guards the first call against a second thread, and later calls only hand out the
// finished text.
const std::string& Engine() {
    // JoinPieces puts nothing between the pieces, so each piece that is followed by another must
    // end with its own blank. Without it the last word of one piece and the first of the next
    // would be spoken as one.
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane Main Engine, known as the T O R Q.  ",
        "It lasts approximately one minute.       ",
        "Each engine is about 14 feet long and 8 feet wide at the nozzle exit, ",
        "and weighs about 7,000 pounds.      ",
        "Piping and valves connect the engine to the External Tank, ",
        "and sensors monitor the pressures, temperatures and flows along the way.      ",
        "Two high pressure turbo pumps, one for the fuel and one for the oxidizer, ",
        "feed the propellants to the engine.      ",
        "Each second the engine burns about 153 pounds of liquid hydrogen ",
        "and about 918 pounds of liquid oxygen, ",
        "a ratio of about six parts of oxygen to one part of hydrogen.      ",
        "The propellants mix and ignite in the combustion chamber.  ",
        "The hot exhaust leaves through the nozzle ",
        "and gives the engine its thrust, about 400,000 pounds at sea level.",
    });
    return t;
}

// Same pattern as Engine: one static string, joined once.
const std::string& Tank() {
    // The cap is written "Bean E" here and in TankReadoutUtterances, so F2 and F6 say it alike;
    // change both together. The stated length is plain text, not measured, and has to be adjusted
    // by hand when sentences are added or removed.
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane External Tank.  ",
        "It lasts approximately one minute.       ",
        "The External Tank holds three tanks.  ",
        "Liquid oxygen is at the top, helium in the middle, ",
        "and liquid hydrogen at the bottom.      ",
        "The helium tank keeps the oxygen and the hydrogen apart, ",
        "and its helium purges the engines of fuel before and after they fire.      ",
        "On the pad the pressure of the oxygen tank is regulated, ",
        "and the tank vents its boil off through the Bean E cap over its top vent.      ",
        "The arm that holds the Bean E cap swings it away ",
        "and retracts shortly before launch.",
    });
    return t;
}

// The longest stated duration of the six descriptions, a minute and a half.
const std::string& Weather() {
    // Some names are written by their sound, such as "Necks RAD", and letters are set apart by
    // commas or blanks, as in "W, X, S" and "B N T". Restoring the usual spelling would change
    // what is heard, not just what is read here.
    static const std::string t = JoinPieces({
        "This is a description of the Orven Weather Display.  ",
        "It lasts approximately one and a half minutes.      ",
        "The display is a simplified version of the launch site's meteorological ",
        "display system Wexis, known as W, X, S.      ",
        "The weather radar windows simulate the Necks RAD radar, ",
        "which maps rain and wind around the launch site.      ",
        "The lightning strike window draws on several sources.  ",
        "The field mill network measures the electric field over the launch area.  ",
        "The lightning detection system plots cloud to ground strikes.  ",
        "And Boltnet, known as B N T, plots lightning in three dimensions, ",
        "within the clouds and between the clouds and the ground.      ",
        "Together these tools are used to check the lightning avoidance criteria ",
        "before the launch may go ahead.",
    });
    return t;
}

// Uses the same single construction as the others; a slot that is never asked for costs nothing.
const std::string& BioSys() {
    // A piece may end in the middle of a sentence, as the first one does. Its single blank carries
    // the sentence on without a longer pause, while the wide runs stand after full stops.
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane's Operational Bio med ",
        "Bioinstrumentation System, also known as the O B S.  ",
        "It lasts less than one minute.       ",
        "The O B S carries the amplified electrocardiograph signal ",
        "of two crew members.      ",
        "The signal travels through the orbiter avionics to the ground, ",
        "where it is shown in real time.      ",
        "It is used during ascent and during entry.      ",
        "The display also shows each crew member's pulse, respiration, ",
        "oxygen level, blood pressure and temperature.",
    });
    return t;
}

// The text follows the heat on its way out, from air to water to freon to space, so the order of
// the pieces matters to the listener.
const std::string& Eclss() {
    // "E C L S S" needs its blanks each time it occurs, or it may be read as a word.
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane Orbiter's Environmental Control ",
        "and Life Support System, known as E C L S S.    ",
        "It lasts a little over one minute.       ",
        "This display shows how E C L S S controls the cabin air temperature ",
        "through three loops.      ",
        "The air loop moves the cabin air through the air to water heat exchanger, ",
        "which takes its heat.      ",
        "The water loop carries that heat, and the heat of the avionics cold plates, ",
        "to the water to freon heat exchanger.      ",
        "The freon loop takes the heat from there and from the fuel cell cold plates ",
        "to the space radiator, which sends it out into space.",
    });
    return t;
}

// Unlike the other texts, this one has a long pause only after its opening; the rest runs on with
// two blanks between sentences.
const std::string& Master() {
    // A line break between pieces is not heard. "A Hold status is " ends one piece and "displayed
    // for" begins the next, and the blank at the end joins them.
    static const std::string t = JoinPieces({
        "This is a description of the Orven Master Console.  ",
        "It lasts approximately 30 seconds.       ",
        "The Orven Master Console displays a Good or Fail summary ",
        "status of all major launch systems.  This includes ",
        "important measurements on each of the three main engines.  ",
        "It also includes fuel, oxidizer and gaseous oxygen ",
        "measurements for the External Tank.  A Hold status is ",
        "displayed for the Weather and Bio Med subsystems and ",
        "a status is displayed for the Orbiter's cabin temperature.",
    });
    return t;
}

}  // namespace

// Returns a copy, so the caller may alter its text without touching the shared one. Only the
// description asked for is built.
std::string SpokenDescription(int slot) {
    switch (slot) {
        // Three slots share one text, which speaks of "each engine" and names no engine number; a
        // sentence about a single engine would be wrong for the other two.
        case 1:
        case 2:
        case 3: return Engine();
        case 4: return Tank();
        case 5: return Weather();
        case 6: return BioSys();
        case 7: return Eclss();
        case 10: return Master();
        // Slots 8 and 9, and numbers outside the range, give an empty string, which callers must
        // take as nothing to speak.
        default: return {};
    }
}

}  // namespace orven
