/*
 * On Linux, advises the kernel to drop the whole pages inside each car and icon picture; elsewhere
 * the call does nothing.
 */
#include "picture_pixels.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace
{

// Only the pages that lie wholly inside the picture: the data beside it stays.
void releasePages(const PicturePixels &picture)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(picture.words);
    const std::uintptr_t end =
        begin + std::uintptr_t(picture.width) * std::uintptr_t(picture.height) * 4;
    // The start rounds up, the end down: with 4096-byte pages, 4100 to 12300 becomes 8192 to
    // 12288.
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = end & ~(page - 1);
    // A 1024-byte icon may span no whole page; last - first could then wrap to a huge length.
    if (first < last)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
}

} // namespace
#endif

void releasePicturePages()
{
#ifdef Q_OS_LINUX
    for (const PicturePixels &picture : carPictures)
        releasePages(picture);
    for (const PicturePixels &picture : iconPictures)
        releasePages(picture);
#endif
}
