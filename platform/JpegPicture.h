// JPEG pictures of the sample, opened as every data file is: a FIFO or
// device at the name is refused, never waited on.
#pragma once

#include <FL/Fl_JPEG_Image.H>

namespace orven {

// The picture at `path` (the caller deletes it); an empty one (w() 0) when
// the file cannot be opened, is no regular file or holds no picture.
Fl_JPEG_Image* LoadJpegPicture(const char* path);

}  // namespace orven
