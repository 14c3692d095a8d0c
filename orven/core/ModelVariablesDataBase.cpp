// Construction, clearing, the data base file reader and the name search.
#include "ModelVariablesDataBase.h"

#include "Consoles.h"
#include "DataFields.h"
#include "RegularFile.h"
#include "Tamsel.h"
#include "TamselTables.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

namespace orven {

namespace {

// Holds the model variables in memory: fills them from a text file, lends them to threads one
// value at a time, and looks names up in a sorted directory. ReadDataBaseFile fetches the text,
// ReadDataBaseText splits it into numbered fields, and StoreField puts each one into the record
// that the line's first field chose. The name directory has to be attached before the read, which
// uses it to mark records and then detaches it. Clear comes before a read, because the read adds
// to the tables and index lists without emptying them.
constexpr int kLineChars = files::kDataBase.line;  // characters of a line that count
constexpr int kFieldChars = files::kDataBase.field;  // characters of a field that count
// Fields count from 1. Field 1, the value index, is handled by the reader itself, 2 to 26 go to
// StoreField, and anything later on the line is ignored.
constexpr int kFields = 26;

// A value index field: decimal digits only, naming a record.
bool IsValueIndex(const char* text) {
    // An empty field is refused here, as the loop below would let it through. A sign or a trailing
    // letter fails too: "-1" and "12a" name no record.
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    return fields::Int(text) < kModelRecords;
}

// A name field: printable characters only.
bool IsName(const char* text) {
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (!std::isgraph(static_cast<unsigned char>(*p))) return false;
    return true;
}

}  // namespace

ModelVariablesDataBase* ModelVariablesDataBase::Instance() {
    // Built once, on the first call. If memory runs out the pointer stays null for the rest of the
    // run and is not tried again, so callers test it.
    static ModelVariablesDataBase* instance = new (std::nothrow) ModelVariablesDataBase();
    return instance;
}

ModelVariablesDataBase::ModelVariablesDataBase() {
    std::memset(records, 0, sizeof records);
    std::memset(blink, 0, sizeof blink);
    std::memset(lineTable, 0, sizeof lineTable);
    std::memset(inverseLineTable, 0, sizeof inverseLineTable);
    std::memset(hintStartTime, 0, sizeof hintStartTime);
    std::memset(hintDelay, 0, sizeof hintDelay);
    std::memset(hintStep, 0, sizeof hintStep);
    std::memset(hintStartFrame, 0, sizeof hintStartFrame);
    std::memset(hintEndFrame, 0, sizeof hintEndFrame);
    ResetSettings();
}

// Kept apart from the zeroing of the arrays because some defaults are not zero. Clear does not
// call it, so the settings outlast a new read of the data base file.
void ModelVariablesDataBase::ResetSettings() {
    for (int s = 0; s < kSettingSlots; ++s) {
        settings.blinkData[s] = 1;
        settings.commandLine[s] = 1;
        settings.dataIndexesList[s] = 0;
        settings.dataIndexesSchematic[s] = 0;
        settings.speech[s] = 0;
        settings.alertPeriod[s] = 10;
    }
}

float ModelVariablesDataBase::RecordValue(int valueIndex) const {
    if (valueIndex < 0 || valueIndex >= kModelRecords) return 0.0f;
    // atomic_ref takes no const object; the load does not write.
    auto& value = const_cast<float&>(records[valueIndex].value);
    // Relaxed order keeps a single value whole while another thread stores it, but promises
    // nothing about the order in which two different records are seen to change.
    return std::atomic_ref<float>(value).load(std::memory_order_relaxed);
}

void ModelVariablesDataBase::StoreRecordValue(int valueIndex, float value) {
    if (valueIndex < 0 || valueIndex >= kModelRecords) return;
    std::atomic_ref<float>(records[valueIndex].value).store(value, std::memory_order_relaxed);
}

uint16_t ModelVariablesDataBase::BlinkFlag(int valueIndex) const {
    if (valueIndex < 0 || valueIndex >= kModelRecords) return 0;
    auto& flag = const_cast<uint16_t&>(blink[valueIndex]);
    return std::atomic_ref<uint16_t>(flag).load(std::memory_order_relaxed);
}

void ModelVariablesDataBase::SetBlinkFlag(int valueIndex, uint16_t flag) {
    if (valueIndex < 0 || valueIndex >= kModelRecords) return;
    std::atomic_ref<uint16_t>(blink[valueIndex]).store(flag, std::memory_order_relaxed);
}

uint16_t ModelVariablesDataBase::FlipBlinkFlag(int valueIndex) {
    if (valueIndex < 0 || valueIndex >= kModelRecords) return 0;
    std::atomic_ref<uint16_t> flag(blink[valueIndex]);
    uint16_t was = flag.load(std::memory_order_relaxed);
    // A failed exchange reloads was, so the new flag is worked out again from what another thread
    // just stored. The caller gets the flag as it stood before the flip: 0 returned means it is
    // now 1, and any other value means it is now 0.
    while (!flag.compare_exchange_weak(was, was ? 0 : 1, std::memory_order_relaxed)) {}
    return was;
}

void ModelVariablesDataBase::Status(const std::string& line) {
    if (statusSink_) {
        statusSink_->AddLine(line.c_str());
        return;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void ModelVariablesDataBase::Clear() {
    std::memset(records, 0, sizeof records);
    std::memset(blink, 0, sizeof blink);
    std::memset(lineTable, 0, sizeof lineTable);
    std::memset(inverseLineTable, 0, sizeof inverseLineTable);
    // Field 4 appends to these lists, so a second read without this would list each record twice.
    lccIndexes.clear();
    otherIndexes.clear();
}

void ModelVariablesDataBase::StoreField(int field, int line, const char* text) {
    // The record is reached through the line's value index, so field 1 must already have set
    // lineTable for this line.
    ModelVariableRecord& r = records[lineTable[line]];
    switch (field) {
        case 2: r.subsystem = fields::Int(text); break;
        case 3: r.altView = fields::Int(text); break;
        case 4: {
            fields::Copy(r.name, sizeof r.name, text);
            (ShowsOn(r, kMasterLccConsole) ? lccIndexes : otherIndexes).push_back(r.index);
            // Without a directory the record keeps discrete and output at the 0 that Clear gave
            // them. The search takes the last position, not the count, hence the minus one.
            if (nameDirectory && modelNameCount > 0) {
                int pos = FindRealIndexByNameQuiet(r.name, nameDirectory, modelNameCount - 1);
                if (pos >= 0 && pos < modelNameCount) {
                    if (nameDirectory[pos].Continuous == 0) r.discrete = 1;
                    if (nameDirectory[pos].IO == 1) r.output = 1;
                }
            }
            break;
        }
        case 5: r.masterX = fields::Int(text); break;
        case 6: r.masterY = fields::Int(text); break;
        case 7: r.masterW = fields::Int(text); break;
        case 8: r.masterH = fields::Int(text); break;
        case 9: r.masterHitX = fields::Int(text); break;
        case 10: r.masterHitY = fields::Int(text); break;
        case 11: fields::Copy(r.unit, sizeof r.unit, text); break;
        case 12: r.labelX = fields::Float(text); break;
        case 13: r.labelY = fields::Float(text); break;
        case 14: r.hitX = fields::Int(text); break;
        case 15: r.hitY = fields::Int(text); break;
        case 16: r.format = fields::Float(text); break;
        case 17: r.labelXAlt = fields::Float(text); break;
        case 18: r.labelYAlt = fields::Float(text); break;
        case 19: r.hitXAlt = fields::Int(text); break;
        case 20: r.hitYAlt = fields::Int(text); break;
        case 21: r.formatAlt = fields::Float(text); break;
        case 22: r.failLow = fields::Float(text); break;
        case 23: r.low = fields::Float(text); break;
        case 24: r.high = fields::Float(text); break;
        case 25: r.failHigh = fields::Float(text); break;
        case 26: {
            fields::Copy(r.spokenName, sizeof r.spokenName, text);
            // Blanks separate fields in the file, so a spoken name of several words is written
            // with hyphens: "CABIN-FAN" becomes "CABIN FAN".
            for (char* p = r.spokenName; *p; ++p)
                if (*p == '-') *p = ' ';
            break;
        }
        default: break;
    }
}

Result<void> ModelVariablesDataBase::ReadDataBaseFile() {
    bool over = false;
    const Result<std::string> text =
        ReadRegularFile(kDataBaseFile, static_cast<size_t>(kMaxDataBaseFileBytes), &over);
    if (text) ReadDataBaseText(*text);
    if (over)
        Status(std::string(" Data base file ") + kDataBaseFile + " is over " +
               std::to_string(kMaxDataBaseFileBytes / 1024) + " KB: only its first " +
               std::to_string(kMaxDataBaseFileBytes / 1024) + " KB are read");
    // The directory is needed only while names are being stored, so it is released here whether or
    // not the file could be read. Nulling the pointer keeps later code off the detached memory;
    // another read needs a new attach to mark its records.
    if (nameDirectory) ShmDetachP(const_cast<RealIndexTableEntry*>(nameDirectory));
    nameDirectory = nullptr;
    if (!text) return text.failure();
    return {};
}

void ModelVariablesDataBase::ReadDataBaseText(const std::string& text) {
    int line = 0;  // data line being filled
    bool separator = false;  // not reset per line: blanks after a blank are skipped
    char field[kFieldChars + 1];
    int fieldLen = 0;
    int fieldNo = 1;
    bool skipLine = false;  // a value index out of range: the line is dropped
    bool cut = false;  // rest of the line after '#'
    int lineChars = 0;
    // Lines with a whole value index and a name: none, and the file is
    // said to hold nothing the consoles can use (empty, or not text).
    int usableLines = 0;
    bool indexed = false;
    bool named = false;

    auto endField = [&]() {
        field[fieldLen] = '\0';
        if (fieldNo == 1) indexed = IsValueIndex(field);
        if (fieldNo == 4) named = indexed && IsName(field);
        // Once kModelRecords data lines are filled, further ones store nothing, so line is not
        // used as an index past that count.
        if (!skipLine && line < kModelRecords && fieldNo <= kFields) {
            if (fieldNo == 1) {
                long v = fields::Int(field);
                if (v < 0 || v >= kModelRecords) {
                    skipLine = true;
                } else {
                    lineTable[line] = static_cast<int>(v);
                    inverseLineTable[v] = line;
                    records[v].index = static_cast<int>(v);
                }
            } else {
                StoreField(fieldNo, line, field);
            }
        }
        fieldLen = 0;
    };

    for (const char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            if (!cut && !separator) {
                endField();
                // A dropped line does not advance the count, so the next good line takes its slot
                // and lineTable has no gaps.
                if (!skipLine && line < kModelRecords) ++line;
            }
            if (named) ++usableLines;
            indexed = named = false;
            fieldNo = 1;
            fieldLen = 0;
            cut = false;
            skipLine = false;
            lineChars = 0;
            continue;
        }
        // A carriage return of a line end is no character of the line;
        // characters past the line's length and after a '#' do not count.
        if (c == '\r' || cut || ++lineChars > kLineChars) continue;
        if (c == '#') {
            // The field being gathered is thrown away, while those already ended by a blank stay
            // stored. "ABC #x" keeps ABC, but "ABC#x" loses it.
            cut = true;
            fieldLen = 0;
        } else if (c == ' ') {
            // A run of blanks counts as one separator, so columns may be padded without shifting
            // the field numbers.
            if (separator) continue;
            endField();
            separator = true;
            ++fieldNo;
        } else {
            // Characters beyond kFieldChars are dropped, which leaves the last element of the
            // buffer for the terminator that endField writes.
            if (fieldLen < kFieldChars) field[fieldLen++] = static_cast<char>(c);
            separator = false;
        }
    }
    if (usableLines == 0) Status(std::string(" NO USABLE VARIABLE LINES IN ") + kDataBaseFile);
}

// Binary search that needs the directory sorted by ModelName in strncmp order. highest is the last
// valid position, not the count, and the result is the entry's Offset rather than its position, or
// -1 when the name is absent.
int ModelVariablesDataBase::FindDVSIndex(const char* name, const RealIndexTableEntry* directory,
                                         int highest) {
    if (!name || !directory || highest < 0) return -1;
    auto cmp = [name](const RealIndexTableEntry& e) {
        return std::strncmp(name, e.ModelName, sizeof e.ModelName);
    };
    int low = 0, high = highest;
    for (;;) {
        int mid = low + (high - low) / 2;
        int c = cmp(directory[mid]);
        if (c == 0) return directory[mid].Offset;
        // Tested after the compare so that the last remaining entry is still looked at. With
        // highest 4 and a name after all entries, mid goes 2, 3, 4 and the search then ends with
        // -1.
        if (low >= high) return -1;
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
}

}  // namespace orven
