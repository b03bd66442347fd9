/*
 * Turns stored row fields into what the shelf lists display. Time and progress arrive as optional
 * text and go through numberOf, which yields 0 for whatever it cannot read, so saveTimeText and
 * percentText give a text even for missing or broken input. groupRows turns a flat row list into
 * one BookShelfItem per key. The two tags mark the row views that change when a row makes room for
 * editing.
 */
#pragma once
// What the shelf screen's files share: its tags, colours and small view makers, the history rows' time and
// progress texts, and the grouping of rows by book. For MarkViewController's own files only.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "service/PVService.h"
#include "shelf/BookShelfItem.h"
#include "shelf/MarkViewController.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace markview {

// Views with kNarrowedTag are hidden while a history row is in edit mode; the one with
// kRowBackgroundTag is made narrower instead.
constexpr int kNarrowedTag = 123;
constexpr int kRowBackgroundTag = 321;
inline const gfx::Color kGreen = gfx::Color::rgb255(46, 124, 2);

inline std::shared_ptr<ui::Label> makeLabel(const gfx::Rect& frame, const std::string& text, double size,
                                            gfx::Color colour, bool centred = false) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    if (centred) label->setTextAlignment(gfx::TextAlignment::Center);
    return label;
}

inline std::shared_ptr<ui::ImageView> makeImage(const gfx::Rect& frame, const std::string& name) {
    auto image = ui::make<ui::ImageView>(frame);
    image->setImage(gfx::Image::named(name));
    return image;
}

inline std::shared_ptr<ui::View> clearView(const gfx::Rect& frame) {
    auto view = ui::make<ui::View>(frame);
    view->setBackgroundColor(gfx::Color::clear());
    return view;
}

inline double numberOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 0;
    char* end = nullptr;
    double value = std::strtod(text->c_str(), &end);
    // strtod leaves end at the start when it reads no number, so "abc" gives 0, while "12abc"
    // gives 12. The finite test turns "inf", "nan" and an overflow such as "1e999" into 0 as well.
    return end == text->c_str() || !std::isfinite(value) ? 0 : value;
}

inline std::string formatted(const std::string& pattern, double seconds) {
    return fnd::DateFormatter::format(pattern, seconds);
}

// The calendar day before the one holding `seconds`, at the same local time.
inline double dayBefore(double seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // mktime normalises the date, so on 1 March day 0 becomes the last day of February.
    local.tm_mday -= 1;
    // With -1 mktime works out summer time for the new date; keeping today's flag could move the
    // result by an hour across a clock change.
    local.tm_isdst = -1;
    return static_cast<double>(std::mktime(&local));
}

inline std::string saveTimeText(const std::optional<std::string>& createtime) {
    double saved = numberOf(createtime);
    double now = fnd::Clock::current().wallNow();
    std::string savedDay = formatted("YYY-MM-dd", saved);
    std::string today = formatted("YYY-MM-dd", now);
    if (savedDay == today) return "今天 : " + formatted("HH:mm", saved);
    if (savedDay == formatted("YYY-MM-dd", dayBefore(now))) return "昨天 : " + formatted("HH:mm", saved);
    if (savedDay.substr(0, savedDay.find('-')) == today.substr(0, today.find('-')))
        return formatted("MM-dd HH:mm", saved);
    return formatted("YYY-MM-dd HH:mm", saved);
}

inline std::string percentText(const std::optional<std::string>& progress) {
    double value = numberOf(progress);
    // Casting a double beyond long long's range is undefined, so values from 1e15 up or -1e15 down
    // become 0 first. "45.9" gives "45%".
    long long whole = value >= 1e15 || value <= -1e15 ? 0 : static_cast<long long>(std::trunc(value));
    return std::to_string(whole) + "%";
}

inline void countPV(const std::string& key) {
    if (auto pv = PVService::sharedPVService()) pv->setPV(key);
}

// Groups stand in the order their keys first appear, and rows keep their order within a group even
// when they are not adjacent: A, B, A gives A with two rows, then B with one. The title is taken
// from a group's first row. Null objects and those of another type are skipped.
template <class Row>
void groupRows(const std::vector<std::shared_ptr<fnd::Object>>& rows,
               std::vector<std::shared_ptr<BookShelfItem>>& groups,
               const std::function<std::pair<std::string, std::string>(const Row&)>& keyAndTitle) {
    groups.clear();
    // Each book's group by its key, so that thousands of books group in one pass.
    std::unordered_map<std::string, std::shared_ptr<BookShelfItem>> byKey;
    for (const auto& object : rows) {
        auto row = std::dynamic_pointer_cast<Row>(object);
        if (!row) continue;
        auto [key, title] = keyAndTitle(*row);
        auto& group = byKey[key];
        if (!group) {
            group = std::make_shared<BookShelfItem>();
            group->bookId = key;
            group->bookName = title;
            groups.push_back(group);
        }
        group->data.push_back(object);
    }
}

}  // namespace markview
