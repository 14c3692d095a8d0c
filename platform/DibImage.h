// The BMP loader of the OpenGL panes: a Windows bitmap file (1, 4, 8, 24 or
// 32 bits a pixel, uncompressed) read into 24-bit RGB rows, bottom row
// first, each row width x 3 bytes with no padding. The record and its data
// come from malloc; the caller frees the data first, then the record.
#pragma once

#include <string>

namespace orven {

struct DibImageRec {
    int width;
    int height;
    unsigned char* data;
};

// Every field of the file is checked against the file; null with the
// reason in *error when the file cannot be read or is not such a bitmap.
DibImageRec* LoadDibImage(const char* path, std::string* error);

// As LoadDibImage, but tells the operator why in a message box. The box
// opens from the event loop once the running callback has returned, since
// a modal box runs the event loop and a draw inside it would load and fail
// again; a second failure's box waits until the first is closed. GUI
// thread only.
DibImageRec* DIBImageLoad(const char* path);

// Frees a record of either call.
void FreeDibImage(DibImageRec* image);

}  // namespace orven
