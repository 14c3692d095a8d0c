// A scene's drawing calls counted: materials, markers, blocks of each mode,
// vertices and their bounds.
#pragma once

#include <algorithm>
#include <functional>

#include "scenes/testing/gl_recorder.h"

namespace orven::scenes::testing {

struct Census {
    int materials = 0, noops = 0, lists = 0, strips = 0, ends = 0;
    int normals = 0, texcoords = 0, vertices = 0;
    // The bounds start inverted, so the first vertex replaces both on each axis. A drawing without
    // vertices leaves min at 1e9, above max.
    float min[3] = {1e9f, 1e9f, 1e9f}, max[3] = {-1e9f, -1e9f, -1e9f};
};

// The recorder is created before draw runs, so the count covers the calls of draw alone.
inline Census Count(const std::function<void()>& draw) {
    GlRecorder rec;
    draw();
    Census c;
    for (const GlCall& call : rec.Calls()) {
        switch (call.op) {
            case GlCall::kColor3f: ++c.materials; break;
            case GlCall::kNoOp: ++c.noops; break;
            // A mode other than GL_TRIANGLES counts as a strip, so lists plus strips is the number
            // of begins, to be held against ends.
            case GlCall::kBegin: (call.e[0] == GL_TRIANGLES ? c.lists : c.strips) += 1; break;
            case GlCall::kEnd: ++c.ends; break;
            case GlCall::kNormal: ++c.normals; break;
            case GlCall::kTexCoord: ++c.texcoords; break;
            case GlCall::kVertex:
                ++c.vertices;
                for (int k = 0; k < 3; ++k) {
                    c.min[k] = std::min(c.min[k], call.f[k]);
                    c.max[k] = std::max(c.max[k], call.f[k]);
                }
                break;
            default: break;
        }
    }
    return c;
}

}  // namespace orven::scenes::testing
