// The BMP loader with its error box, as the panes call it.
#include "DibImage.h"
#include "MessageBox.h"

DibImageRec* DIBImageLoad(const char* path) {
    std::string error;
    DibImageRec* image = LoadDibImage(path, &error);
    if (!image) {
        std::string text = std::string("Cannot load ") + (path ? path : "") + ": " + error + ".";
        msgbox::Show("Bitmap Load Error", text.c_str());
    }
    return image;
}
