/*
 * Reads a model file and prints it on standard output, one line for each variable. CheckModel
 * switches stdout to full buffering, has ReadModel parse the file into a ModelDef and passes that
 * to PrintVerdict. A refused file yields only the parser's reason, also on stdout, and status 1.
 * The buffer must be installed before anything is printed, hence BufferOutput comes first.
 */
#include "Verdict.h"

#include <cstdio>
#include <string>

#include "Model.h"

namespace orven::modelhost {

// Printed a variable at a time, so that a large model is never held twice.
void PrintVerdict(const ModelDef& def) {
    std::string out = "indexes " + std::to_string(def.count) + "\n";
    if (def.named) out += "model " + def.name + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    const auto calm = CalmReach(def);
    for (int i : def.order) {
        const VarDef& v = def.vars[static_cast<std::size_t>(i)];
        out = std::to_string(v.line) + " " + std::to_string(v.index) + " " + v.name + " " +
              std::to_string(v.kind) + " " + FileNumber(v.initial) + " " + MotionWord(v.motion);
        const double numbers[] = {v.a, v.b, v.c};
        // The row grows with the motion; the loop needs MotionNumbers to give at most 3, the size
        // of the array.
        for (std::size_t k = 0; k < MotionNumbers(v.motion); ++k)
            out += " " + FileNumber(numbers[k]);
        out += " ; " + (v.source.empty() ? "-" : v.source) + " ; ";
        for (std::size_t u = 0; u < v.upsets.size(); ++u)
            out += (u ? " " : "") + v.upsets[u].trigger + " " + FileNumber(v.upsets[u].rate) + " " +
                   FileNumber(v.upsets[u].target);
        out += v.upsets.empty() ? "- ; " : " ; ";
        for (std::size_t g = 0; g < v.gates.size(); ++g) out += (g ? " " : "") + v.gates[g];
        out += " ; " + (v.scale.empty() ? "-" : v.scale + " " + FileNumber(v.scale_full));
        const auto& [low, high] = calm[static_cast<std::size_t>(i)];
        out += " ; " + FileNumber(low) + " " + FileNumber(high) + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
}

void BufferOutput() {
    // Static because stdio goes on using the buffer after this function returns, up to the last
    // flush at exit.
    static char out[1 << 20];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);
}

bool ReadModel(const std::string& file, ModelDef& def) {
    std::string err;
    if (ParseModelFile(file, def, err)) return true;
    std::printf("%s\n", err.c_str());
    return false;
}

int CheckModel(const std::string& file) {
    BufferOutput();
    ModelDef def;
    if (!ReadModel(file, def)) return 1;
    PrintVerdict(def);
    return 0;
}

}  // namespace orven::modelhost
