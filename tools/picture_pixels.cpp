// Writes C++ source that holds pictures as pixels ready to draw, for
// ui/picture_pixels.h: run by the build, once for each change of a picture.
//
//   velarin-picture-pixels OUTPUT.cpp ARRAY FILE.png [FILE.png...]
//
// OUTPUT.cpp defines `const PicturePixels ARRAY[]` with one entry for each
// FILE, in the order given, each image's pixels as ARGB words, not premultiplied.

#include <QFileInfo>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fputs("usage: velarin-picture-pixels OUTPUT.cpp ARRAY FILE.png [FILE.png...]\n",
                   stderr);
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by velarin-picture-pixels; do not edit.\n"
                      "#include \"picture_pixels.h\"\n\nnamespace\n{\n\n");
    QList<QSize> sizes;
    for (int i = 3; i < argc; ++i) {
        const QImage image =
            QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "velarin-picture-pixels: cannot read %s\n", argv[i]);
            std::fclose(out);
            std::remove(argv[1]);
            return 1;
        }
        sizes.append(image.size());
        std::fprintf(out, "// %s\nconstexpr quint32 picture%d[] = {",
                     qPrintable(QFileInfo(QString::fromLocal8Bit(argv[i])).fileName()), i - 3);
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                std::fprintf(out, "%s0x%08x,", x % 8 ? "" : "\n    ", unsigned(row[x]));
        }
        std::fprintf(out, "\n};\n\n");
    }
    std::fprintf(out, "} // namespace\n\nconst PicturePixels %s[%lld] = {\n", argv[2],
                 static_cast<long long>(sizes.size()));
    for (qsizetype i = 0; i < sizes.size(); ++i)
        std::fprintf(out, "    {%d, %d, picture%lld},\n", sizes[i].width(), sizes[i].height(),
                     static_cast<long long>(i));
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
