// The picture's title for a Poser morph in every verdict and mode, and a
// title cut to its buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "head/workflow.h"
#include "picture/picture.h"

namespace {

// A morph view: the title needs a loaded head, not its contents.
PaintView morphview(const LoadedHead& L, ViewMode mode, Order order, bool given) {
    PaintView V = {&L, nullptr, mode, ViewAxis::x, orderonly(order), "c.cr2"};
    V.morph.assign(HEADSIZE, XYZ{0, 0, 0});
    V.morphname = "head:1 Smile, 1 of 2";
    V.morphorder = order;
    V.morphgiven = given;
    return V;
}

TEST(Picture, MorphTitles) {
    const std::string head = "ZEMBRAKO: c.cr2: head morph head:1 Smile, 1 of 2: ";
    const std::string tail = " numbers, drawn 10 times their size";
    struct {
        ViewMode mode;
        Order order;
        bool given;
        std::string title;
    } rows[] = {
        {ViewMode::own, Order::business, false, "made in Business order: deltas read as Business" + tail},
        {ViewMode::own, Order::nude, true, "made in Nude order (as you told me): deltas read as Nude" + tail},
        {ViewMode::own, Order::either, false, "the same in either order: deltas read as Business" + tail},
        {ViewMode::own, Order::unsure, false, "order unsure: deltas read as Business" + tail},
        {ViewMode::business, Order::nude, false, "made in Nude order: deltas read as Business" + tail},
        {ViewMode::nude, Order::business, false, "made in Business order: deltas read as Nude" + tail},
        {ViewMode::nude, Order::unsure, false, "order unsure: deltas read as Nude" + tail},
        {ViewMode::help, Order::either, true, "the same in either order (as you told me): help"},
    };
    LoadedHead L;
    for (auto& r : rows) {
        SCOPED_TRACE(r.title);
        char title[titlecap];
        EXPECT_EQ(PaintPicture(morphview(L, r.mode, r.order, r.given), {0, 0, 100, 100}, 1, nullptr, title), 1);
        EXPECT_EQ(title, head + r.title);
    }
}

// A name longer than a title holds: the title is its first titlecap - 1
// bytes, and nothing is written past it.
TEST(Picture, LongTitleIsCut) {
    LoadedHead L;
    std::string name(2 * titlecap, 'a');
    PaintView V = {&L, nullptr, ViewMode::help, ViewAxis::x, Order::business, name.c_str()};
    char title[titlecap + 1];
    title[titlecap] = 'x';
    EXPECT_EQ(PaintPicture(V, {0, 0, 0, 0}, 0, nullptr, title), 1);
    EXPECT_EQ(std::strlen(title), size_t(titlecap - 1));
    EXPECT_EQ(std::string(title, 26), "ZEMBRAKO: aaaaaaaaaaaaaaaa");
    EXPECT_EQ(title[titlecap], 'x');
}

}  // namespace
