// The tables under data/ as the tests read them: tab-separated rows, lines
// starting with '#' skipped (the header among them).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orven::testing {

// data/ of the source tree.
inline std::string DataDir() { return std::string(ORVEN_SOURCE_DIR) + "/data"; }

inline std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '\t');) cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace orven::testing
