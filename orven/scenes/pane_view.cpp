#include "pane_view.h"

#include "gl_api.h"
#include "scene.h"

namespace orven::scenes {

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
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, dy, zoom - 500);
    glPushMatrix();
    glRotatef(rotx, 1, 0, 0);
    glRotatef(roty, 0, 1, 0);
    scene.Draw(model_type);
    glPopMatrix();
}

}  // namespace orven::scenes
