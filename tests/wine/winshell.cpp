// What the Windows shell makes of the installed program, for the installer
// test under wine:
//
//   winshell link FILE.lnk      the shortcut's target, arguments, working
//                               folder, description and icon, a line each
//   winshell open CLASS FILE TITLE
//                               opens FILE as Explorer does through the file
//                               type CLASS (its registered "open" command),
//                               waits until the started program shows a
//                               window titled TITLE (30 s at most), prints
//                               the titles of its windows and ends it
//
// Texts are UTF-8; the exit status is 0 when the shell did what was asked.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

static std::string utf8(const wchar_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

static int link(const wchar_t* file) {
    if (FAILED(CoInitialize(nullptr))) return 1;
    IShellLinkW* sl = nullptr;
    IPersistFile* pf = nullptr;
    int status = 1;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&sl)) &&
        SUCCEEDED(sl->QueryInterface(IID_IPersistFile, (void**)&pf)) && SUCCEEDED(pf->Load(file, STGM_READ))) {
        wchar_t s[MAX_PATH * 2] = L"";
        int icon = 0;
        sl->GetPath(s, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
        std::printf("target=%s\n", utf8(s).c_str());
        s[0] = 0;
        sl->GetArguments(s, MAX_PATH * 2);
        std::printf("arguments=%s\n", utf8(s).c_str());
        s[0] = 0;
        sl->GetWorkingDirectory(s, MAX_PATH * 2);
        std::printf("workdir=%s\n", utf8(s).c_str());
        s[0] = 0;
        sl->GetDescription(s, MAX_PATH * 2);
        std::printf("description=%s\n", utf8(s).c_str());
        s[0] = 0;
        sl->GetIconLocation(s, MAX_PATH * 2, &icon);
        std::printf("icon=%s,%d\n", utf8(s).c_str(), icon);
        status = 0;
    } else {
        std::fprintf(stderr, "winshell: cannot read the shortcut %s\n", utf8(file).c_str());
    }
    if (pf) pf->Release();
    if (sl) sl->Release();
    CoUninitialize();
    return status;
}

struct Seen {
    DWORD pid;
    std::vector<std::string> titles;
};

static BOOL CALLBACK windowof(HWND h, LPARAM p) {
    Seen* seen = reinterpret_cast<Seen*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    wchar_t title[1024] = L"";
    if (pid == seen->pid && IsWindowVisible(h) && GetWindowTextW(h, title, 1024) > 0)
        seen->titles.push_back(utf8(title));
    return TRUE;
}

static bool has(const std::vector<std::string>& titles, const std::string& t) {
    for (const std::string& s : titles)
        if (s == t) return true;
    return false;
}

static int open(const wchar_t* cls, const wchar_t* file, const wchar_t* title) {
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.lpClass = cls;
    sei.lpVerb = L"open";
    sei.lpFile = file;
    sei.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&sei) || !sei.hProcess) {
        std::fprintf(stderr, "winshell: the shell did not open %s as %s (error %lu)\n", utf8(file).c_str(),
                     utf8(cls).c_str(), GetLastError());
        return 1;
    }
    Seen seen = {GetProcessId(sei.hProcess), {}};
    std::string want = utf8(title);
    for (int i = 0; i < 300 && !has(seen.titles, want); i++) {
        if (WaitForSingleObject(sei.hProcess, 100) == WAIT_OBJECT_0) break;
        seen.titles.clear();
        EnumWindows(windowof, reinterpret_cast<LPARAM>(&seen));
    }
    for (const std::string& t : seen.titles) std::printf("title=%s\n", t.c_str());
    int status = 0;
    if (WaitForSingleObject(sei.hProcess, 0) == WAIT_OBJECT_0) {
        std::fprintf(stderr, "winshell: the program ended by itself\n");
        status = 1;
    } else {
        TerminateProcess(sei.hProcess, 0);
        WaitForSingleObject(sei.hProcess, 10000);
    }
    CloseHandle(sei.hProcess);
    return has(seen.titles, want) ? status : 1;
}

int main() {
    int n = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &n);
    if (args && n == 3 && std::wstring(args[1]) == L"link") return link(args[2]);
    if (args && n == 5 && std::wstring(args[1]) == L"open") return open(args[2], args[3], args[4]);
    std::fprintf(stderr, "usage: winshell link FILE.lnk | winshell open CLASS FILE TITLE\n");
    return 2;
}
