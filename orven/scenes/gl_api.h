// The few OpenGL entry points the meshes call, reached through one table so
// that a test can put a recording stand-in in place of the OpenGL library.
#pragma once

#include <GL/gl.h>

namespace orven::scenes {

struct GlApi {
    void (*ColorMaterial)(GLenum face, GLenum mode);
    void (*Materialf)(GLenum face, GLenum pname, GLfloat value);
    void (*Materialfv)(GLenum face, GLenum pname, const GLfloat* values);
    void (*Color3f)(GLfloat r, GLfloat g, GLfloat b);
    void (*Begin)(GLenum mode);
    void (*End)();
    void (*Normal3f)(GLfloat x, GLfloat y, GLfloat z);
    void (*TexCoord2f)(GLfloat s, GLfloat t);
    void (*Vertex3f)(GLfloat x, GLfloat y, GLfloat z);
    // The mesh convention's empty marker call; the OpenGL table's does nothing.
    void (*NoOp)();
};

// The table in use; the OpenGL library's unless a stand-in was installed.
const GlApi& Gl();
// The table that calls the OpenGL library.
const GlApi& OpenGlApi();
// Installs a table (it must outlive its use); OpenGlApi() restores the default.
void UseGlApi(const GlApi& api);

}  // namespace orven::scenes
