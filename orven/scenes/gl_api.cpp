/*
 * Keeps one pointer to the call table in use, starting at the OpenGL library's, so a swap reaches
 * whoever next calls Gl().
 */
#include "gl_api.h"

namespace orven::scenes {
namespace {

void NoOpMarker() {}

const GlApi kOpenGl = {
    glColorMaterial, glMaterialf, glMaterialfv, glColor3f,  glBegin,
    glEnd,           glNormal3f,  glTexCoord2f, glVertex3f, NoOpMarker,
};

const GlApi* current = &kOpenGl;

}  // namespace

const GlApi& Gl() { return *current; }
const GlApi& OpenGlApi() { return kOpenGl; }
void UseGlApi(const GlApi& api) { current = &api; }

}  // namespace orven::scenes
