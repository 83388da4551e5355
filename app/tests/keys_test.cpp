// The key rule, key C, and the window procedure's other messages.
#include "app/tests/apptest.h"

using namespace apptest;
using namespace plat;

namespace {

const intptr_t up = intptr_t(0xC0000001u);            // released, as a 64-bit value
const intptr_t upSigned = intptr_t(int32_t(0xC0000001u));  // released, sign-extended
const intptr_t repeat = 0x40000001;                      // pressed, was already down

struct Ev {
    unsigned msg;
    uintptr_t key;
    intptr_t L;
};
Ev press(int k) { return {msgKeyDown, uintptr_t(k), 1}; }
Ev again(int k) { return {msgKeyDown, uintptr_t(k), repeat}; }
Ev release(int k) { return {msgKeyUp, uintptr_t(k), up}; }
Ev altPress(int k) { return {msgSysKeyDown, uintptr_t(k), 0x20000001}; }
Ev altRelease(int k) { return {msgSysKeyUp, uintptr_t(k), up}; }
Ev focusLost() { return {msgKillFocus, 0, 0}; }

// Short names for the tables below.
const ViewMode Mh = ViewMode::help, Mv = ViewMode::own, Mb = ViewMode::business, Mn = ViewMode::nude;
const ViewAxis Ax = ViewAxis::x, Ay = ViewAxis::y, Az = ViewAxis::z;
const Order B = Order::business, N = Order::nude, none = Order::none;

struct KeyCase {
    const char* name;
    std::vector<Ev> events;
    ViewMode mode;
    ViewAxis camera;
    size_t repaints, defaults;
    std::vector<intptr_t> results;  // each message's result
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase keyCases[] = {
    {"press alone only records", {press('Y')}, Mh, Ax, 0, 1, {0}},
    {"short press acts at release", {press('Y'), release('Y')}, Mh, Ay, 1, 1, {0, 0}},
    {"held key acts at each repeat and release",
     {press('B'), again('B'), again('B'), release('B')}, Mb, Ax, 3, 1, {0, 0, 0, 0}},
    {"release without press does nothing", {release('N')}, Mh, Ax, 0, 1, {0}},
    {"sign-extended release flag", {press('Z'), {msgKeyUp, 'Z', upSigned}}, Mh, Az, 1, 1, {0, 0}},
    {"high bits of the key code ignored", {press('V'), {msgKeyUp, 0x1200 | 'V', up}}, Mv, Ax, 1, 1, {0, 0}},
    {"alt letter: press to default, release acts", {altPress('V'), altRelease('V')}, Mv, Ax, 1, 1, {0, 0}},
    {"alt menu mnemonic: no action", {altPress('R'), altRelease('R')}, Mh, Ax, 0, 1, {0, 0}},
    {"key without action", {press('A'), release('A'), press(keyF10), release(keyF10)}, Mh, Ax, 0, 2, {0, 0, 0, 0}},
    {"alt alone", {altPress(keyAlt), altRelease(keyAlt)}, Mh, Ax, 0, 1, {0, 0}},
    {"focus lost forgets a held key", {press('X'), press('N'), focusLost(), release('N')}, Mh, Ax, 0, 4, {0, 0, 0, 0}},
    // the menu takes the focus and the releases: each Alt+R still reaches the default procedure
    {"alt+r twice, the menu taking the releases",
     {altPress(keyAlt), altPress('R'), focusLost(), altPress(keyAlt), altPress('R'), focusLost()}, Mh, Ax, 0, 6, {}},
    {"every mode and axis key",
     {press('N'), release('N'), press('Y'), release('Y'), press('B'), release('B'), press('Z'), release('Z'),
      press('X'), release('X'), press('V'), release('V'), press('H'), release('H')},
     Mh, Ax, 7, 7, {}},
};

}  // namespace

class Keys : public App, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, Sequence) {
    const KeyCase& c = GetParam();
    std::vector<intptr_t> results;
    for (const Ev& e : c.events) results.push_back(send(e.msg, e.key, e.L));
    EXPECT_EQ(shell.mode, c.mode);
    EXPECT_EQ(shell.axis, c.camera);
    EXPECT_EQ(rec::repaints.size(), c.repaints);
    EXPECT_EQ(rec::defaults.size(), c.defaults);
    if (!c.results.empty()) {
        EXPECT_EQ(results, c.results);
    }
    for (Window r : rec::repaints) EXPECT_EQ(r, w);
    EXPECT_TRUE(rec::boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rule, Keys, ::testing::ValuesIn(keyCases), [](const auto& i) {
    std::string n = i.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Each mode and axis key, from a state it changes.
TEST_F(App, KeyTable) {
    struct {
        int key;
        ViewMode mode0;
        ViewAxis camera0;
        ViewMode mode;
        ViewAxis camera;
    } rows[] = {{'H', Mv, Ay, Mh, Ay}, {'V', Mn, Ay, Mv, Ay}, {'B', Mn, Ay, Mb, Ay},
                {'N', Mb, Ay, Mn, Ay}, {'X', Mv, Az, Mv, Ax}, {'Y', Mv, Az, Mv, Ay},
                {'Z', Mv, Ax, Mv, Az}};
    for (auto& r : rows) {
        SCOPED_TRACE(char(r.key));
        forget();
        shell.mode = r.mode0;
        shell.axis = r.camera0;
        send(msgKeyDown, uintptr_t(r.key), 1);
        EXPECT_EQ(send(msgKeyUp, uintptr_t(r.key), up), 0);
        EXPECT_EQ(shell.mode, r.mode);
        EXPECT_EQ(shell.axis, r.camera);
        EXPECT_EQ(rec::repaints, std::vector<Window>{w});
        EXPECT_EQ(rec::defaults.size(), 1u);  // the press only
    }
}

TEST_F(App, KeyCAsksAndSetsHeadType) {
    struct {
        int answer;
        Order start, result;
    } rows[] = {{idYes, none, B}, {idNo, B, N}, {idCancel, N, none}, {idOK, N, N}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.answer);
        forget();
        shell.headtype = r.start;
        rec::answers = {r.answer};
        send(msgKeyDown, 'C', 1);
        EXPECT_TRUE(rec::boxes.empty());  // the press only records
        send(msgKeyUp, 'C', up);
        EXPECT_EQ(shell.headtype, r.result);
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].owner, nullptr);
        EXPECT_EQ(rec::boxes[0].text, "(yes = business, no = nude, cancel = neither or I don't know yet)");
        EXPECT_EQ(rec::boxes[0].caption, "what sort of head is it?");
        EXPECT_EQ(rec::boxes[0].style, unsigned(boxYesNoCancel));
        EXPECT_TRUE(rec::repaints.empty());
        EXPECT_EQ(shell.KEYS['C'], 0);
    }
}

// C held into its box: the box takes the focus and the release, so the key
// is forgotten and its next press is only recorded.
TEST_F(App, HeldKeyCIntoItsBox) {
    int nested = 0;
    rec::whileOpen = [&] {
        send(msgKillFocus);
        nested += send(msgKeyDown, 'C', repeat) == 0;  // ignored while the box is up
    };
    rec::answers = {idYes};
    send(msgKeyDown, 'C', 1);
    send(msgKeyDown, 'C', repeat);
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(shell.KEYS['C'], 0);
    rec::whileOpen = nullptr;
    send(msgKeyDown, 'C', 1);
    EXPECT_EQ(rec::boxes.size(), 1u);
}

TEST_F(App, KeysWithNoMeshStillAct) {
    rec::answers = {idNo};
    for (int k : {'B', 'C'}) {
        send(msgKeyDown, uintptr_t(k), 1);
        send(msgKeyUp, uintptr_t(k), up);
    }
    EXPECT_EQ(shell.mode, ViewMode::business);
    EXPECT_EQ(shell.headtype, Order::nude);
}

TEST_F(App, CommandTable) {
    struct {
        uintptr_t S;
        ViewMode mode;
        size_t repaints, defaults;
    } rows[] = {{cmdHelp, Mh, 1, 1}, {259, Mv, 0, 0}, {260, Mv, 0, 0}, {261, Mv, 0, 0},
                {264, Mv, 0, 0}, {0x10000 | cmdHelp, Mh, 1, 1}, {0, Mv, 0, 0}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.S);
        forget();
        shell.mode = ViewMode::own;
        EXPECT_EQ(send(msgCommand, r.S), 0);
        EXPECT_EQ(shell.mode, r.mode);
        EXPECT_EQ(rec::repaints.size(), r.repaints);
        EXPECT_EQ(rec::defaults.size(), r.defaults);
    }
    // high bits of a read command are not looked at either
    rec::picks.push_back(rec::cancel());
    send(msgCommand, 0x10000 | cmdRead);
    EXPECT_EQ(rec::dialogs.size(), 1u);
}

TEST_F(App, MaximisedPositionOnly) {
    MinMaxInfo mm = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    EXPECT_EQ(send(msgGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm)), 0);
    EXPECT_EQ(mm.maxPosition.x, -4);
    EXPECT_EQ(mm.maxPosition.y, -4);
    EXPECT_EQ(mm.reserved.x + mm.reserved.y, 3);
    EXPECT_EQ(mm.maxSize.x * 10 + mm.maxSize.y, 34);
    EXPECT_EQ(mm.minTrackSize.x * 10 + mm.minTrackSize.y, 78);
    EXPECT_EQ(mm.maxTrackSize.x * 100 + mm.maxTrackSize.y, 910);
    EXPECT_EQ(send(msgEnterIdle), 0);
    EXPECT_TRUE(rec::defaults.empty());
}

// Start-up to exit: the class, the window, its menu, its first paint, the
// loop, and the release of everything at the end.
TEST(AppMainTest, StartsShowsHelpAndExits) {
    ReleaseMesh();
    rec::reset();
    shell.mode = ViewMode::unset;
    shell.axis = ViewAxis::x;
    shell.KEYS['Y'] = 255;  // a stale entry: start-up clears it, so its release does nothing
    rec::client = {0, 0, 800, 600};
    rec::events = {{msgKeyUp, 'Y', up}, {msgCommand, cmdExit, 0}};
    EXPECT_EQ(AppMain(), 0);
    EXPECT_EQ(rec::className, "ZEMBRAKO");
    EXPECT_EQ(rec::proc, &MainWinProc);
    EXPECT_EQ(rec::createdClass, "ZEMBRAKO");
    EXPECT_EQ(rec::createdTitle, "ZEMBRAKO");
    EXPECT_EQ(rec::createdMaximized, 1);
    EXPECT_EQ(rec::maximizedShows, 1);
    EXPECT_EQ(rec::menuName, "ZEMBRAKO");
    struct {
        const char* text;
        int command, depth;
    } menu[] = {{"&read an OBJ mesh file", 256, 0},
                {"&output .OBJ file", 0, 0},
                {"output with head vertexes in &Business order", 257, 1},
                {"output with head vertexes in &Nude order", 258, 1},
                {"e&xit", 262, 0},
                {"&help", 263, 0}};
    ASSERT_EQ(rec::menu.size(), 6u);
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(rec::menu[i].text, menu[i].text);
        EXPECT_EQ(rec::menu[i].command, menu[i].command);
        EXPECT_EQ(rec::menu[i].depth, menu[i].depth);
    }
    EXPECT_EQ(shell.mode, ViewMode::help);
    EXPECT_EQ(shell.ref.nv[119].x, shell.ref.bv[120].x);  // the reference holds both orders
    // the first paint: the help screen, titled with the program name
    ASSERT_FALSE(rec::titles.empty());
    EXPECT_EQ(rec::titles[0].text, "ZEMBRAKO");
    ASSERT_FALSE(rec::draws.empty());
    EXPECT_EQ(rec::draws[0].op, 't');
    EXPECT_EQ(shell.axis, ViewAxis::x);
    EXPECT_EQ(rec::destroyed, 1);
    EXPECT_EQ(rec::quits, 1);
    // creation, the stale key's release and closing reach the default procedure; paints do not
    std::vector<unsigned> defaults;
    for (const rec::Msg& m : rec::defaults) defaults.push_back(m.msg);
    EXPECT_EQ(defaults, (std::vector<unsigned>{msgCreate, msgKeyUp, msgClose}));
    EXPECT_TRUE(rec::unscripted.empty());
}

TEST(AppMainTest, NoClassOrNoWindowEndsAtOnce) {
    for (int fail : {0, 1}) {
        rec::reset();
        (fail ? rec::createOK : rec::registerOK) = 0;
        EXPECT_EQ(AppMain(), 0);
        EXPECT_EQ(rec::window(), nullptr);
        EXPECT_TRUE(rec::unscripted.empty());  // the loop never ran
    }
}

TEST_F(App, ExitReleasesTheMesh) {
    spit(path("exit.obj"), headonly("head").text());
    read(path("exit.obj"), {idNo});
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(command(cmdExit), 0);
    EXPECT_EQ(loadedmesh(), nullptr);
    EXPECT_EQ(rec::quits, 1);
    EXPECT_EQ(rec::quitCode, 0);
}

// Key C on an OBJ head whose order its file told: going against it is asked
// again, Enter (No) keeping the file's verdict; the title then says how the
// order was told. Agreeing, or a head the file told nothing of, asks once.
TEST_F(App, KeyCAgainstTheFilesVerdictAsksAgain) {
    const std::string model = path("c-model.obj"), morph = SAMPLES_DIR "/business-morph.obj";
    spit(model, modelObj(Order::business, 50, 48).text());
    const std::string byPositions = "Its positions say clearly that this head is in Business order. Shall I take it "
                                    "as in Nude order all the same?";
    const std::string byFaces = "Its faces say clearly that this head is in Business order. Shall I take it as in "
                                "Nude order all the same?";
    struct {
        const char* name;
        const std::string& file;
        std::vector<int> reading;  // the read's questions
        std::vector<int> answers;  // key C's
        const std::string* again;  // the question asked again, if any
        Order result;
        const char* told;  // the title's words after the order
    } rows[] = {
        {"positions, Nude, then No", model, {}, {idNo, idNo}, &byPositions, B, " is Business type"},
        {"positions, Nude, then Yes", model, {}, {idNo, idYes}, &byPositions, N, " is Nude type (as you told me)"},
        {"positions, Business", model, {}, {idYes}, nullptr, B, " is Business type"},
        {"positions, cancel", model, {}, {idCancel}, nullptr, none, " type unknown"},
        {"faces, Nude, then No", morph, {idYes, idNo}, {idNo, idNo}, &byFaces, B, " is Business type (by its faces)"},
        {"faces, Nude, then Yes", morph, {idYes, idNo}, {idNo, idYes}, &byFaces, N, " is Nude type (as you told me)"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        read(r.file, r.reading);
        ASSERT_NE(loadedmesh(), nullptr);
        ASSERT_EQ(shell.headtype, B);
        forget();
        rec::answers = r.answers;
        send(msgKeyDown, 'C', 1);
        send(msgKeyUp, 'C', up);
        ASSERT_EQ(rec::boxes.size(), r.again ? 2u : 1u);
        if (r.again) {
            EXPECT_EQ(rec::boxes[1].text, *r.again);
            EXPECT_EQ(rec::boxes[1].caption, shownname(r.file));
            EXPECT_EQ(rec::boxes[1].style, unsigned(boxYesNo | boxSecondDefault));
        }
        EXPECT_EQ(shell.headtype, r.result);
        rec::client = {0, 0, 300, 200};
        send(msgPaint);
        EXPECT_EQ(rec::titles.back().text,
                  "ZEMBRAKO: " + shownname(r.file) + ": head " + r.told + ": shown with its own head vertexes");
        // the status line says the same, verdict first, with how it is seen
        // and the file's bare name
        ASSERT_FALSE(rec::statuses.empty());
        std::string bare = r.file.substr(r.file.rfind('/') + 1);
        EXPECT_EQ(rec::statuses.back(), std::string("head ") + r.told +
                                            "; shown with its own head vertexes, seen from the side (x); " + bare);
    }
}
