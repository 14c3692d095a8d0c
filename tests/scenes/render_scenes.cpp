// Draws a scene off-screen as its console's pane does and writes a PNG:
//   scenes_render OUT.png [type [width height [rotx roty [zoom]]]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenes/testing/headless_gl.h"

// Reads the arguments, opens an off-screen context, draws one pane view into it and saves the
// pixels. The context has to be open before DrawPaneView and is kept until its pixels and renderer
// name have been read. Bad arguments return 2, a failed context or file 1.
int main(int argc, char** argv) {
    using namespace orven::scenes::testing;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [type [width height [rotx roty [zoom]]]]\n",
                     argv[0]);
        return 2;
    }
    const int type = argc > 2 ? std::atoi(argv[2]) : 1;
    // Sizes count only as a pair: with a width but no height argc is 4, and both stay 640.
    const int w = argc > 4 ? std::atoi(argv[3]) : 640, h = argc > 4 ? std::atoi(argv[4]) : 640;
    const float rotx = argc > 6 ? std::strtof(argv[5], nullptr) : 0;
    const float roty = argc > 6 ? std::strtof(argv[6], nullptr) : 0;
    const float zoom = argc > 7 ? std::strtof(argv[7], nullptr) : 0;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }
    std::string why;
    auto gl = HeadlessGl::Open(w, h, &why);
    if (!gl) {
        std::fprintf(stderr, "no off-screen OpenGL: %s\n", why.c_str());
        return 1;
    }
    DrawPaneView(w, h, type, rotx, roty, zoom);
    if (!WritePng(argv[1], w, h, gl->ReadRgb())) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: type %d, %dx%d, renderer %s\n", argv[1], type, w, h, gl->Renderer());
    return 0;
}
