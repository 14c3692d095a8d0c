/*
 * Sets up lit drawing and draws a scene under a model-view transform, either directly or from a
 * cached display list. Both DrawTurnedScene forms go through Turned and differ only in the
 * callback that issues the scene. SetUpLitState also clears the buffers, so it has to run before
 * the scene is drawn.
 */
#include "pane_view.h"

#include "gl_api.h"
#include "scene.h"

namespace orven::scenes {

namespace {

template <typename DrawScene>
void Turned(float dy, float rotx, float roty, float zoom, DrawScene&& draw) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL applies the last matrix to a vertex first: the turn about y, then the one about x,
    // then this shift.
    glTranslatef(0, dy, zoom - 500);
    glPushMatrix();
    glRotatef(rotx, 1, 0, 0);
    glRotatef(roty, 0, 1, 0);
    draw();
    glPopMatrix();
}

}  // namespace

void SetUpLitState() {
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
}

void DrawTurnedScene(ModelScene& scene, int model_type, float dy, float rotx, float roty,
                     float zoom) {
    Turned(dy, rotx, roty, zoom, [&] { scene.Draw(model_type); });
}

void SceneList::Draw(ModelScene& scene, int model_type, unsigned context) {
    if (list_ == 0 || context_ != context || type_ != model_type) {
        // A list of another context is gone with it (or is that context's
        // to free); one of this context is replaced.
        if (list_ != 0 && context_ == context) glDeleteLists(list_, 1);
        list_ = glGenLists(1);
        context_ = context;
        type_ = model_type;
        // With no list to be had the scene is drawn directly, and the zero makes the next call try
        // again.
        if (list_ == 0) {
            scene.Draw(model_type);
            return;
        }
        ++compiles_;
        // GL_COMPILE records without drawing, so the call below is what shows the scene.
        glNewList(list_, GL_COMPILE);
        scene.Draw(model_type);
        glEndList();
    }
    glCallList(list_);
}

void SceneList::Release() {
    if (list_ != 0) glDeleteLists(list_, 1);
    list_ = 0;
}

void DrawTurnedScene(SceneList& list, ModelScene& scene, int model_type, unsigned context, float dy,
                     float rotx, float roty, float zoom) {
    Turned(dy, rotx, roty, zoom, [&] { list.Draw(scene, model_type, context); });
}

}  // namespace orven::scenes
