// The sample working directory: the validator accepts the generated one and
// names the breach in each of a table of broken copies; the generator is
// repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "Consoles.h"
#include "Counts.h"
#include "FileFacts.h"
#include "ModelHostProcess.h"
#include "ScratchDir.h"

namespace orven::testing {

namespace fs = std::filesystem;

namespace {

// The generated sample directory is shared by the tests, so a test that wants to change a file
// copies the directory into a ScratchDir first and edits the copy.
const std::string kSample = ORVEN_SAMPLE_DIR;
const std::string kDatagen = ORVEN_DATAGEN_DIR;
const std::string kPython = ORVEN_PYTHON;

// The scripts may take as long as the test may.
constexpr int kScriptMs = 300000;

// Runs validate.py over `dir` and returns its exit status and output. The script decodes the
// videos unless --no-decode is passed, so `decode` false adds a flag instead of leaving one out.
// `more` goes last on the command line; callers use it to point --data at an edited copy of the
// tables.
RunResult Validate(const std::string& dir, bool decode, const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {kPython, kDatagen + "/validate.py", dir, "--host",
                                     ModelHostProcess::binary()};
    if (!decode) argv.push_back("--no-decode");
    argv.insert(argv.end(), more.begin(), more.end());
    return RunToEnd(Launch(argv), kScriptMs);
}

// Checks both the exit status and the closing phrase, so a script that ends with status 0 before
// it has judged the directory does not count as an acceptance.
void ExpectAccepted(const RunResult& r) {
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("meets every rule"), std::string::npos) << r.output;
}

// The lines of a text file, each without its line end.
std::vector<std::string> Lines(const std::string& text) {
    // getline takes a final line end as a terminator, so "a\nb\n" and "a\nb" both give two lines.
    // Together with Join this means a file that passes through Lines comes back with its last line
    // closed, whether it was closed before or not.
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

// Puts a line end after each line, the last included. An edit that must leave the last line open
// cannot go through here; NamesFileLastLineOpen works on the raw text for that reason.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Changes the first line that begins with `prefix` (nullopt-like: no change when none).
bool EditLine(const fs::path& file, const std::string& prefix,
              const std::function<std::string(std::string)>& edit) {
    // The whole file is read, changed in memory and written back. A return of true says that a
    // line with the prefix was found, not that `edit` altered it. The result of `edit` may itself
    // hold a line end, in which case one line becomes two.
    auto lines = Lines(ReadFile(file));
    for (auto& l : lines) {
        // rfind with position 0 can match just at the start of the line. Prefixes for numbered
        // records therefore end in a blank: "12 " finds record 12 and passes over 120.
        if (l.rfind(prefix, 0) == 0) {
            l = edit(l);
            WriteFile(file, Join(lines));
            return true;
        }
    }
    return false;
}

// The files the programs read lie where their readers' table says, which
// the validator must find them by too.
const char* kDb = files::kDataBase.path;
// The model and the weather video are spelled out here, while the other paths come from the files
// table; a move of either has to be repeated in this list.
const char* kModel = "SkyraneModel.def";
const char* kNames = files::kNames.path;
const char* kTorqLabels = files::kTorqLabels.path;
const char* kHintTable = files::kHintTable.path;
const char* kStatements = files::kHintStatements.path;
const char* kWeather = "Data/Weather/MultiScreen560x400Cinepak.avi";
const char* kTankLabels = files::kTankLabels.path;

// The validator's line for a file over its reader's cap, one byte over.
std::string OverItsCap(const files::Facts& f, const char* reader) {
    // The message ends in a line end, so a match also shows that nothing follows "reads" on that
    // line, such as a second complaint about contents past the cap.
    return std::string(f.path) + ": larger than " + std::to_string(f.bytes) + " bytes, the most " +
           reader + " reads\n";
}

// Replaces the first occurrence of `from` as plain text, with no regard to word limits; callers
// add blanks, quotes or the word before it where a shorter match could hit the wrong place. When
// `from` is absent the line comes back as it was, the copy stays valid, and the row fails later
// because the validator returns 0 where 1 is expected.
std::string ReplaceWord(std::string line, const std::string& from, const std::string& to) {
    auto at = line.find(from);
    if (at != std::string::npos) line.replace(at, from.size(), to);
    return line;
}

// One way to break a copy of the sample and the words the validator must use about it. Each row
// ought to make one change, so that the expected text can be traced to it.
struct Breakage {
    // Becomes the test's name, so it must be unique and made of letters and digits. It also steers
    // the run: a name that contains "Frames" has the videos decoded. WeatherFramesSwapped does,
    // WeatherFrameNotKey does not, as its "Frame" is followed by an N.
    const char* name;
    std::function<bool(const fs::path&)> apply;  // false when the copy could not be changed
    std::string expect;  // text the validator must print
};

// Built on the first call and kept for the rest of the run. The tests carry a row's index and look
// it up here again, so the references they take stay valid.
const std::vector<Breakage>& Breakages() {
    static const std::vector<Breakage> table = {
        {"MissingIndex",
         [](const fs::path& d) {
             // The count before and after makes sure exactly one record went. The blank in "57 "
             // keeps records such as 570 out of the match.
             auto lines = Lines(ReadFile(d / kDb));
             size_t before = lines.size();
             std::erase_if(lines, [](const std::string& l) { return l.rfind("57 ", 0) == 0; });
             WriteFile(d / kDb, Join(lines));
             return lines.size() + 1 == before;
         },
         "value index 57 missing"},
        // a file is read only up to what its reader takes (the readers'
        // own caps, one byte over), and an open that fails says why
        {"DataBaseOverTheConsolesCap",
         [](const fs::path& d) {
             // resize_file keeps the contents and fills up with zero bytes, so the one thing
             // certain to be wrong with the length is the single byte past the cap.
             fs::resize_file(d / kDb, files::kDataBase.bytes + 1);
             return true;
         },
         OverItsCap(files::kDataBase, "the console")},
        {"VideoOverTheValidatorsCap",
         [](const fs::path& d) {
             // 67108864 is 64 times 1024 times 1024, so this length is 64 MiB and one byte.
             fs::resize_file(d / kWeather, 67108865);
             return true;
         },
         "Data/Weather/MultiScreen560x400Cinepak.avi: larger than 67108864 bytes, the most the "
         "validator reads\n"},
        {"NamesFileOverNoxelsCap",
         [](const fs::path& d) {
             fs::resize_file(d / kNames, files::kNames.bytes + 1);
             return true;
         },
         OverItsCap(files::kNames, "Noxel")},
        {"LabelsOverTheConsolesCap",
         [](const fs::path& d) {
             fs::resize_file(d / kTorqLabels, files::kTorqLabels.bytes + 1);
             return true;
         },
         OverItsCap(files::kTorqLabels, "the console")},
        // Noxel reads its line's characters and drops the rest
        {"NamesLineLongerThanNoxelReads",
         [](const fs::path& d) {
             // Padding with blanks makes the line one character too long without touching its
             // index, codes or name. The 7 in the expected text is the line's place in the file,
             // not its index 005.
             return EditLine(d / kNames, "005 ", [](std::string l) {
                 l.resize(files::kNames.line + 1, ' ');
                 return l;
             });
         },
         std::string(kNames) + ":7: line longer than " + std::to_string(files::kNames.line) +
             " characters"},
        // the library refuses to register a name longer than the name
        // directory holds
        {"NamesFileNameLongerThanTheLibraryTakes",
         [](const fs::path& d) {
             return EditLine(d / kNames, "005 ", [](std::string l) {
                 // Everything up to and including the last blank is kept and the name after it is
                 // replaced, so the index and the two one-character codes stay correct and the
                 // name's length is the sole breach.
                 return l.substr(0, l.rfind(' ') + 1) + std::string(kModelNameMax + 1, 'N');
             });
         },
         std::string(kNames) +
             ":7: expected index, one-character subsystem, one-character view and a name"},
        // the console keeps 274 characters of a statement (its line end not
        // counted): one more is cut
        {"StatementLongerThanTheConsoleKeeps",
         [](const fs::path& d) {
             auto lines = Lines(ReadFile(d / kStatements));
             // The second line is the one overwritten, to match the ":2:" expected below. A file
             // with fewer lines is reported as a copy that could not be broken, instead of being
             // indexed past its end.
             if (lines.size() < 2) return false;
             lines[1] = std::string(275, 'S');
             WriteFile(d / kStatements, Join(lines));
             return true;
         },
         std::string(kStatements) + ":2: statement longer than 274 characters"},
        {"LabelsInALinkLoop",
         [](const fs::path& d) {
             // The file has to go first, since a link cannot be created over an existing name. The
             // link then points at its own path, and opening it fails with ELOOP, whose system
             // text is what the expected message quotes.
             fs::remove(d / kTorqLabels);
             fs::create_symlink(d / kTorqLabels, d / kTorqLabels);
             return true;
         },
         "Data/TORQ/TorqModelLabelingData.dat: cannot be opened (Too many levels of symbolic "
         "links)\n"},
        {"TwentySevenTokens",
         [](const fs::path& d) {
             return EditLine(d / kDb, "10 ", [](std::string l) { return l + " EXTRA"; });
         },
         ":13: 27 fields, expected 26"},
        {"IndexTwice",
         [](const fs::path& d) {
             // substr(2) drops the digits "12", so the record keeps its other fields and claims
             // index 11, which the record before it already has.
             return EditLine(d / kDb, "12 ", [](std::string l) { return "11" + l.substr(2); });
         },
         "value index 11 again"},
        {"LineEndsInBlank",
         [](const fs::path& d) {
             return EditLine(d / kDb, "20 ", [](std::string l) { return l + " "; });
         },
         "a blank at the start or end of a data line"},
        {"OverlongSetCommand",
         [](const fs::path& d) {
             // The name has 23 characters, so "SET ", the name and " OFF;" make 4 + 23 + 5 = 32,
             // one over the limit. The same command with ON would have 31 and fit, which is why
             // the expected text names the OFF form.
             return EditLine(d / kDb, "93 ", [](std::string l) {
                 return ReplaceWord(l, "T1_CTRL_B_FLT", "T1_CONTROLLER_B_FAULT_X");
             });
         },
         "command \"SET T1_CONTROLLER_B_FAULT_X OFF;\" is longer than 31 characters"},
        // renamed on every line, so that what follows it still finds it
        {"OverlongApplyCommand",
         [](const fs::path& d) {
             // "APPLY ", eight characters of value, " TO ", the 15 characters of T1_MCC_PRESSURE
             // and the semicolon make 6 + 8 + 4 + 15 + 1 = 34. With T1_MCC_PC the sum is 28, under
             // the limit of 31.
             auto lines = Lines(ReadFile(d / kModel));
             for (auto& l : lines) l = ReplaceWord(l, "T1_MCC_PC", "T1_MCC_PRESSURE");
             WriteFile(d / kModel, Join(lines));
             return true;
         },
         "command \"APPLY <8 characters> TO T1_MCC_PRESSURE;\" is longer than 31 characters"},
        {"ModelDisagrees",
         [](const fs::path& d) {
             // The name changes in the model alone, so the data base still holds T1_LPOT_RPM for
             // index 5 and the two files contradict each other.
             return EditLine(d / kModel, "var 5 ", [](std::string l) {
                 return ReplaceWord(l, "T1_LPOT_RPM", "T1_LPOT_SPD");
             });
         },
         "index 5 is T1_LPOT_SPD in the model but T1_LPOT_RPM in the data base"},
        {"OutlineWithoutComment",
         [](const fs::path& d) {
             return EditLine(d / kTorqLabels, "P ", [](std::string l) {
                 l.resize(
                     std::min(l.size(), l.find(" #") + 1));  // keep the blank before the comment
                 return l;
             });
         },
         "the label reader draws '-11.05'"},
        // the width a label's text may have is 49 characters
        {"LabelTextOfFiftyCharacters",
         [](const fs::path& d) {
             // The quotes are part of what is replaced, so the new text is still one quoted label
             // and fails on its length of 50 alone.
             return EditLine(d / kTorqLabels, "L \"MCC PC\"", [](std::string l) {
                 return ReplaceWord(l, "\"MCC PC\"", "\"" + std::string(50, 'M') + "\"");
             });
         },
         "label text longer than 49 characters"},
        {"HintPastVideo",
         [](const fs::path& d) {
             return EditLine(d / kHintTable, "WX_HIGH_WIND", [](std::string l) {
                 // " 599 " has five characters, which is where the 5 in the second substr comes
                 // from. The video's 600 frames are numbered 0 to 599, so 599 is the last valid
                 // end frame and 700 lies beyond it.
                 auto at = l.find(" 599 ");
                 return at == std::string::npos ? l : l.substr(0, at) + " 700 " + l.substr(at + 5);
             });
         },
         "plays frames 555-700, outside the 600 frames of the hint video"},
        {"NamesFileLastLineOpen",
         [](const fs::path& d) {
             // The text is cut directly, because Lines and Join would put the final line end back.
             std::string t = ReadFile(d / kNames);
             t.pop_back();
             WriteFile(d / kNames, t);
             return true;
         },
         "last line has no line end, so Noxel drops it"},
        {"WeatherFrameNotKey",
         [](const fs::path& d) {
             std::string v = ReadFile(d / kWeather);
             // The index of an AVI file follows its frames, whose compressed bytes could hold the
             // same four letters by chance; searching from the end finds the index itself.
             auto at = v.rfind("idx1");
             if (at == std::string::npos) return false;
             // The tag and the length take 8 bytes and each entry 16: a chunk id, flags, an offset
             // and a size of 4 bytes each. Entry 10 starts at 8 + 160 and its flags at 8 + 160 + 4
             // = 172. The key frame flag, 0x10, sits in the low byte, so clearing that byte leaves
             // 642 key frames of 643.
             v[at + 8 + 16 * 10 + 4] = 0;  // flags of the eleventh index entry
             WriteFile(d / kWeather, v);
             return true;
         },
         "every frame must be a non-empty key frame (642 of 643 are)"},
        {"WeatherFramesSwapped",
         [](const fs::path& d) {
             std::string v = ReadFile(d / kWeather);
             auto at = v.rfind("idx1");
             if (at == std::string::npos) return false;
             // Entry 5 is saved before entry 6 is written over it. The entries start at 8 + 80 =
             // 88 and 8 + 96 = 104 bytes from the tag. Both stay well formed, with their own
             // offset, size and flag, so the exchange shows up just in the decoded pictures; the
             // row's name has "Frames" in it to get them decoded.
             std::string e5 = v.substr(at + 8 + 16 * 5, 16);
             v.replace(at + 8 + 16 * 5, 16, v.substr(at + 8 + 16 * 6, 16));
             v.replace(at + 8 + 16 * 6, 16, e5);
             WriteFile(d / kWeather, v);
             return true;
         },
         "frame 5 does not show the number 5"},
        // The captions trade tanks: the hydrogen's frames now drain the one captioned LO2.
        {"TankFramesUnderOtherCaption",
         [](const fs::path& d) {
             auto lines = Lines(ReadFile(d / kTankLabels));
             int swapped = 0;
             for (auto& l : lines) {
                 for (const auto& [from, to] : {std::pair{"\"LO2 TANK\"", "\"LH2 TANK\""},
                                                std::pair{"\"LH2 TANK\"", "\"LO2 TANK\""}}) {
                     if (l.find(from) != std::string::npos) {
                         l = ReplaceWord(l, from, to);
                         ++swapped;
                         // Without the break the second pair would find the caption the first pair
                         // has just written and turn it back.
                         break;
                     }
                 }
             }
             WriteFile(d / kTankLabels, Join(lines));
             // Exactly one line of each caption is expected. With any other number the exchange
             // would not be the clean swap that the expected message describes.
             return swapped == 2;
         },
         "frame 50 darkens the tank captioned LO2 TANK, whose level the frames do not follow"},
        {"HintGateOff",
         [](const fs::path& d) {
             // The blanks on both sides of the value tie the replacement to the starting value in
             // front of "const", not to a digit elsewhere on the line.
             return EditLine(d / kModel, "var 373 ",
                             [](std::string l) { return ReplaceWord(l, " 1 const", " 0 const"); });
         },
         "value index 373 must stay 1, or no hint ever plays"},
        // The model as the consoles must see it: each LCC, hold criterion and
        // arm read-out shows what it watches, a malfunction moves a measurement.
        {"LccMovesByItself",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 183 ", [](std::string l) {
                 return ReplaceWord(l, "follow T1_MCC_PC", "sine 15 37");
             });
         },
         "LCC_T1_PC must show the measurement it watches"},
        {"LccWatchesOtherLimits",
         [](const fs::path& d) {
             // The read-out still follows a measurement, so it passes the rule of the row above.
             // What is wrong now is that its limits in the data base belong to T1_MCC_PC, not to
             // the value it follows.
             return EditLine(d / kModel, "var 183 ", [](std::string l) {
                 return ReplaceWord(l, "follow T1_MCC_PC", "follow T1_PWR_LVL");
             });
         },
         "LCC_T1_PC watches T1_PWR_LVL but has other limits"},
        {"HoldCriterionToggles",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 215 ", [](std::string l) {
                 return ReplaceWord(l, "follow HOLDWEATHERCMD", "toggle 200");
             });
         },
         "value index 215 must follow its command HOLDWEATHERCMD"},
        {"ArmReadOutToggles",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 124 ", [](std::string l) {
                 return ReplaceWord(l, "follow ETVENTCAPRETRACTCMD", "toggle 90");
             });
         },
         "ET_ARM_RETR toggles by itself"},
        {"ExtendedShowsRetract",
         [](const fs::path& d) {
             // The two numbers after a followed name act as factor and offset, so "-1 1" turns a
             // command of 0 into 1 and a command of 1 into 0. Without them the extended read-out
             // would show the same as the retracted one.
             return EditLine(d / kModel, "var 123 ", [](std::string l) {
                 return ReplaceWord(l, "follow ETVENTCAPRETRACTCMD -1 1",
                                    "follow ETVENTCAPRETRACTCMD");
             });
         },
         "value index 123 must follow its command ETVENTCAPRETRACTCMD (-1 1)"},
        {"CommandMovesByItself",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 179 ",
                             [](std::string l) { return ReplaceWord(l, "const", "sine 1 10"); });
         },
         "value index 179 is a command: it changes only when commanded"},
        {"MalfunctionMovesNothing",
         [](const fs::path& d) {
             // The clause is taken out together with its leading blank, so the rest of the line
             // still reads as a valid variable. The malfunction still exists but has no effect on
             // the measurement.
             return EditLine(d / kModel, "var 0 ", [](std::string l) {
                 return ReplaceWord(l, " upset T1_PC_DROOP 12 2450", "");
             });
         },
         "malfunction T1_PC_DROOP moves no measurement out of its normal band"},
        // a malfunction's measurement whose normal band cannot be read
        {"UpsetMeasurementLimitNotANumber",
         [](const fs::path& d) {
             // The blanks around 2800 make the whole field match, so a longer number containing
             // those digits is not hit.
             return EditLine(d / kDb, "0 ",
                             [](std::string l) { return ReplaceWord(l, " 2800 ", " abc "); });
         },
         "field 23 (low) is not a plain decimal number: 'abc'"},
        // What changes on its own is what a running vehicle changes.
        {"SineCrossesFailureLimit",
         [](const fs::path& d) {
             // Four rows edit this one variable. Here the amplitude goes from 330 to 420: the peak
             // of 3440 in the message puts the centre at 3020, so the usual peak is 3350, below
             // the failure limit of 3400, and the new one lies above it.
             return EditLine(d / kModel, "var 80 ", [](std::string l) {
                 return ReplaceWord(l, "sine 330 160", "sine 420 160");
             });
         },
         "T3_HYD_P reaches 3440 with no malfunction on and nothing commanded, beyond its failure "
         "limits 2400 and 3400"},
        {"UpsetWithoutCause",
         [](const fs::path& d) {
             // T3_MCC_PC is a real variable, so the name can be resolved; the breach is that an
             // ordinary measurement is given as the cause of an upset.
             return EditLine(d / kModel, "var 80 ", [](std::string l) {
                 return ReplaceWord(l, "upset MAL_T3_HYD", "upset T3_MCC_PC");
             });
         },
         "T3_MCC_PC upsets a measurement but is neither a malfunction a hint announces nor a "
         "command"},
        {"ConsoleWithoutDrift",
         [](const fs::path& d) {
             // With an amplitude of 100 around 3020 the reading peaks at 3120 and no longer gets
             // into its warning band, which leaves the TORQ 3 console without movement worth
             // noticing.
             return EditLine(d / kModel, "var 80 ", [](std::string l) {
                 return ReplaceWord(l, "sine 330 160", "sine 100 160");
             });
         },
         "no measurement of the TORQ 3 console drifts into a warning with no malfunction on"},
        {"ConsoleWithoutFailure",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 80 ", [](std::string l) {
                 return ReplaceWord(l, " upset MAL_T3_HYD 40 2100", "");
             });
         },
         "no malfunction or command fails a measurement of the TORQ 3 console"},
        {"CountdownRunsThroughHolds",
         [](const fs::path& d) {
             // A timer stops while one of the commands listed after it is on; a ramp has no such
             // list. All three holds are ignored here, and the message names the first of them.
             return EditLine(d / kModel, "var 181 ", [](std::string l) {
                 return ReplaceWord(l, "timer 1 HOLDWEATHERCMD HOLDCOUNTBIO CNTDN_HOLD",
                                    "ramp 1 -600 3000");
             });
         },
         "CNTDN_CLOCK moves from -100 to 400 while HOLDWEATHERCMD holds the countdown"},
        {"CountdownMissesAHold",
         [](const fs::path& d) {
             // Two of the three holds still stop the clock, so the message must name CNTDN_HOLD,
             // the one taken off the list.
             return EditLine(d / kModel, "var 181 ",
                             [](std::string l) { return ReplaceWord(l, " CNTDN_HOLD", ""); });
         },
         "CNTDN_CLOCK moves from -100 to 400 while CNTDN_HOLD holds the countdown"},
        {"TankMovesWithValvesClosed",
         [](const fs::path& d) {
             // The tank clause names the valves that move the mass; the ramp that takes its place
             // runs on its own at the same rate and between the same bounds.
             return EditLine(d / kModel, "var 104 ", [](std::string l) {
                 return ReplaceWord(l, "tank 900 0 226236 ET_LH2_FDV ET_LH2_REPL",
                                    "ramp -900 0 226236");
             });
         },
         "ET_LH2_MASS moves 226128 with its valves closed"},
        {"TankLevelJumps",
         [](const fs::path& d) {
             // With factor -100 and offset 100, opening the valve from 0 to 1 takes the level from
             // 100 to 0 at once, the -100 in the message. The usual factor gives 100 for a full
             // tank: 226236 times 0.000442016302.
             return EditLine(d / kModel, "var 106 ", [](std::string l) {
                 return ReplaceWord(l, "follow ET_LH2_MASS 0.000442016302 0",
                                    "follow ET_LH2_FDV -100 100");
             });
         },
         "ET_LH2_LVL jumps by -100 in a second"},
        {"TankIgnoresItsFillValve",
         [](const fs::path& d) {
             // The vent takes the place of the replenish valve, so the names all exist and the
             // clause is valid, but opening the fill valve has no effect on the mass.
             return EditLine(d / kModel, "var 105 ", [](std::string l) {
                 return ReplaceWord(l, "ET_LO2_REPL", "ET_LO2_VENT");
             });
         },
         "ET_LO2_MASS does not rise steadily with its fill valve ET_LO2_REPL open"},
        {"SkyApartFromWeather",
         [](const fs::path& d) {
             // The sky normally follows the weather through a factor and an offset. Given a sine
             // of its own it drifts apart from it, until the panel pairs a clear sky with
             // thunderstorms.
             return EditLine(d / kModel, "var 409 ", [](std::string l) {
                 return ReplaceWord(l, "follow WX_WEATHER -0.125 2.25", "sine 0.9 240");
             });
         },
         "the weather panel shows Sky Condition: Clear beside Weather: Thunderstorms"},
        {"MalfunctionMovesNothingShown",
         [](const fs::path& d) {
             // Variable 410 has two upset clauses with the same numbers, one for WX_LIGHTNING and
             // one for MAL_WX_LTNG. Each is removed by a row of its own, and the cause's name in
             // the text tells them apart.
             return EditLine(d / kModel, "var 410 ", [](std::string l) {
                 return ReplaceWord(l, " upset WX_LIGHTNING 8 10", "");
             });
         },
         "malfunction WX_LIGHTNING moves WX_LTNG_DIST, which no console shows"},
        // The host alone: nothing fails with every malfunction and hint trigger off.
        {"DiscreteFailsAtRest",
         [](const fs::path& d) {
             // A discrete's limits stand in the order failure low, warning low, warning high,
             // failure high. With -1 -0.5 1.5 2 a reading of 1 is normal; with 0.5 0.9 as the last
             // two it lies over the failure high of 0.9.
             return EditLine(d / kDb, "123 ",
                             [](std::string l) { return ReplaceWord(l, " 1.5 2 ", " 0.5 0.9 "); });
         },
         "ET_ARM_EXTD reads 1 with every malfunction and hint trigger off, beyond its failure "
         "limits -1 and 0.9"},
        // Each malfunction fails another measurement, toward it from the first second, and
        // lets it back.
        {"MalfunctionFailsNothing",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 2 ", [](std::string l) {
                 return ReplaceWord(l, " upset MAL_T1_HPFT 130 40000", "");
             });
         },
         "malfunction MAL_T1_HPFT fails no other measurement within 150 model seconds"},
        {"MalfunctionFirstMovesAway",
         [](const fs::path& d) {
             // At 0.1 the pull of the malfunction is too slow to beat the sine on the same line,
             // so the temperature can start off in the wrong direction. The expected text stops
             // before the numbers, which are not fixed here.
             return EditLine(d / kModel, "var 127 ", [](std::string l) {
                 return ReplaceWord(l, "MAL_FRN_LEAK 0.5", "MAL_FRN_LEAK 0.1");
             });
         },
         "MAL_FRN_LEAK moves CAB_TEMP from"},
        {"MalfunctionLatches",
         [](const fs::path& d) {
             // A tank fed by the malfunction's valve keeps what it has reached when that valve
             // closes. The pressure drains to 0 and stays there, while the upset clause it
             // replaces lets the value return.
             return EditLine(d / kModel, "var 133 ", [](std::string l) {
                 return ReplaceWord(l, "noise 0.1 upset MAL_CAB_FAN 0.5 0",
                                    "tank 0.5 0 5 MAL_CAB_FAN CAB_FAN_B_ON");
             });
         },
         "CAB_FAN_DP stays at 0 (5 without it) 151 s after MAL_CAB_FAN is switched off"},
        // ... and each moves what data/README.md's table says, in its direction, where the
        // trainee sees it.
        {"MalfunctionMovesTheOtherWay",
         [](const fs::path& d) {
             // The malfunction still moves the reading, but toward 130 instead of 60, so it leaves
             // in the opposite direction from the one its table gives.
             return EditLine(d / kModel, "var 25 ", [](std::string l) {
                 return ReplaceWord(l, "upset MAL_T1_LOX 1 60", "upset MAL_T1_LOX 1 130");
             });
         },
         "malfunction MAL_T1_LOX does not take T1_LOX_INP down to a fail within 150 model seconds"},
        {"MalfunctionFailsNothingShown",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 410 ", [](std::string l) {
                 return ReplaceWord(l, " upset MAL_WX_LTNG 8 10", "");
             });
         },
         "malfunction MAL_WX_LTNG fails nothing a console colours or an LCC shows"},
        // ... the lightning malfunction bringing the lightning alert on, as the model's own
        // lightning period does, so that the lightning hint plays.
        {"LightningMalfunctionLeavesTheAlertOff",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 370 ", [](std::string l) {
                 return ReplaceWord(l, " upset MAL_WX_LTNG 10 1", "");
             });
         },
         "malfunction MAL_WX_LTNG does not keep WX_LIGHTNING up at a fail while it is on: 0 100 s "
         "after it is switched on"},
        {"LightningAlertNeverOffToTell",
         [](const fs::path& d) {
             // The alert now starts at 1 and would toggle after 1000 seconds, so it is on through
             // the whole stretch from 200 to 500. A malfunction that switches it on cannot be told
             // from its own motion there, and the validator has to say so instead of passing it.
             return EditLine(d / kModel, "var 370 ", [](std::string l) {
                 return ReplaceWord(l, "WX_LIGHTNING 0 0 toggle 150",
                                    "WX_LIGHTNING 0 1 toggle 1000");
             });
         },
         "malfunction MAL_WX_LTNG moves WX_LIGHTNING, whose own motion is never off from 200 to "
         "500 s: no run can tell"},
        {"PulseLccWatchesAnotherValue",
         [](const fs::path& d) {
             // The read-out follows the pulse of the other crew line, which MAL_C2_ECG does not
             // touch, so the alarm that should announce it stays quiet.
             return EditLine(d / kModel, "var 172 ", [](std::string l) {
                 return ReplaceWord(l, "follow C2_PULSE", "follow C1_PULSE");
             });
         },
         "malfunction MAL_C2_ECG does not take LCC_C2_PULSE up to a fail within 150 model seconds"},
        // A discrete's limits follow what is normal for it.
        {"PumpOnReadsRed",
         [](const fs::path& d) {
             return EditLine(d / kDb, "219 ",
                             [](std::string l) { return ReplaceWord(l, " 1.5 2 ", " 0.5 0.9 "); });
         },
         "H2O_PUMP_B_ON is a pump, fan or system switched on: its limits are -1 -0.5 0.5 0.9, the "
         "rule gives -1 -0.5 1.5 2"},
        {"ValveOnReadsAWarning",
         [](const fs::path& d) {
             // Failure high is 1.5 here, not 0.9 as in the row above: an open valve reading 1 lies
             // between 0.5 and 1.5, which is a warning and not a failure.
             return EditLine(d / kDb, "88 ",
                             [](std::string l) { return ReplaceWord(l, " 1.5 2 ", " 0.5 1.5 "); });
         },
         "ET_LH2_FDV is a valve: its limits are -1 -0.5 0.5 1.5, the rule gives -1 -0.5 1.5 2"},
        {"FaultOnReadsNormal",
         [](const fs::path& d) {
             // The reverse of the two rows above. A fault that is on must fail, so its usual
             // limits end in 0.5 0.9; with 1.5 2 a reading of 1 would pass as normal.
             return EditLine(d / kDb, "392 ",
                             [](std::string l) { return ReplaceWord(l, " 0.5 0.9 ", " 1.5 2 "); });
         },
         "T1_EIU_FLT is a fault, a lead off, a malfunction or a launch hold: its limits are -1 "
         "-0.5 "
         "1.5 2, the rule gives -1 -0.5 0.5 0.9"},
        // out at half a degree a second, back at once
        {"MalfunctionLetsBackAtOnce",
         [](const fs::path& d) {
             // The scale clause multiplies the value by the malfunction itself. While it is on the
             // factor is 1 and the temperature climbs slowly; once it is off the factor is 0 and
             // the reading drops in a single step.
             return EditLine(d / kModel, "var 127 ", [](std::string l) {
                 return ReplaceWord(l, "70 sine 12 240 upset MAL_FRN_LEAK 0.5 90",
                                    "0 const upset MAL_FRN_LEAK 0.5 90 scale MAL_FRN_LEAK 1");
             });
         },
         "CAB_TEMP jumps back by"},
        {"ReliefLowersNothing",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 121 ", [](std::string l) {
                 return ReplaceWord(l, " upset GOXPRESSRELIEFCMD 0.5 17", "");
             });
         },
         "s after GOXPRESSRELIEFCMD with MAL_ET_GOX on, not under its warning high 25"},
        {"ShutdownLeavesTheEngineRunning",
         [](const fs::path& d) {
             // The power level no longer reacts to the shutdown or ignition command. The chamber
             // pressure depends on it and keeps its 3010, which is how the message comes to name
             // another variable than the one edited.
             return EditLine(d / kModel, "var 29 ", [](std::string l) {
                 return ReplaceWord(l, "follow T2_SHDN_CMD -104.5 104.5 upset T2_IGN_CMD 50 104.5",
                                    "const");
             });
         },
         "T2_MCC_PC reads 3010 after T2_SHDN_CMD, not below half of its 3010"},
        {"ReadingKeepsFullPowerAfterShutdown",
         [](const fs::path& d) {
             // Scaling by power over 104.5 gives a factor of 1 at full power and 0 after a
             // shutdown. Without the clause the reading is the same before and after, hence the
             // same 5234.98 twice in the message.
             return EditLine(d / kModel, "var 8 ", [](std::string l) {
                 return ReplaceWord(l, " scale T1_PWR_LVL 104.5", "");
             });
         },
         "T1_FPB_PC reads 5234.98 after T1_SHDN_CMD, not below half of its 5234.98"},
        {"HintRaisesAStoppedEngine",
         [](const fs::path& d) {
             // At full power nothing changes: 28.8038278 times 104.5 is 3010. After a shutdown the
             // followed power gives 0, and the upset, no longer scaled down, pulls the pressure up
             // toward 2450, which is the rise the message reports.
             return EditLine(d / kModel, "var 0 ", [](std::string l) {
                 return ReplaceWord(l, "const upset T1_PC_DROOP 12 2450 scale T1_PWR_LVL 104.5",
                                    "follow T1_PWR_LVL 28.8038278 0 upset T1_PC_DROOP 12 2450");
             });
         },
         "T1_PC_DROOP raises T1_MCC_PC by 2450 with T1_SHDN_CMD on"},
        {"IgnitionLeavesTheEngineDown",
         [](const fs::path& d) {
             return EditLine(d / kModel, "var 57 ", [](std::string l) {
                 return ReplaceWord(l, " upset T3_IGN_CMD 50 104.5", "");
             });
         },
         "T3_MCC_PC does not come back after T3_IGN_CMD: off by 3010"},
        {"FollowsUnknownName",
         [](const fs::path& d) {
             // The expected text starts at the colon, so the row does not depend on the file and
             // line the message puts in front.
             return EditLine(d / kModel, "var 183 ", [](std::string l) {
                 return ReplaceWord(l, "follow T1_MCC_PC", "follow T1_MCC_PX");
             });
         },
         ": no variable T1_MCC_PX"},
        {"FollowsItself",
         [](const fs::path& d) {
             // LCC_T1_PC follows T1_MCC_PC, which is variable 0, so scaling variable 0 by
             // LCC_T1_PC closes a circle of two variables.
             return EditLine(d / kModel, "var 0 ", [](std::string l) {
                 return ReplaceWord(l, "scale T1_PWR_LVL", "scale LCC_T1_PC");
             });
         },
         "depends on itself"},
    };
    return table;
}

class BrokenCopy : public ::testing::TestWithParam<size_t> {};

// Breaks a fresh copy and runs the validator on it. A row passes when the status is 1 and its text
// appears somewhere in the output; further messages caused by the same change do no harm.
TEST_P(BrokenCopy, ValidatorNamesTheBreach) {
    const Breakage& b = Breakages()[GetParam()];
    const ScratchDir tmp("orven-sample");
    ASSERT_TRUE(tmp.ok());
    fs::copy(kSample, tmp.path(), fs::copy_options::recursive);
    // Stops before the validator runs when the sample no longer has the line or bytes the row
    // edits, so that this is not mistaken for a breach the validator overlooked.
    ASSERT_TRUE(b.apply(tmp.path())) << b.name << ": the copy could not be broken";
    // Only the rows about video frames need the frames decoded.
    RunResult r = Validate(tmp.path(), std::string(b.name).find("Frames") != std::string::npos);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(b.expect), std::string::npos) << b.name << " printed:\n" << r.output;
}

// The parameter is an index into the table, and the function below turns it into the row's name,
// so a single row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Validator, BrokenCopy, ::testing::Range<size_t>(0, Breakages().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) {
                             return Breakages()[i.param].name;
                         });

// The one acceptance that decodes the videos; the others pass false, as they change tables, text
// or paths and no frame.
TEST(SampleDirectory, ValidatorAcceptsTheGeneratedDirectory) {
    ExpectAccepted(Validate(kSample, true));
}

// What Noxel reads whole, and what it skips, is no breach: a line of the
// most characters it reads and a longer comment line.
TEST(SampleDirectory, ValidatorAcceptsTheNamesFileNoxelReads) {
    const ScratchDir tmp("orven-sample");
    ASSERT_TRUE(tmp.ok());
    fs::copy(kSample, tmp.path(), fs::copy_options::recursive);
    // One line becomes two here: a comment of 2 + 89 = 91 characters more than Noxel reads, then
    // the record padded to exactly the limit. It is the counterpart of
    // NamesLineLongerThanNoxelReads, which pads by one more.
    ASSERT_TRUE(EditLine(fs::path(tmp.path()) / kNames, "005 ", [](std::string l) {
        l.resize(files::kNames.line, ' ');
        return "# " + std::string(files::kNames.line + 89, 'x') + "\n" + l;
    }));
    ExpectAccepted(Validate(tmp.path(), false));
}

// A statement the console reads whole is no breach: 273 and 274 characters.
TEST(SampleDirectory, ValidatorAcceptsTheStatementsTheConsoleReadsWhole) {
    const ScratchDir tmp("orven-sample");
    ASSERT_TRUE(tmp.ok());
    fs::copy(kSample, tmp.path(), fs::copy_options::recursive);
    const fs::path file = fs::path(tmp.path()) / kStatements;
    auto lines = Lines(ReadFile(file));
    ASSERT_GE(lines.size(), 2u);
    // Together with the 275 characters of StatementLongerThanTheConsoleKeeps these two lengths fix
    // the limit from both sides, so an error of one in either direction is caught.
    lines[0] = std::string(273, 'S');
    lines[1] = std::string(274, 'S');
    WriteFile(file, Join(lines));
    ExpectAccepted(Validate(tmp.path(), false));
}

// A file far over its cap is refused from what the cap reads of it: read
// whole, the names file would need 16 GiB, the validator has 1 GiB.
TEST(SampleDirectory, ValidatorReadsAFileOnlyToItsCap) {
    const ScratchDir tmp("orven-sample");
    ASSERT_TRUE(tmp.ok());
    fs::copy(kSample, tmp.path(), fs::copy_options::recursive);
    // 2 to the 34th is 16 GiB. The shift is done in uintmax_t because it would overflow an int.
    fs::resize_file(fs::path(tmp.path()) / kNames, std::uintmax_t{1} << 34);
    // ulimit -v counts in KiB, so 1048576 is 1 GiB. The limit outlasts exec, which puts Python in
    // the shell's place, so the status returned is the validator's own. The arguments after the
    // script become $0 and $@, which keeps paths from being parsed by the shell. Validate cannot
    // be used, as it starts Python directly.
    const RunResult r = RunToEnd(Launch({"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$0\" \"$@\"",
                                         kPython, kDatagen + "/validate.py", tmp.path(), "--host",
                                         ModelHostProcess::binary(), "--no-decode"}),
                                 kScriptMs);
    // A failure prints at most 2000 characters, since the output may be very long if the file is
    // read after all.
    EXPECT_EQ(r.status, 1) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find(OverItsCap(files::kNames, "Noxel")), std::string::npos)
        << r.output.substr(0, 2000);
}

// A scratch copy of the project's tables, at `tmp`/data.
fs::path CopyOfTheTables(const ScratchDir& tmp) {
    // The copy lives inside `tmp` and is removed with it, so the returned path is good for as long
    // as the caller keeps its ScratchDir.
    const fs::path data = fs::path(tmp.path()) / "data";
    fs::copy(std::string(ORVEN_SOURCE_DIR) + "/data", data, fs::copy_options::recursive);
    return data;
}

// A reading data/unpowered.tsv leaves out of the shutdown check must stay at
// a shutdown: listed by mistake, the chamber pressure is named.
TEST(SampleDirectory, ValidatorHoldsAnUnpoweredReadingToItsTable) {
    const ScratchDir tmp("orven-data");
    ASSERT_TRUE(tmp.ok());
    const fs::path data = CopyOfTheTables(tmp);
    // The new row is put straight after the last one, so the table has to end in a line end. The
    // entry is the part of a name that follows the engine, so one row stands for all three chamber
    // pressures checked below.
    WriteFile(data / "unpowered.tsv", ReadFile(data / "unpowered.tsv") + "_MCC_PC\tthe chamber\n");
    RunResult r = Validate(kSample, false, {"--data", data.string()});
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* reading : {"T1_MCC_PC", "T2_MCC_PC", "T3_MCC_PC"})
        EXPECT_NE(r.output.find(std::string(reading) + " moves by "), std::string::npos)
            << reading << ":\n"
            << r.output;
    EXPECT_NE(r.output.find("though data/unpowered.tsv says it stays at a shutdown"),
              std::string::npos)
        << r.output;
}

// Which records a console shows is its row of data/consoles.tsv: with
// ECLSS's records and its row moved to a subsystem no console has, the
// generator captions the ECLSS pane as before and the validator accepts
// what it makes.
TEST(SampleDirectory, GeneratorAndValidatorFollowAConsolesSubsystemInItsTable) {
    const ScratchDir tmp("orven-consoles");
    ASSERT_TRUE(tmp.ok());
    const fs::path data = CopyOfTheTables(tmp), out = fs::path(tmp.path()) / "sample";
    // A number is free when it is not the value for every subsystem and no console selects its
    // records by it. Rows that go by name are passed over, as their number says nothing about a
    // subsystem.
    const auto taken = [](int n) {
        return n == kEverySubsystem ||
               std::any_of(std::begin(kConsoleRows), std::end(kConsoleRows),
                           [n](const ConsoleTableRow& row) {
                               return row.column != ConsoleColumn::kName && row.number == n;
                           });
    };
    int unused = 1;
    while (taken(unused)) ++unused;
    // The tabs on both sides make the number match as a whole field: 1 cannot be found within 11.
    const std::string from = "\t" + std::to_string(ConsoleRowOf(kEclssConsole)->number) + "\t",
                      to = "\t" + std::to_string(unused) + "\t";
    // The "is" in front ties the replacement to the column that selects the subsystem, so an equal
    // number elsewhere in the row is left alone.
    ASSERT_TRUE(EditLine(data / "consoles.tsv", "ECLSS\t", [&](std::string l) {
        return ReplaceWord(l, "\tis" + from, "\tis" + to);
    }));
    auto rows = Lines(ReadFile(data / "variables.tsv"));
    int moved = 0;
    for (auto& row : rows) {
        // Finds the second tab, after which the subsystem stands. In a row with no tab at all the
        // inner search gives npos, npos + 1 wraps to 0, and the outer search fails as well, so the
        // row is skipped.
        const size_t at = row.find('\t', row.find('\t') + 1);  // before the subsystem
        if (row.rfind("#", 0) != 0 && at != std::string::npos &&
            row.compare(at, from.size(), from) == 0) {
            row.replace(at, from.size(), to);
            ++moved;
        }
    }
    // With no record moved, the table and the records would disagree and the comparison below
    // would test something else.
    ASSERT_GT(moved, 0);
    WriteFile(data / "variables.tsv", Join(rows));
    RunResult g = RunToEnd(Launch({kPython, kDatagen + "/generate.py", "--out", out.string(),
                                   "--cache", ORVEN_DATACACHE, "--data", data.string()}),
                           kScriptMs);
    ASSERT_EQ(g.status, 0) << g.output;
    const char* eclss = files::kEclssLabels.path;
    // Equal labels show that the generator went by the number in the table: had it kept to the old
    // one, it would have found no records for this pane.
    EXPECT_TRUE(ReadFile(out / eclss) == ReadFile(fs::path(kSample) / eclss))
        << ReadFile(out / eclss);
    ExpectAccepted(Validate(out.string(), false, {"--data", data.string()}));
}

// The pane a console places its labels on is its row's: ECLSS's labels,
// said to lie on the TORQ pane, are named where they pass that pane's top.
TEST(SampleDirectory, ValidatorHoldsLabelsToThePaneOfTheirConsolesRow) {
    const ScratchDir tmp("orven-consoles");
    ASSERT_TRUE(tmp.ok());
    const fs::path data = CopyOfTheTables(tmp);
    // The tab in front keeps the console's own name, which opens the row, out of the match; just
    // the later column that names the pane changes.
    ASSERT_TRUE(EditLine(data / "consoles.tsv", "ECLSS\t",
                         [](std::string l) { return ReplaceWord(l, "\tECLSS", "\tTORQ"); }));
    RunResult r = Validate(kSample, false, {"--data", data.string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(", 13.3) lies outside the TORQ pane"), std::string::npos) << r.output;
    // The label must be measured against the new pane instead of the old one, not against both.
    EXPECT_EQ(r.output.find("outside the ECLSS pane"), std::string::npos) << r.output;
}

// Every table the validator holds the directory to is read from its data
// folder: one row of each changed there is named in what it prints.
struct TableEdit {
    // One replacement in one table, with the exit status and the text it must lead to. The sample
    // itself stays as it is, so what the validator reports comes from the changed table.
    const char* name;
    const char* table;
    const char* from;  // replaced once in the table's text
    const char* to;
    // 1 when the directory breaks the changed rule, 2 when the table itself cannot be used, as in
    // the ModelLists row, where a console lists a variable it does not gather.
    int status;
    const char* expect;
};

// The new values are chosen so that the untouched sample breaks them. With kTorqCommandRows at 10,
// for example, the block has room for 9 variables beside its end mark, while the TORQ 1 console
// gathers 62.
const TableEdit kTableEdits[] = {
    {"Readers", "readers.tsv", "kHintStatementsReader\t1048576\t274",
     "kHintStatementsReader\t1048576\t20", 1, ":1: statement longer than 20 characters"},
    {"Counts", "counts.tsv", "kHintStatements\t25", "kHintStatements\t3", 1,
     "statements, at most 3 are read"},
    {"Files", "files.tsv", "Data/ModelVariablesAll/HintStatements.dat",
     "Data/ModelVariablesAll/Statements.dat", 1, "Data/ModelVariablesAll/Statements.dat: missing"},
    {"Indexes", "indexes.tsv", "kConsoleWidth\t835", "kConsoleWidth\t300", 1,
     "T1_FUEL_FLW has no place on the Master console"},
    // what the behaviour rules make of the indexes follows them too
    {"BehaviourIndexes", "indexes.tsv", "kBioHoldLcc\t216", "kBioHoldLcc\t215", 1,
     "value index 215 must follow its command HOLDCOUNTBIO"},
    {"Commands", "commands.tsv", "GOXPRESSRELIEFCMD", "GOXRELIEFCMD", 1,
     "value index 122 must be GOXRELIEFCMD"},
    {"Blocks", "blocks.tsv", "kTorqCommandRows\t94", "kTorqCommandRows\t10", 1,
     "TORQ 1 console gathers 62 variables, its block holds 9 and the end mark"},
    {"LabelStyles", "label_styles.tsv", "T15\t", "T16\t", 1,
     "ExternalTankModelLabelingData.dat:4: label line must be a keyword"},
    {"ModelLists", "model_lists.tsv", "TORQ 1\tT1_MCC_PC", "TORQ 1\tT2_MCC_PC", 2,
     "model_lists.tsv:6: TORQ 1 lists T2_MCC_PC, which it does not gather"},
};

class TableOfTheDataFolder : public ::testing::TestWithParam<TableEdit> {};

TEST_P(TableOfTheDataFolder, HoldsTheValidatorToItsRow) {
    const TableEdit& e = GetParam();
    const ScratchDir tmp("orven-data");
    ASSERT_TRUE(tmp.ok());
    const fs::path data = CopyOfTheTables(tmp);
    std::string text = ReadFile(data / e.table);
    // The search runs over the whole text, comments included, and takes the first hit, so `from`
    // must be long enough to be found first in the row that is meant.
    const size_t at = text.find(e.from);
    // Fails when a table has been reworded, which would otherwise leave the row testing an
    // unchanged folder.
    ASSERT_NE(at, std::string::npos) << e.table << " holds no " << e.from;
    WriteFile(data / e.table, text.replace(at, std::strlen(e.from), e.to));
    RunResult r = Validate(kSample, false, {"--data", data.string()});
    EXPECT_EQ(r.status, e.status) << r.output;
    EXPECT_NE(r.output.find(e.expect), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Validator, TableOfTheDataFolder, ::testing::ValuesIn(kTableEdits),
                         [](const ::testing::TestParamInfo<TableEdit>& i) { return i.param.name; });

// The generator lays the files out where its data folder's files table says.
TEST(SampleDirectory, GeneratorWritesAFileAtThePathOfItsDataFolder) {
    const ScratchDir tmp("orven-data");
    ASSERT_TRUE(tmp.ok());
    const fs::path data = CopyOfTheTables(tmp), out = fs::path(tmp.path()) / "sample";
    const std::string moved = "Data/ModelVariablesAll/Statements.dat";
    std::string files = ReadFile(data / "files.tsv");
    const size_t at = files.find(kStatements);
    ASSERT_NE(at, std::string::npos);
    // The path changes in the copied table alone. kStatements still holds the path the tests were
    // built with, which is where the sample has the file.
    WriteFile(data / "files.tsv", files.replace(at, std::strlen(kStatements), moved));
    RunResult g = RunToEnd(Launch({kPython, kDatagen + "/generate.py", "--out", out.string(),
                                   "--cache", ORVEN_DATACACHE, "--data", data.string()}),
                           kScriptMs);
    ASSERT_EQ(g.status, 0) << g.output;
    EXPECT_TRUE(ReadFile(out / moved) == ReadFile(fs::path(kSample) / kStatements));
    // The file must have moved, not been written twice.
    EXPECT_FALSE(fs::exists(out / kStatements));
    // The validator gets the same data folder; with the project's own it would look for the
    // statements at their old path.
    ExpectAccepted(Validate(out.string(), false, {"--data", data.string()}));
}

TEST(SampleDirectory, GeneratorIsRepeatable) {
    const ScratchDir tmp("orven-sample");
    ASSERT_TRUE(tmp.ok());
    // Uses the project's own tables and the same cache option as the other generator runs, so that
    // the result can be compared with the sample byte by byte.
    RunResult r =
        RunToEnd(Launch({kPython, kDatagen + "/generate.py", "--out", tmp.path(), "--cache",
                         ORVEN_DATACACHE, "--data", std::string(ORVEN_SOURCE_DIR) + "/data"}),
                 kScriptMs);
    ASSERT_EQ(r.status, 0) << r.output;
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(kSample)) {
        if (!e.is_regular_file()) continue;
        ++files;
        // The path relative to the sample leads to the same file in the new directory.
        fs::path rel = fs::relative(e.path(), kSample);
        ASSERT_TRUE(fs::exists(tmp.path() / rel)) << rel;
        // Comparing inside EXPECT_TRUE keeps the contents, some of them whole videos, out of the
        // failure message; the path is enough.
        EXPECT_TRUE(ReadFile(e.path()) == ReadFile(tmp.path() / rel)) << rel << " differs";
    }
    // An empty or nearly empty sample would pass the loop without comparing much, so a least
    // number of files is asked for.
    EXPECT_GT(files, 20u);
}

}  // namespace

}  // namespace orven::testing
