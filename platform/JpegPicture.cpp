#include "JpegPicture.h"

#include "RegularFile.h"

#include <unistd.h>

#include <string>

namespace orven {

Fl_JPEG_Image* LoadJpegPicture(const char* path) {
    const int fd = path ? OpenRegularFile(path).value_or(-1) : -1;
    // The toolkit reads by name: it is given the name of the file already
    // checked, so whatever stands at `path` meanwhile is never opened. No
    // name at all gives the empty picture.
    const std::string name = fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
    auto* picture = new Fl_JPEG_Image(name.c_str());
    if (fd >= 0) close(fd);
    return picture;
}

}  // namespace orven
