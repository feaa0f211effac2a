#pragma once

#include <QtGlobal>

#include <array>

// The sizes, in pixels, at which the program icon comes pre-rendered from the
// vector icon: 16 to 48 at one and at two pixels to the point.
inline constexpr std::array ProgramIconSizes{16, 24, 32, 48, 64, 96};

// One pre-rendered image of the program icon: its side in pixels and its
// pixels, row by row, as premultiplied ARGB words.
struct ProgramIconImage
{
    int pixels;
    const quint32 *argb;
};

// One image for each of ProgramIconSizes, in that order, compiled in from
// src/resources/icons/taskmere-*.png at build time.
extern const std::array<ProgramIconImage, ProgramIconSizes.size()> ProgramIconImages;
