// A recording stand-in for the OpenGL calls of the meshes, so a test sees the
// exact call stream without a GL context.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "scenes/gl_api.h"
#include "scenes/mesh.h"

namespace orven::scenes::testing {

struct GlCall {
    enum Op {
        kColorMaterial,
        kMaterialf,
        kMaterialfv,
        kColor3f,
        kBegin,
        kEnd,
        kNormal,
        kTexCoord,
        kVertex,
        kNoOp
    };
    Op op;
    GLenum e[2];  // enum arguments
    float f[3];  // float arguments (the first three components of a vector)

    bool operator==(const GlCall& o) const;
};

std::string Describe(const GlCall& c);

// Installs itself in place of OpenGL while it lives; one at a time.
class GlRecorder {
  public:
    GlRecorder();
    ~GlRecorder();
    GlRecorder(const GlRecorder&) = delete;
    GlRecorder& operator=(const GlRecorder&) = delete;

    const std::vector<GlCall>& Calls() const;
    void Clear();
};

// The calls the mesh convention prescribes for a record, written out on its
// own so that the shared drawing routine can be held against it.
std::vector<GlCall> ConventionCalls(const ModelMesh& mesh);

// Draws a mesh entry point twice under a recorder: empty when both call
// streams are the convention's calls for the mesh's record, else what differs.
std::string CallStreamFault(MeshEntry entry, const ModelMesh& mesh);

}  // namespace orven::scenes::testing
