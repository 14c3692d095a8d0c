// How a failed check names the labelling store's stamps and outcomes:
// GoogleTest finds these by the types' namespace, and would otherwise show
// their bytes.
#pragma once

#include "LabelFile.h"
#include "LabelStore.h"

#include <ostream>

namespace orven {

inline void PrintTo(const FileStamp& s, std::ostream* os) {
    *os << "{device " << s.device << ", inode " << s.inode << ", size " << s.size << ", mtime "
        << s.mtimeNs << " ns, ctime " << s.ctimeNs << " ns}";
}

inline void PrintTo(LabelReadRule::Outcome o, std::ostream* os) {
    using Outcome = LabelReadRule::Outcome;
    switch (o) {
        case Outcome::Take: *os << "Take"; return;
        case Outcome::Keep: *os << "Keep"; return;
        case Outcome::Wait: *os << "Wait"; return;
        case Outcome::End: *os << "End"; return;
    }
    *os << "Outcome " << static_cast<int>(o);
}

}  // namespace orven
