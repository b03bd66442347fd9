#include "gfx/FontFileReading.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    // A count of zero asks only whether the offset is inside the file (a seek): zero means it is.
    if (count == 0) return offset > stream->size ? 1 : 0;
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void closeStream(FT_Stream stream) {
    close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

}  // namespace

// Every face opened from a file name (the drawing library's, the text library's, the font configuration's
// scan of a file without a cache) comes here instead of to the font library's own FT_New_Face, which maps
// the whole file: a face read through this stream keeps in memory only the tables the font library loads
// (the character map, glyph locations and metrics), and each glyph's outline is read when it is loaded.
// Mapped, every page of the file that a glyph touched (and the pages the kernel maps around it) stayed
// resident for the process's life: most of the system family's 5 MB after a chapter of reading, and 3 MB
// of the bold CJK file for a few titles. Read, the file's pages stay in the system's cache, shared and
// reclaimable, and glyphs already drawn come from the glyph caches without reading.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    if (!path || !face) return FT_Err_Invalid_Argument;
    *face = nullptr;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<unsigned long long>(st.st_size) > 0x7fffffffULL) {
        close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* stream = new (std::nothrow) FT_StreamRec{};
    if (!stream) {
        close(fd);
        return FT_Err_Out_Of_Memory;
    }
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->descriptor.value = fd;
    stream->read = readAt;
    stream->close = closeStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // The font library closes the stream (closeStream) when the face is done with, and also when opening
    // it fails.
    return FT_Open_Face(library, &args, index, face);
}

namespace gfx::fontfiles {

bool facesAreRead() {
    // The libraries that open faces call whichever FT_New_Face the process binds first: this one, when
    // the program exports it ahead of the font library.
    return reinterpret_cast<void*>(dlsym(RTLD_DEFAULT, "FT_New_Face")) ==
           reinterpret_cast<void*>(&FT_New_Face);
}

}  // namespace gfx::fontfiles
