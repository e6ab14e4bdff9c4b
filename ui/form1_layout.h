#pragma once

// The window's design: every control and every diagram line at its place in
// twips (15 twips make one pixel at the design font, whose Chinese characters
// are 12 px wide), and the search for the scale at which every caption stands
// in its control in the desktop's font. Plain data and arithmetic: nothing here
// creates or measures a widget, so the search is tested with given sizes.

#include <QPalette>
#include <QSize>

#include <functional>
#include <span>
#include <string_view>

enum class Kind { Picture, Label, Field, Option, Button };

// What sets a control apart from the platform's defaults.
enum ControlFlag : unsigned {
    Plain = 0,
    RedText = 1u << 0,       // pure red text
    HiddenAtStart = 1u << 1, // hidden until the required-reach method is chosen
    Wraps = 1u << 2,         // a caption of several lines, wrapped within the width
};

struct TwipBox {
    int left;   // twips from the client area's left edge
    int top;    // twips from its top edge
    int width;  // twips
    int height; // twips
};

struct ControlRow {
    const char *name; // the control's name, also its objectName
    Kind kind;
    const char *text; // caption at start, UTF-8; empty for none
    TwipBox box;
    unsigned flags; // ControlFlag values or-ed together
};

// The controls at their design places.
inline constexpr ControlRow controlRows[] = {
    {"Picture1", Kind::Picture, "", {0, 480, 2295, 855}, Plain},
    {"Label2", Kind::Label, "车灯离地高度", {1560, 120, 1215, 255}, Plain},
    {"Text2", Kind::Field, "", {2760, 0, 975, 375}, Plain},
    {"Label9", Kind::Label, "CM", {3840, 120, 255, 255}, Plain},
    {"Option1", Kind::Option, "按车灯标准高度计算", {4560, 0, 2175, 255}, Plain},
    {"Option2", Kind::Option, "近光作标准距离计算", {4560, 240, 2175, 255}, Plain},
    {"Label19", Kind::Label, "需要的照射距离", {2760, 840, 1335, 255}, HiddenAtStart},
    {"Text3", Kind::Field, "", {4200, 720, 975, 375}, HiddenAtStart},
    {"Label15", Kind::Label, "CM", {5280, 840, 255, 255}, HiddenAtStart},
    {"Label11", Kind::Label, "", {120, 1440, 1335, 255}, RedText},
    {"Command1", Kind::Button, "计算结果", {120, 2040, 2415, 495}, Plain},
    {"Label1", Kind::Label, "车子离墙距离", {3960, 2160, 1095, 255}, Plain},
    {"Text1", Kind::Field, "", {5160, 2040, 975, 375}, Plain},
    {"Label7", Kind::Label, "CM", {6240, 2160, 255, 255}, Plain},
    {"Label4", Kind::Label, "近光应调离地高度", {120, 2640, 1815, 255}, Plain},
    {"Label6", Kind::Label, "", {2160, 2640, 735, 255}, Plain},
    {"Label10", Kind::Label, "CM", {3120, 2640, 255, 255}, Plain},
    {"Label3", Kind::Label, "远光应调离地高度", {120, 3120, 1815, 255}, Plain},
    {"Label5", Kind::Label, "", {2160, 3120, 735, 255}, Plain},
    {"Label8", Kind::Label, "CM", {3120, 3120, 255, 255}, Plain},
    {"Label16", Kind::Label, "近光实际照射距离", {120, 3600, 1815, 255}, Plain},
    {"Label17", Kind::Label, "", {2160, 3600, 735, 255}, Plain},
    {"Label18", Kind::Label, "CM", {3120, 3600, 255, 255}, Plain},
    {"Label12",
     Kind::Label,
     "Velarin 由 Velarin 项目出品，按 MIT 许可证免费使用、复制和分发，不附带任何担保。",
     {3840, 2520, 2895, 735},
     Wraps},
    {"Label13",
     Kind::Label,
     "Velarin 项目是一个开源小工具，帮助车主在墙前自行调校大灯。",
     {3840, 3360, 3015, 615},
     RedText | Wraps},
    {"Label14", Kind::Label, "意见反馈：项目问题跟踪器", {3840, 4080, 2895, 255}, RedText},
};

// The row of a control, found while compiling: a name with no row does not compile.
consteval const ControlRow &controlRow(std::string_view name)
{
    for (const ControlRow &row : controlRows)
        if (name == row.name)
            return row;
    throw "no control of that name";
}

// The status line, which shows what a press found wrong; empty until then.
inline constexpr const ControlRow &statusRow = controlRow("Label11");

// A value with what it means: the caption left of it on its row, which names
// it, and the label right of it, which gives its unit (CM). The window names
// each field and result by its caption for screen readers, and announces the
// results in the order of resultRows, top to bottom.
struct CaptionedRow {
    const ControlRow *caption; // the label that names the value
    const ControlRow *value;   // the field or the result label
    const ControlRow *unit;    // the label of its unit
};

// The number fields: distance, headlamp height, required reach.
inline constexpr CaptionedRow fieldRows[] = {
    {&controlRow("Label1"), &controlRow("Text1"), &controlRow("Label7")},
    {&controlRow("Label2"), &controlRow("Text2"), &controlRow("Label9")},
    {&controlRow("Label19"), &controlRow("Text3"), &controlRow("Label15")},
};

// The results: low-beam height on the wall, high-beam height, low-beam reach.
inline constexpr CaptionedRow resultRows[] = {
    {&controlRow("Label4"), &controlRow("Label6"), &controlRow("Label10")},
    {&controlRow("Label3"), &controlRow("Label5"), &controlRow("Label8")},
    {&controlRow("Label16"), &controlRow("Label17"), &controlRow("Label18")},
};

struct LineRow {
    const char *name;
    int x1, y1, x2, y2;         // end points, twips
    QPalette::ColorRole colour; // system colour of the stroke
    int widthPixels;            // stroke width at the design font, centred on the path
};

// The diagram, drawn beneath the controls: ground, wall, distance and height arrows.
inline constexpr LineRow lineRows[] = {
    {"Line8", 7080, 1920, 0, 1920, QPalette::Highlight, 5},
    {"Line2", 7080, 0, 7080, 1920, QPalette::Highlight, 10},
    {"Line14", 6960, 1680, 2400, 1680, QPalette::WindowText, 1},
    {"Line3", 2400, 1680, 2520, 1560, QPalette::WindowText, 1},
    {"Line13", 2400, 1680, 2520, 1800, QPalette::WindowText, 1},
    {"Line15", 6840, 1560, 6960, 1680, QPalette::WindowText, 1},
    {"Line16", 6840, 1800, 6960, 1680, QPalette::WindowText, 1},
    {"Line10", 2400, 1320, 2400, 960, QPalette::WindowText, 1},
    {"Line1", 2400, 960, 2280, 1080, QPalette::WindowText, 1},
    {"Line9", 2520, 1080, 2400, 960, QPalette::WindowText, 1},
    {"Line12", 2280, 1200, 2400, 1320, QPalette::WindowText, 1},
    {"Line11", 2520, 1200, 2400, 1320, QPalette::WindowText, 1},
};

// Twips per pixel at the design font (CJK characters 12 px wide, 9 pt at 96 dpi).
inline constexpr double twipsPerPixel = 15;

// The client area, in twips.
inline constexpr int clientWidth = 7350;
inline constexpr int clientHeight = 4440;

// The car picture at the design font, in pixels, shown at Picture1's top-left corner.
inline constexpr QSize carPicture(149, 52);

// What one control needs to show its captions in the current font, in pixels.
struct CaptionNeed {
    QSize designBox; // the control's box at the design font (its twips / 15)
    QSize oneLine;   // the widest and tallest of its one-line contents; grows with the font
    // For a caption wrapped within its width: the size it takes at a given
    // width. Empty for a control that does not wrap.
    std::function<QSize(int width)> wrapped;
};

// Pixels per twip: the smallest scale, never below the design's 1 / 15, at
// which every need is met. One-line contents grow in proportion to the font,
// so one pass over them gives the factor; wrapped captions do not, so the
// factor then grows in 1% steps until each fits its box, up to four times the
// design size.
double layoutScale(std::span<const CaptionNeed> needs);
