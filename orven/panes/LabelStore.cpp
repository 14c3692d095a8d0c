#include "LabelStore.h"

#include "ModelVariablesDataBase.h"
#include "RegularFile.h"
#include "RelayWatch.h"
#include "SessionEnd.h"

#include <algorithm>
#include <map>

namespace {

void Status(const std::string& line) {
    if (ModelVariablesDataBase* db = ModelVariablesDataBase::Instance()) db->Status(line);
}

struct Entry {
    FileStamp tried;  // the file as it stood at the last read, failed or not
    std::shared_ptr<const HeldLabels> held = std::make_shared<const HeldLabels>();
};

std::map<std::string, Entry>& Store() {
    static std::map<std::string, Entry> store;
    return store;
}

std::shared_ptr<const HeldLabels> Parsed(const char* path, const std::string& text) {
    auto held = std::make_shared<HeldLabels>();
    int leftOut = 0;
    held->labels = ParseLabels(text, &leftOut);
    if (leftOut > 0)
        Status(std::string(" Labelling file ") + path + " holds more than " +
               std::to_string(kMaxLabels) + " labels: " + std::to_string(leftOut) +
               " are not drawn");
    held->outline = ParseOutline(text);
    return held;
}

}  // namespace

std::optional<std::string> ReadLabellingFile(const char* path, std::string* why) {
    bool over = false;
    std::optional<std::string> text =
        ReadRegularFile(path, static_cast<size_t>(kMaxLabelFileBytes), &over, why);
    if (over)
        Status(std::string(" Labelling file ") + path + " is over " +
               std::to_string(kMaxLabelFileBytes / 1024) + " KB: only its first " +
               std::to_string(kMaxLabelFileBytes / 1024) + " KB are read");
    return text;
}

std::shared_ptr<const HeldLabels> HeldLabelsOf(const char* path) {
    auto [at, first] = Store().try_emplace(path);
    Entry& e = at->second;
    // Stamped before it is read: a change during the read shows next time.
    const FileStamp stamp = StampOf(path);
    if (!first && stamp == e.tried) return e.held;
    e.tried = stamp;
    std::string why;
    const std::optional<std::string> read = ReadLabellingFile(path, &why);
    if (!read) {
        // With the working directory removed its files went with it: the
        // status console has named that, and the panes go without labels.
        if (first && !relaywatch::WorkingDirectoryGone())
            EndSessionForFile(path, why);
        else if (!first && why == kNotRegularFile)
            Status(std::string(" Labelling file ") + path +
                   " is not a regular file: its labels stay as they were");
        return e.held;
    }
    if (!first &&
        static_cast<long long>(read->size()) < std::min<long long>(stamp.size, kMaxLabelFileBytes))
        return e.held;
    e.held = Parsed(path, *read);
    return e.held;
}
