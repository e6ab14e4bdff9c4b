#pragma once

// The window's own words besides its captions, which the layout table holds
// (form1_layout.h), and the status line's texts, which the calculation gives
// (calculate_aim.h): the digit check's box, the unit, and what screen readers
// hear. UTF-8, as the layout table. The window speaks Simplified Chinese only,
// so its words are plain constants rather than tr() sources: there is nothing
// to translate them into, and a translation file would only be one more place
// that holds them.

#include <QString>

namespace words
{

// The unit of every field and result: said after each value read aloud.
inline constexpr char unit[] = "厘米";
// What a field's description says before the unit.
inline constexpr char unitPrefix[] = "单位：";

// The box the digit check raises for a character that is no digit 0-9.
inline constexpr char boxTitle[] = "错误";
inline constexpr char boxText[] = "请输入有效数值";

// The name of the group of the two method options.
inline constexpr char methods[] = "计算方法";

// The car picture, to screen readers.
inline constexpr char pictureName[] = "示意图";
inline constexpr char pictureDescription[] =
    "一辆红色两厢车停在地面上，车头朝右对着墙，车灯离地高度和车子离墙距离用箭头标出";

// Announced before the required-reach row's caption when the method shows or
// hides it.
inline constexpr char rowShown[] = "已显示";
inline constexpr char rowHidden[] = "已隐藏";

// A result's value before the first press.
inline constexpr char noResult[] = "无结果";

// The result label's context menu entry, which copies the whole result.
inline constexpr char copyWhole[] = "复制";

// Between the results when a press announces them.
inline constexpr char resultSeparator[] = "，";

} // namespace words

// One of the words above as a QString.
inline QString word(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
