#include "Background.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Tiled_Image.H>

#include <cstdint>
#include <string>
#include <vector>

namespace orven {

namespace {

constexpr int kSide = 100;

// None and sixteen greys; the weights make #D9D9D9, #D2D2D2, #DCDCDC and
// #D6D6D6 the most frequent.
struct Grey {
    char code;
    const char* colour;
    int weight;
};
constexpr Grey kGreys[] = {
    {'a', "#DCDCDC", 12}, {'b', "#D9D9D9", 16}, {'c', "#E4E4E4", 3}, {'d', "#DFDFDF", 5},
    {'e', "#CECECE", 4},  {'f', "#D2D2D2", 14}, {'g', "#C8C8C8", 2}, {'h', "#CACACA", 3},
    {'i', "#C4C4C4", 2},  {'j', "#BEBEBE", 1},  {'k', "#D4D4D4", 8}, {'l', "#E8E8E8", 2},
    {'m', "#D6D6D6", 12}, {'n', "#C6C6C6", 2},  {'o', "#B2B2B2", 1}, {'p', "#E2E2E2", 3},
};

// XPM lines of the picture: header, colours, rows. A fixed generator makes
// the same irregular speckle on every run.
const std::vector<std::string>& XpmLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> l;
        l.push_back("100 100 17 1");
        l.push_back("  c None");
        int total = 0;
        for (const Grey& g : kGreys) {
            l.push_back(std::string(1, g.code) + " c " + g.colour);
            total += g.weight;
        }
        uint32_t state = 0x2545F491u;
        for (int row = 0; row < kSide; ++row) {
            std::string r;
            for (int col = 0; col < kSide; ++col) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                int pick = static_cast<int>(state % static_cast<uint32_t>(total));
                for (const Grey& g : kGreys) {
                    if (pick < g.weight) {
                        r.push_back(g.code);
                        break;
                    }
                    pick -= g.weight;
                }
            }
            l.push_back(r);
        }
        return l;
    }();
    return lines;
}

}  // namespace

Fl_Image* BackgroundTile() {
    static Fl_Image* tile = [] {
        static std::vector<const char*> data;
        for (const std::string& line : XpmLines()) data.push_back(line.c_str());
        // Tile size 0 x 0: the tiles cover whatever area the label gets.
        return new Fl_Tiled_Image(new Fl_Pixmap(data.data()), 0, 0);
    }();
    return tile;
}

}  // namespace orven
