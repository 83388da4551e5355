// The native back end on a real window (under wine in the cross build): the
// main window's life, titles, paints, the messages reaching the program's
// procedure, and the modal boxes and file dialogs, answered by a helper
// thread that works their controls as a user would.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "platform/platform.h"

namespace {

const char* const clas = "zembrako backend test";

// What the test procedure saw.
struct Seen {
    plat::Window created;  // the window given with msgCreate
    int paints;
    int drawn;             // paints that had a surface and a client rectangle
    int validAfterPaint;   // paints after which nothing was left to repaint
    std::vector<std::pair<uintptr_t, intptr_t>> keyups;
    int minmax;
    std::vector<std::pair<std::string, intptr_t>> drops;  // first name, count
} seen;

intptr_t Proc(plat::Window w, unsigned msg, uintptr_t S, intptr_t L) {
    switch (msg) {
    case plat::msgCreate:
        seen.created = w;
        break;
    case plat::msgPaint: {
        ++seen.paints;
        plat::Rect r = {};
        int ok = plat::ClientRect(w, &r);
        plat::Surface* s = plat::BeginDraw(w);
        if (s && ok && r.left == 0 && r.top == 0 && r.right > 0 && r.bottom > 0) {
            s->moveto(s->ctx, 5, r.bottom - 5);
            s->lineto(s->ctx, r.right - 5, 5);
            s->text(s->ctx, "a few words\nand a second line", r);
            ++seen.drawn;
        }
        plat::EndDraw(w, s);
        RECT u;
        if (!GetUpdateRect(reinterpret_cast<HWND>(w), &u, FALSE)) ++seen.validAfterPaint;
        return 0;
    }
    case plat::msgKeyUp:
        seen.keyups.push_back({S, L});
        return 0;
    case plat::msgGetMinMaxInfo: {
        ++seen.minmax;
        auto* m = reinterpret_cast<plat::MinMaxInfo*>(L);
        m->maxPosition = {-4, -4};
        return 0;
    }
    case plat::msgDropFiles:
        seen.drops.push_back({reinterpret_cast<const char*>(S), L});
        return 0;
    case plat::msgDestroy:
        plat::PostQuit(7);
        return 0;
    }
    return plat::DefaultProc(w, msg, S, L);
}

// Handles the messages waiting, as the loop would.
void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class Backend : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(plat::RegisterMainClass(clas, Proc)); }
    void SetUp() override { seen = Seen{}; }
};

TEST_F(Backend, WindowIsCreatedShownPaintedAndClosedThroughTheLoop) {
    plat::Window w = plat::NewWindow(clas, "first", 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seen.created, w);  // creation handled before NewWindow returned
    HWND h = reinterpret_cast<HWND>(w);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(seen.paints, 1);  // painted once on showing
    EXPECT_EQ(seen.drawn, 1);
    EXPECT_EQ(seen.validAfterPaint, 1);
    EXPECT_FALSE(IsZoomed(h));

    plat::ShowMaximized(w);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_GE(seen.minmax, 1);

    plat::SendClose(w);  // the default handling destroys it; the procedure posts 7
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(plat::RunLoop(), 7);
}

TEST_F(Backend, MaximizedWindowIsCreatedMaximized) {
    plat::Window w = plat::NewWindow(clas, "maximised", 1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsZoomed(reinterpret_cast<HWND>(w)));
    plat::SendClose(w);
    EXPECT_EQ(plat::RunLoop(), 7);
}

TEST_F(Backend, TitlesAreSetAndReadBackWithinTheBuffer) {
    plat::Window w = plat::NewWindow(clas, "", 0);
    ASSERT_NE(w, nullptr);
    const char* t = "ZEMBRAKO: z:\\meshes\\head.obj: head  is Business type: shown with its own head vertexes";
    plat::SetWindowTitle(w, t);
    char buf[512];
    plat::GetWindowTitle(w, buf, sizeof buf);
    EXPECT_STREQ(buf, t);
    plat::GetWindowTitle(w, buf, 9);
    EXPECT_STREQ(buf, "ZEMBRAKO");
    std::strcpy(buf, "kept");
    plat::GetWindowTitle(w, buf, 0);
    EXPECT_STREQ(buf, "kept");
    // UTF-8 whole, whatever the code page; a cut never splits a letter
    const char* u = "zembrako: c:\\jos\xc3\xa9\\\xd0\xb3\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0-\xe5\xa4\xb4.obj";
    plat::SetWindowTitle(w, u);
    plat::GetWindowTitle(w, buf, sizeof buf);
    EXPECT_STREQ(buf, u);
    plat::GetWindowTitle(w, buf, 18);
    EXPECT_STREQ(buf, "zembrako: c:\\jos");
    plat::SendClose(w);
    EXPECT_EQ(plat::RunLoop(), 7);
}

TEST_F(Backend, RepaintRequestLeadsToOnePaint) {
    plat::Window w = plat::NewWindow(clas, "paint", 0);
    ASSERT_NE(w, nullptr);
    pump();
    int before = seen.paints;
    plat::RequestRepaint(w);
    pump();
    EXPECT_EQ(seen.paints, before + 1);
    EXPECT_EQ(seen.drawn, seen.paints);
    EXPECT_EQ(seen.validAfterPaint, seen.paints);
    pump();
    EXPECT_EQ(seen.paints, before + 1);  // nothing left invalid
    plat::SendClose(w);
    EXPECT_EQ(plat::RunLoop(), 7);
}

// Key messages reach the procedure unchanged: the release flag in bit 31 of
// the second parameter, which on 64-bit Windows is a positive number.
TEST_F(Backend, KeyMessagesPassUnchanged) {
    plat::Window w = plat::NewWindow(clas, "keys", 0);
    ASSERT_NE(w, nullptr);
    PostMessageA(reinterpret_cast<HWND>(w), WM_KEYUP, 'B', LPARAM(0xC0300001u));
    pump();
    ASSERT_EQ(seen.keyups.size(), 1u);
    EXPECT_EQ(seen.keyups[0].first, uintptr_t('B'));
    EXPECT_EQ(static_cast<uint32_t>(seen.keyups[0].second) >> 31, 1u);
    plat::SendClose(w);
    EXPECT_EQ(plat::RunLoop(), 7);
}

// A drop as the shell sends it: WM_DROPFILES with a handle to the names.
// The procedure gets the first name and the count; the window accepts drops.
TEST_F(Backend, DroppedFilesReachTheProcedureAsTheFirstName) {
    plat::Window w = plat::NewWindow(clas, "drop", 0);
    ASSERT_NE(w, nullptr);
    HWND h = reinterpret_cast<HWND>(w);
    EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const char names[] = "C:\\meshes\\Head Model.obj\0C:\\meshes\\other.obj\0";
    HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof names);
    ASSERT_NE(mem, nullptr);
    auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), names, sizeof names);
    GlobalUnlock(mem);
    PostMessageA(h, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0);
    pump();
    ASSERT_EQ(seen.drops.size(), 1u);
    EXPECT_EQ(seen.drops[0].first, "C:\\meshes\\Head Model.obj");
    EXPECT_EQ(seen.drops[0].second, 2);
    plat::SendClose(w);
    EXPECT_EQ(plat::RunLoop(), 7);
}

// ---- Modal boxes and dialogs, worked from another thread ----------------

// Waits up to thirty seconds (a busy machine) for a top-level window that
// test accepts.
HWND waitfor(const std::function<bool(HWND)>& test) {
    struct Search {
        const std::function<bool(HWND)>* test;
        HWND found;
    };
    for (int i = 0; i < 600; ++i) {
        Search s = {&test, nullptr};
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                auto* search = reinterpret_cast<Search*>(p);
                if (!IsWindowVisible(h) || !(*search->test)(h)) return TRUE;
                search->found = h;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&s));
        if (s.found) return s.found;
        Sleep(50);
    }
    return nullptr;
}

std::string title(HWND h) {
    char t[256] = "";
    GetWindowTextA(h, t, sizeof t);
    return t;
}

HWND titled(const char* t) {
    return waitfor([t](HWND h) { return title(h) == t; });
}

// A box owned by window o (a dialog's own question).
HWND ownedby(HWND o) {
    return waitfor([o](HWND h) { return GetWindow(h, GW_OWNER) == o; });
}

void click(HWND dlg, int id) {
    if (HWND b = GetDlgItem(dlg, id)) PostMessageA(b, BM_CLICK, 0, 0);
}

// The status line: a child along the bottom edge showing the text, left out
// of the client rectangle; each window made gets one of its own.
TEST_F(Backend, StatusLineShowsItsTextUnderTheClientArea) {
    for (const char* text : {"head  is Business type; business-model.obj", "reading nude-model.obj"}) {
        SCOPED_TRACE(text);
        plat::Window w = plat::NewWindow(clas, "status", 0);
        ASSERT_NE(w, nullptr);
        HWND h = reinterpret_cast<HWND>(w);
        plat::SetStatus(w, "first");
        plat::SetStatus(w, text);
        HWND line = FindWindowExA(h, nullptr, "Static", nullptr);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(title(line), std::string(" ") + text);
        RECT c, l;
        GetClientRect(h, &c);
        GetWindowRect(line, &l);
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&l), 2);
        plat::Rect r = {};
        ASSERT_TRUE(plat::ClientRect(w, &r));
        EXPECT_EQ(r.bottom, int(c.bottom) - int(l.bottom - l.top));
        EXPECT_EQ(l.bottom, c.bottom);
        EXPECT_EQ(l.top, r.bottom);
        plat::SendClose(w);
        EXPECT_EQ(plat::RunLoop(), 7);
    }
}

struct BoxCase {
    unsigned style;
    int press;  // button clicked, or 0 to close the box
    int result;
    std::vector<int> buttons, absent;
};

TEST(BackendBoxes, BoxShowsTextCaptionButtonsAndReturnsThePress) {
    const BoxCase cases[] = {
        {plat::boxYesNo, plat::idNo, plat::idNo, {IDYES, IDNO}, {IDCANCEL, IDOK}},
        {plat::boxYesNo, plat::idYes, plat::idYes, {IDYES, IDNO}, {IDCANCEL, IDOK}},
        {plat::boxYesNoCancel, 0, plat::idCancel, {IDYES, IDNO, IDCANCEL}, {IDOK}},
        {plat::boxOK | plat::boxExclamation, plat::idOK, plat::idOK, {IDOK}, {IDYES, IDNO}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.style);
        std::string text;
        std::vector<int> have, lacking;
        std::thread user([&] {
            HWND box = titled("what sort of head is it?");
            if (!box) return;
            char t[256] = "";
            GetDlgItemTextA(box, 0xFFFF, t, sizeof t);  // the box's text control
            text = t;
            for (int id : c.buttons)
                if (GetDlgItem(box, id)) have.push_back(id);
            for (int id : c.absent)
                if (GetDlgItem(box, id)) lacking.push_back(id);
            if (c.press)
                click(box, c.press);
            else
                PostMessageA(box, WM_CLOSE, 0, 0);
        });
        int r = plat::MsgBox(nullptr, "(yes = business, no = nude)", "what sort of head is it?", c.style);
        user.join();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(text, "(yes = business, no = nude)");
        EXPECT_EQ(have, c.buttons);
        EXPECT_TRUE(lacking.empty());
    }
}

// A box without an owner is owned by the main window all the same, which
// Windows keeps it above, and leaves the window its input; a box whose
// reason is its caption is wide enough to show it beside the close button.
TEST_F(Backend, BoxWithoutOwnerStaysAboveTheWindowAndShowsItsCaption) {
    plat::Window w = plat::NewWindow(clas, "main", 1);
    ASSERT_NE(w, nullptr);
    HWND h = reinterpret_cast<HWND>(w);
    const char* caption = "bad mesh, or this file ain't a mesh file";
    HWND owner = nullptr;
    bool enabled = false;
    int width = 0, need = 0;
    std::thread user([&] {
        HWND box = titled(caption);
        if (!box) return;
        Sleep(300);  // until the box has come up whole
        owner = GetWindow(box, GW_OWNER);
        enabled = IsWindowEnabled(h);
        RECT r;
        GetWindowRect(box, &r);
        width = r.right - r.left;
        NONCLIENTMETRICSA m = {};
        m.cbSize = sizeof m;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
        HFONT font = CreateFontIndirectA(&m.lfCaptionFont);
        HDC dc = GetDC(box);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE s = {};
        GetTextExtentPoint32A(dc, caption, int(std::strlen(caption)), &s);
        SelectObject(dc, old);
        ReleaseDC(box, dc);
        DeleteObject(font);
        need = s.cx + GetSystemMetrics(SM_CXSIZE) + GetSystemMetrics(SM_CXSMICON);
        click(box, IDOK);
    });
    int r = plat::MsgBox(nullptr, "a.obj", caption, plat::boxOK | plat::boxExclamation);
    user.join();
    EXPECT_EQ(r, plat::idOK);
    EXPECT_EQ(owner, h);
    EXPECT_TRUE(enabled);
    EXPECT_GT(need, 0);
    EXPECT_GE(width, need);
    EXPECT_TRUE(IsWindowEnabled(h));
    plat::SendClose(w);
    EXPECT_EQ(plat::RunLoop(), 7);
}

const char filter[] = "OBJ files\0*.OBJ\0";

// A file in the temporary folder, made afresh.
std::string tempfile(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string p = std::string(dir) + name;
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
        std::fputs("v 0 0 0\r\n", f);
        std::fclose(f);
    }
    return p;
}

// Types name into the dialog's file name field and presses its OK button.
void choose(HWND dlg, const std::string& name) {
    SetDlgItemTextA(dlg, 0x480, name.c_str());  // the file name field
    if (HWND combo = GetDlgItem(dlg, 0x47C)) SetWindowTextA(combo, name.c_str());
    click(dlg, IDOK);
}

TEST(BackendDialogs, OpenDialogReturnsThePathAndTheBareName) {
    std::string path = tempfile("Zembrako Open.OBJ");
    std::thread user([&] {
        if (HWND dlg = titled("file to read mesh from?")) choose(dlg, path);
    });
    char name[256] = "", bare[256] = "";
    int r = plat::FileDialog(nullptr, "file to read mesh from?", filter, nullptr, name, 128, bare, 256, 0);
    user.join();
    EXPECT_EQ(r, 1);
    EXPECT_STRCASEEQ(name, path.c_str());
    EXPECT_STREQ(bare, "Zembrako Open.OBJ");
    DeleteFileA(path.c_str());
}

// Both dialogs start in the folder given: a bare name typed there is a file
// of that folder, wherever the working folder is.
TEST(BackendDialogs, DialogsStartInTheFolderGiven) {
    std::string path = tempfile("zembrako-start.obj");
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    SetCurrentDirectoryA("C:\\");
    for (int save : {0, 1}) {
        SCOPED_TRACE(save);
        const char* caption = save ? "file to write mesh to?" : "file to read mesh from?";
        std::thread user([&] {
            HWND dlg = titled(caption);
            if (!dlg) return;
            choose(dlg, "zembrako-start.obj");
            if (save)
                if (HWND box = ownedby(dlg)) click(box, IDYES);  // replace it: yes
        });
        char name[256] = "", bare[256] = "";
        int r = plat::FileDialog(nullptr, caption, filter, dir, name, 128, bare, 256, save);
        user.join();
        EXPECT_EQ(r, 1);
        EXPECT_STRCASEEQ(name, path.c_str());
    }
    SetCurrentDirectoryA(cwd);
    DeleteFileA(path.c_str());
}

// The open dialog refuses a file that does not exist: it says so and stays
// open until cancelled.
TEST(BackendDialogs, OpenDialogRefusesAMissingFile) {
    std::string path = tempfile("zembrako-missing.obj");
    DeleteFileA(path.c_str());
    bool warned = false;
    std::thread user([&] {
        HWND dlg = titled("file to read mesh from?");
        if (!dlg) return;
        choose(dlg, path);
        if (HWND box = ownedby(dlg)) {
            warned = true;
            PostMessageA(box, WM_CLOSE, 0, 0);
            Sleep(200);
        }
        click(dlg, IDCANCEL);
    });
    char name[256] = "", bare[256] = "";
    int r = plat::FileDialog(nullptr, "file to read mesh from?", filter, nullptr, name, 128, bare, 256, 0);
    user.join();
    EXPECT_TRUE(warned);
    EXPECT_EQ(r, 0);
}

// The save dialog asks before replacing a file; Yes confirms the name.
TEST(BackendDialogs, SaveDialogAsksBeforeReplacing) {
    std::string path = tempfile("zembrako-save.obj");
    bool asked = false;
    std::thread user([&] {
        HWND dlg = titled("file to write mesh to?");
        if (!dlg) return;
        choose(dlg, path);
        if (HWND box = ownedby(dlg)) {
            asked = true;
            click(box, IDYES);
        }
    });
    char name[256] = "", bare[256] = "";
    int r = plat::FileDialog(nullptr, "file to write mesh to?", filter, nullptr, name, 128, bare, 256, 1);
    user.join();
    EXPECT_TRUE(asked);
    EXPECT_EQ(r, 1);
    EXPECT_STRCASEEQ(name, path.c_str());
    DeleteFileA(path.c_str());
}

// A name outside the system code page comes back whole, as UTF-8, under
// which the file opens.
TEST(BackendDialogs, NamesOutsideTheCodePageComeBackAsUtf8) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring bare = L"T\u00eate-\u0413\u043e\u043b\u043e\u0432\u0430-\u5934\u90e8.obj";
    const std::wstring path = dir + bare;
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        std::fputs("v 0 0 0\r\n", f);
        std::fclose(f);
    }
    auto utf8 = [](const std::wstring& w) {
        char s[512] = "";
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s, sizeof s, nullptr, nullptr);
        return std::string(s);
    };
    std::thread user([&] {
        HWND dlg = titled("file to read mesh from?");
        if (!dlg) return;
        SetDlgItemTextW(dlg, 0x480, path.c_str());
        if (HWND combo = GetDlgItem(dlg, 0x47C)) SetWindowTextW(combo, path.c_str());
        click(dlg, IDOK);
    });
    char name[256] = "", title[256] = "";
    int r = plat::FileDialog(nullptr, "file to read mesh from?", filter, nullptr, name, 256, title, 256, 0);
    user.join();
    EXPECT_EQ(r, 1);
    EXPECT_STRCASEEQ(name, utf8(path).c_str());
    EXPECT_EQ(std::string(title), utf8(bare));
    FILE* f = plat::Fopen(name, "rb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    DeleteFileW(path.c_str());
}

// A path longer than the buffer is told apart from a cancel: -1, the buffer
// as it was, the bare name to show.
TEST(BackendDialogs, APathTooLongForTheBufferIsSaidSo) {
    std::string path = tempfile("zembrako-a-rather-long-name.obj");
    std::thread user([&] {
        if (HWND dlg = titled("file to read mesh from?")) choose(dlg, path);
    });
    char name[16] = "kept.obj", bare[256] = "";
    int r = plat::FileDialog(nullptr, "file to read mesh from?", filter, nullptr, name, int(sizeof name), bare, 256, 0);
    user.join();
    EXPECT_EQ(r, -1);
    EXPECT_STREQ(name, "kept.obj");
    EXPECT_STREQ(bare, "zembrako-a-rather-long-name.obj");
    DeleteFileA(path.c_str());
}

// The list dialog: its lines in a list box, the first chosen as given; each
// move of the choice handed to follow while the dialog is up; a button's
// index returned, Close and closing the dialog as -1, with the choice last
// made.
TEST(BackendDialogs, ListDialogFollowsTheChoiceAndReturnsTheButton) {
    const char* const lines[] = {"head:1 Cheek: Business", "head:1 Smile: unsure", "head:1 Frown: unsure"};
    const char* const buttons[] = {"&Show it", "all unsure: &Business", "all unsure: &Nude"};
    const int listId = 100, buttonId = 200;
    struct {
        int move, press, result, chosen;
    } cases[] = {{2, buttonId + 2, 2, 2}, {1, buttonId, 0, 1}, {-1, IDCANCEL, -1, 0}, {1, 0, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        std::vector<int> followed;
        int count = 0, first = -1;
        std::thread user([&] {
            HWND d = titled("the head morphs and their orders");
            if (!d) return;
            HWND l = GetDlgItem(d, listId);
            count = int(SendMessageA(l, LB_GETCOUNT, 0, 0));
            first = int(SendMessageA(l, LB_GETCURSEL, 0, 0));
            if (c.move >= 0) {
                SendMessageA(l, LB_SETCURSEL, WPARAM(c.move), 0);
                SendMessageA(d, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(l));
            }
            if (c.press)
                click(d, c.press);
            else
                PostMessageA(d, WM_CLOSE, 0, 0);
        });
        int chosen = 0;
        int r = plat::ListDialog(nullptr, "the head morphs and their orders", lines, 3, &chosen, buttons, 3,
                                 [](void* ctx, int line) { static_cast<std::vector<int>*>(ctx)->push_back(line); },
                                 &followed);
        user.join();
        EXPECT_EQ(count, 3);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(followed, c.move >= 0 ? std::vector<int>{c.move} : std::vector<int>{});
    }
}

TEST(BackendDialogs, CancelReturnsZero) {
    std::thread user([&] {
        if (HWND dlg = titled("file to write mesh to?")) click(dlg, IDCANCEL);
    });
    char name[256] = "kept.obj", bare[256] = "";
    int r = plat::FileDialog(nullptr, "file to write mesh to?", filter, nullptr, name, 128, bare, 256, 1);
    user.join();
    EXPECT_EQ(r, 0);
    EXPECT_STREQ(name, "kept.obj");
}

}  // namespace
