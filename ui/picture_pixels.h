#pragma once

// The program's pictures as pixels ready to draw, compiled into the program,
// so that showing one costs no decoding: each one's ARGB words, row after row,
// not premultiplied, as the PNG reader gives them (so that scaling and drawing
// take the same paths, to the pixel, as a decoded PNG). The build makes them
// from the PNGs in assets/ (tools/picture_pixels.cpp), which
// scripts/make-pictures.sh renders from their SVG sources.

#include <QImage>

struct PicturePixels {
    int width;            // pixels
    int height;           // pixels
    const quint32 *words; // width * height ARGB words, row by row
};

// The car at 1, 2 and 4 times its design size of 149 x 52 px, smallest first.
extern const PicturePixels carPictures[3];

// The window icon at 16, 32 and 64 px square, smallest first.
extern const PicturePixels iconPictures[3];

// A picture's pixels as an image that shares them, without a copy.
inline QImage pictureImage(const PicturePixels &picture)
{
    return QImage(reinterpret_cast<const uchar *>(picture.words), picture.width, picture.height,
                  picture.width * 4, QImage::Format_ARGB32);
}

// Lets the system take back the resident memory of all the pictures' pixels
// (the car's and the icon's); call it once a picture has been drawn from them.
// They lie in the program file's read-only data, so every page read stays
// counted in the program's memory, and reading one picture also maps cached
// pages of its neighbours (the kernel maps the pages around a fault). A
// picture read again comes back from the file, unchanged.
void releasePicturePages();
