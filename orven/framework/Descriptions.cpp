// The written descriptions of the subsystems: sentence pieces joined into
// paragraphs, as the accessibility menu's description windows show them.
#include "Accessibility.h"

#include "TextPieces.h"

namespace orven {

namespace {

const std::string& EngineText() {
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane Main Engine, known as the TORQ.  ",
        "Each engine is about 8 feet, or 2.5 meters, wide and 14 feet, or 4.3 meters, ",
        "tall, and weighs around 7,000 pounds.  ",
        "Piping and valves connect the engine to the External Tank, and sensors ",
        "monitor the pressures, temperatures and flows along the way.",
        "\n\n",
        "Turbo pumps feed liquid hydrogen and liquid oxygen to the engine.  ",
        "Each second an engine burns about 837 pounds of oxygen and 153 pounds ",
        "of hydrogen, a ratio of about 6 to 1.",
        "\n\n",
        "The two propellants mix in the combustion chamber, where a spark ",
        "ignites them.  The hot exhaust leaves through the nozzle, and the energy ",
        "it carries is measured as the engine's thrust.",
    });
    return t;
}

const std::string& TankText() {
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane External Tank.  ",
        "The External Tank holds three tanks: liquid oxygen on top, helium in ",
        "the middle and liquid hydrogen at the bottom.  The helium tank keeps the ",
        "oxygen and the hydrogen apart, and its helium washes the fuel out of the ",
        "engines.",
        "\n\n",
        "On the pad the pressure of the oxygen tank is regulated, and the tank ",
        "vents through the cap over its top vent.  The cap is pulled away just ",
        "before launch.",
    });
    return t;
}

const std::string& WeatherText() {
    static const std::string t = JoinPieces({
        "This is a description of the ORVEN Weather Display.  ",
        "The display is a simplified version of the launch site's Wexis, known as ",
        "WXS, which shows weather radar and lightning strikes on one display.",
        "\n\n",
        "The radar windows simulate a next-generation Doppler radar site that ",
        "maps rain and wind.",
        "\n\n",
        "The lightning strike window draws on several sources.  The first is a ",
        "network of thirty-one field mill sites, which gives a contour map of the ",
        "electric fields over the launch area.",
        "\n\n",
        "The lightning detection system plots cloud-to-ground strikes within 125 ",
        "miles.  The three-dimensional Boltnet, known as BNT, plots cloud-to-cloud ",
        "and cloud-to-ground lightning up to 100 miles away.",
        "\n\n",
        "Together these tools are used to check the lightning avoidance criteria ",
        "before launch.",
    });
    return t;
}

const std::string& BioSysText() {
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane's Operational Bio med ",
        "Bioinstrumentation System, also known as the OBS.  ",
        "It carries the amplified electrocardiograph signal of two designated ",
        "crew members, sent through the orbiter avionics to the ground in real ",
        "time or stored on tape.",
        "\n\n",
        "It is used during ascent and entry.  The display also shows each crew ",
        "member's pulse, respiration, oxygen level, blood pressure and ",
        "temperature.",
    });
    return t;
}

const std::string& EclssText() {
    static const std::string t = JoinPieces({
        "This is a description of the Skyrane Orbiter's Environmental Control ",
        "and Life Support System, known as ECLSS.  ",
        "The system keeps the crew alive and comfortable; this display shows the ",
        "part of it that controls the cabin air temperature.",
        "\n\n",
        "The air loop moves cabin air through the air to water heat exchanger, ",
        "which takes its heat.",
        "\n\n",
        "The water loop carries that heat, and the heat of the avionics cold ",
        "plates, to the water to freon heat exchanger.",
        "\n\n",
        "The freon loop takes the heat from there and from the fuel cell cold ",
        "plates to the space radiator, which sends it out into space.",
    });
    return t;
}

const std::string& MasterText() {
    static const std::string t = JoinPieces({
        "This is a description of the ORVEN Master Console.  ",
        "The ORVEN Master Console displays a Good or Fail summary ",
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

bool DescriptionOf(int slot, Description& d) {
    switch (slot) {
        case 1:
        case 2:
        case 3: d = {"Skyrane Main Engine", 350, 400, EngineText()}; return true;
        case 4: d = {"Skyrane External Tank", 350, 400, TankText()}; return true;
        case 5: d = {"Weather", 370, 600, WeatherText()}; return true;
        case 6: d = {"Skyrane BioSys", 350, 400, BioSysText()}; return true;
        case 7:
            d = {"Skyrane Environmental Control and Life Support System", 350, 500, EclssText()};
            return true;
        case 10: d = {"Skyrane Integration", 350, 180, MasterText()}; return true;
        default: return false;
    }
}

}  // namespace orven
