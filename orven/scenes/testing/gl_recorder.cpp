/*
 * Swaps the scenes' OpenGL function table for one that appends the calls to a list, and compares
 * that list with the calls worked out directly from a mesh record. The table's functions capture
 * nothing, so they reach the list through file-level state, which two recorders would share.
 * CallStreamFault joins both halves: it builds the expected stream, draws twice under one recorder
 * and describes the first difference.
 */
#include "gl_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orven::scenes::testing {
namespace {

// Null while no recorder is installed; Put then drops the call.
std::vector<GlCall>* sink = nullptr;

void Put(GlCall::Op op, GLenum e0, GLenum e1, float a, float b, float c) {
    if (sink) sink->push_back({op, {e0, e1}, {a, b, c}});
}

// The entries are positional, so their order has to follow the members of GlApi.
const GlApi kRecording = {
    [](GLenum face, GLenum mode) { Put(GlCall::kColorMaterial, face, mode, 0, 0, 0); },
    [](GLenum face, GLenum pname, GLfloat v) { Put(GlCall::kMaterialf, face, pname, v, 0, 0); },
    [](GLenum face, GLenum pname, const GLfloat* v) {
        // Reads three floats from the pointer; a fourth component, such as a specular alpha, is
        // not recorded and so is never compared.
        Put(GlCall::kMaterialfv, face, pname, v[0], v[1], v[2]);
    },
    [](GLfloat r, GLfloat g, GLfloat b) { Put(GlCall::kColor3f, 0, 0, r, g, b); },
    [](GLenum mode) { Put(GlCall::kBegin, mode, 0, 0, 0, 0); },
    [] { Put(GlCall::kEnd, 0, 0, 0, 0, 0); },
    [](GLfloat x, GLfloat y, GLfloat z) { Put(GlCall::kNormal, 0, 0, x, y, z); },
    [](GLfloat s, GLfloat t) { Put(GlCall::kTexCoord, 0, 0, s, t, 0); },
    [](GLfloat x, GLfloat y, GLfloat z) { Put(GlCall::kVertex, 0, 0, x, y, z); },
    [] { Put(GlCall::kNoOp, 0, 0, 0, 0, 0); },
};

std::vector<GlCall> recorded;

}  // namespace

// The floats are compared by their bytes, so 0.0f and -0.0f count as different while two NaNs with
// the same bits count as equal.
bool GlCall::operator==(const GlCall& o) const {
    return op == o.op && e[0] == o.e[0] && e[1] == o.e[1] && std::memcmp(f, o.f, sizeof f) == 0;
}

std::string Describe(const GlCall& c) {
    // Indexed by op, so the names must stay in the order of GlCall::Op.
    static const char* const kNames[] = {"ColorMaterial", "Materialf", "Materialfv", "Color3f",
                                         "Begin",         "End",       "Normal3f",   "TexCoord2f",
                                         "Vertex3f",      "NoOp"};
    char text[160];
    // Nine significant digits tell any two different floats apart, so a difference in the last bit
    // still shows in the text.
    std::snprintf(text, sizeof text, "%s(0x%x, 0x%x; %.9g, %.9g, %.9g)", kNames[c.op], c.e[0],
                  c.e[1], c.f[0], c.f[1], c.f[2]);
    return text;
}

GlRecorder::GlRecorder() {
    recorded.clear();
    sink = &recorded;
    UseGlApi(kRecording);
}

GlRecorder::~GlRecorder() {
    UseGlApi(OpenGlApi());
    sink = nullptr;
}

const std::vector<GlCall>& GlRecorder::Calls() const { return recorded; }
void GlRecorder::Clear() { recorded.clear(); }

std::vector<GlCall> ConventionCalls(const ModelMesh& mesh) {
    std::vector<GlCall> out;
    const GLenum both = GL_FRONT_AND_BACK;
    for (size_t r = 0; r < mesh.runs.size(); ++r) {
        const MeshMaterial& m = mesh.runs[r].material;
        out.push_back({GlCall::kColorMaterial, {both, GL_AMBIENT_AND_DIFFUSE}, {0, 0, 0}});
        out.push_back({GlCall::kMaterialf, {both, GL_SHININESS}, {m.shininess, 0, 0}});
        out.push_back({GlCall::kMaterialfv, {both, GL_SPECULAR}, {m.sr, m.sg, m.sb}});
        out.push_back({GlCall::kColor3f, {0, 0}, {m.r, m.g, m.b}});
        // The no-op is expected once per mesh, after the first run's material and before its first
        // block.
        if (r == 0) out.push_back({GlCall::kNoOp, {0, 0}, {0, 0, 0}});
        for (const MeshPrimitive& block : mesh.runs[r].blocks) {
            out.push_back({GlCall::kBegin, {block.mode, 0}, {0, 0, 0}});
            for (const MeshVertex& v : block.vertices) {
                out.push_back({GlCall::kNormal, {0, 0}, {v.normal[0], v.normal[1], v.normal[2]}});
                if (mesh.textured)
                    out.push_back({GlCall::kTexCoord, {0, 0}, {v.tex[0], v.tex[1], 0}});
                out.push_back({GlCall::kVertex, {0, 0}, {v.pos[0], v.pos[1], v.pos[2]}});
            }
            out.push_back({GlCall::kEnd, {0, 0}, {0, 0, 0}});
        }
    }
    return out;
}

std::string CallStreamFault(MeshEntry entry, const ModelMesh& mesh) {
    const std::vector<GlCall> want = ConventionCalls(mesh);
    GlRecorder rec;
    // The second pass shows whether a repeated draw still sends the same stream, for instance
    // after the first one has built the mesh.
    for (const char* draw : {"first", "second"}) {
        rec.Clear();
        entry();
        const std::vector<GlCall>& got = rec.Calls();
        const size_t n = std::min(got.size(), want.size());
        size_t at = 0;
        while (at < n && got[at] == want[at]) ++at;
        // Equal prefixes are not enough, the lengths must match too. With 5 calls recorded, 7
        // wanted and the first five equal, at stops at 5 and the message reads "(none) instead of"
        // the sixth wanted call.
        if (at == n && got.size() == want.size()) continue;
        return std::string(draw) + " draw, call " + std::to_string(at) + ": " +
               (at < got.size() ? Describe(got[at]) : "(none)") + " instead of " +
               (at < want.size() ? Describe(want[at]) : "(none)");
    }
    return {};
}

}  // namespace orven::scenes::testing
