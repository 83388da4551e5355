// The Windows program's resources, linked into this test as into the
// program: the menu must be the program's own menu table, and the icon the
// program's XPM picture as one 32 by 32 image of 16 colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/zembrako.h"

// The picture the icon is made from.
#include "app/icon/zembrako.xpm"

namespace {

struct Entry {
    std::string text;
    int command;
    int depth;
};

// The loaded menu flattened the way the program's table lists it.
void flatten(HMENU m, int depth, std::vector<Entry>& out) {
    int n = GetMenuItemCount(m);
    for (int i = 0; i < n; ++i) {
        char text[256] = "";
        GetMenuStringA(m, UINT(i), text, sizeof text, MF_BYPOSITION);
        HMENU sub = GetSubMenu(m, i);
        out.push_back({text, sub ? 0 : int(GetMenuItemID(m, i)), depth});
        if (sub) flatten(sub, depth + 1, out);
    }
}

TEST(Resources, MenuIsTheProgramsMenuTable) {
    HMENU m = LoadMenuA(GetModuleHandleA(nullptr), progname);
    ASSERT_NE(m, nullptr);
    std::vector<Entry> got;
    flatten(m, 0, got);
    DestroyMenu(m);
    ASSERT_EQ(int(got.size()), MenuCount);
    for (int i = 0; i < MenuCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[size_t(i)].text, Menu[i].text);
        EXPECT_EQ(got[size_t(i)].command, Menu[i].command);
        EXPECT_EQ(got[size_t(i)].depth, Menu[i].depth);
    }
}

// Attached to a window, the one menu resource shows the texts of the table
// given: the Poser file's, then the OBJ one's again.
TEST(Resources, AttachedMenuShowsTheTablesTexts) {
    HWND h = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(h, nullptr);
    plat::Window w = reinterpret_cast<plat::Window>(h);
    for (const plat::MenuEntry* table : {MenuPoser, Menu}) {
        plat::AttachMenu(w, progname, table, MenuCount);
        std::vector<Entry> got;
        flatten(GetMenu(h), 0, got);
        ASSERT_EQ(int(got.size()), MenuCount);
        for (int i = 0; i < MenuCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[size_t(i)].text, table[i].text);
            EXPECT_EQ(got[size_t(i)].command, table[i].command);
        }
    }
    DestroyWindow(h);
}

// The icon group: one entry, 32 by 32, 16 colours at 4 bits a pixel.
TEST(Resources, IconGroupHoldsOne32By32ImageOf16Colours) {
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC r = FindResourceA(self, progname, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(r, nullptr);
    const auto* g = static_cast<const unsigned char*>(LockResource(LoadResource(self, r)));
    ASSERT_NE(g, nullptr);
    ASSERT_GE(SizeofResource(self, r), 6u + 14u);
    auto word = [&](int at) { return g[at] | g[at + 1] << 8; };
    EXPECT_EQ(word(2), 1);  // icons
    EXPECT_EQ(word(4), 1);  // entries
    EXPECT_EQ(g[6], 32);    // width
    EXPECT_EQ(g[7], 32);    // height
    EXPECT_EQ(g[8], 16);    // colours
    EXPECT_EQ(word(12), 4); // bits a pixel
}

// Every pixel of the icon, as Windows decodes it, has the XPM's colour.
TEST(Resources, IconShowsTheProgramsPicture) {
    int w = 0, h = 0, nc = 0, cpp = 0;
    ASSERT_EQ(std::sscanf(zembrako_xpm[0], "%d %d %d %d", &w, &h, &nc, &cpp), 4);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 32);
    ASSERT_EQ(cpp, 1);
    const unsigned clear = ~0u;  // transparent: no colour to compare
    unsigned colour[256] = {};
    for (int i = 1; i <= nc; ++i) {
        unsigned rgb = clear;
        const char* c = std::strstr(zembrako_xpm[i] + 1, "c ");
        ASSERT_NE(c, nullptr) << zembrako_xpm[i];
        if (std::strncmp(c, "c None", 6) != 0) {
            ASSERT_EQ(std::sscanf(c, "c #%6x", &rgb), 1) << zembrako_xpm[i];
        }
        colour[static_cast<unsigned char>(zembrako_xpm[i][0])] = rgb;  // 0xRRGGBB
    }

    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), progname, IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    ASSERT_NE(info.hbmColor, nullptr);

    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> px(32 * 32);
    HDC dc = CreateCompatibleDC(nullptr);
    int rows = GetDIBits(dc, info.hbmColor, 0, 32, px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    ASSERT_EQ(rows, 32);

    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned want = colour[static_cast<unsigned char>(zembrako_xpm[1 + nc + y][x])];
            unsigned got = px[size_t(y * 32 + x)] & 0xFFFFFF;  // 0xRRGGBB as well
            if (want != clear && got != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                              << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
