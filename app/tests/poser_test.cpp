// Poser files in the window: a character file's head morphs drawn on the
// reference head, each by its own order, stepped through with M, and the
// whole file written in either order as zembrako-cli convert-morphs writes
// it; a morph whose order can't be told is not guessed.
#include "app/tests/apptest.h"

#include <filesystem>

#include "head/kepthead.h"
#include "head/reference.h"
#include "morphs/tests/pmdfixture.h"
#include "morphs/tests/posergen.h"

using namespace apptest;
using namespace plat;

namespace {

const std::string samples = SAMPLES_DIR;
const intptr_t up = intptr_t(0xC0000001u);

void key(int k) {
    send(msgKeyDown, uintptr_t(k), 1);
    send(msgKeyUp, uintptr_t(k), up);
}

}  // namespace

class Poser : public App {
protected:
    // Paints at 800 x 600 and gives the lines drawn; title gets the title.
    std::vector<std::array<int, 3>> paint(std::string* title = nullptr) {
        rec::client = {0, 0, 800, 600};
        rec::draws.clear();
        rec::titles.clear();
        send(msgPaint);
        std::vector<std::array<int, 3>> c;
        for (const rec::Draw& d : rec::draws) c.push_back({d.op, d.x, d.y});
        if (title && !rec::titles.empty()) *title = rec::titles.back().text;
        return c;
    }
    // Writes with output command cmd into name; its bytes.
    std::string output(int cmd, const std::string& name) {
        rec::picks.push_back(rec::choose(name));
        command(cmd);
        return slurp(name);
    }
};

TEST_F(Poser, ShowsEachHeadMorphByItsOrderAndStepsThroughThem) {
    std::string f = samples + "/nude-morphs.cr2", shown = shownname(f);
    read(f);
    EXPECT_TRUE(rec::boxes.empty());
    ASSERT_NE(loadedmesh(), nullptr);
    ASSERT_NE(shell.PZ, nullptr);
    ASSERT_EQ(shell.PZ->morphs.size(), 2u);
    EXPECT_EQ(shell.headtype, Order::nude);
    EXPECT_EQ(loadedgroup(), -1);
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].filter, filterlist(filterRead));
    // the menu and the help speak of the Poser file
    ASSERT_EQ(rec::menu.size(), size_t(MenuCount));
    for (int i = 0; i < MenuCount; i++) EXPECT_STREQ(rec::menu[size_t(i)].text, MenuPoser[i].text);
    EXPECT_STREQ(MenuPoser[1].text, "&output Poser file");
    EXPECT_NE(std::string(HelpScreen).find(" MENU OPTIONS:-\n   read an OBJ mesh file\n   output Poser file\n"
                                           "     output with head morphs in Business order\n"),
              std::string::npos);
    ASSERT_EQ(rec::titles.size(), 2u);
    EXPECT_EQ(rec::titles[0].text, "reading Poser file");
    EXPECT_EQ(rec::titles[1].text, "zembrako: " + shown);
    // the read dialog offers the open file, under the filter of every file read
    rec::picks.push_back(rec::cancel());
    command(cmdRead);
    ASSERT_EQ(rec::dialogs.size(), 2u);
    EXPECT_EQ(rec::dialogs[1].offered, f);
    EXPECT_EQ(rec::dialogs[1].filter[0], "OBJ and Poser files");
    EXPECT_NE(shell.PZ, nullptr);

    std::string title;
    auto own = paint(&title);
    EXPECT_EQ(title, "ZEMBRAKO: " + shown +
                         ": head morph head:1 Cheek, 1 of 2: made in Nude order: deltas read as Nude numbers, drawn 10 "
                         "times their size");
    key('N');
    EXPECT_EQ(paint(), own);
    key('B');
    auto business = paint(&title);
    EXPECT_NE(business, own);  // the wrong reading's spikes
    EXPECT_EQ(business.size(), own.size());
    EXPECT_NE(title.find("deltas read as Business numbers"), std::string::npos);

    // The next morph, then round to the first again.
    key('M');
    key('V');
    auto brow = paint(&title);
    EXPECT_NE(title.find("head morph head:1 BrowUp, 2 of 2: made in Nude order"), std::string::npos);
    EXPECT_NE(brow, own);
    key('M');
    EXPECT_EQ(paint(), own);
    EXPECT_TRUE(rec::boxes.empty());
    // The help screen's title still speaks of the morph.
    key('H');
    paint(&title);
    EXPECT_EQ(title, "ZEMBRAKO: " + shown + ": head morph head:1 Cheek, 1 of 2: made in Nude order: help");
}

// The vertexes that the two orders number differently and that the morph
// moves are marked; F fits the view to what the morph moves, and back.
TEST_F(Poser, MarksWhereTheOrdersDifferAndFramesTheMorph) {
    read(samples + "/nude-morphs.cr2");
    ASSERT_NE(shell.PZ, nullptr);
    std::vector<XYZ> D(HEADSIZE);
    morphdeltas(shell.PZ->of(0), shell.PZ->morphs[0].channel, Order::nude, D.data());
    int want = 0;
    for (int i = 0; i < HEADSIZE; i++) want += b2n[i] != i + 1 && (D[i].x != 0 || D[i].y != 0 || D[i].z != 0);
    ASSERT_GT(want, 0);
    ASSERT_LT(want, 389);  // a cheek morph: some of the renumbered vertexes, not all
    // Marks: their count, and the width of the box around them.
    auto marks = [](const std::vector<std::array<int, 3>>& d, int& width) {
        int n = 0, lo = 1 << 30, hi = -(1 << 30);
        for (const auto& c : d)
            if (c[0] == 'k') n++, lo = std::min(lo, c[1]), hi = std::max(hi, c[1]);
        width = hi - lo;
        return n;
    };
    int whole, framed;
    auto own = paint();
    EXPECT_EQ(marks(own, whole), want);
    key('F');
    auto near = paint();
    EXPECT_EQ(marks(near, framed), want);
    EXPECT_GT(framed, 2 * whole);  // the cheek fills the window
    key('F');
    EXPECT_EQ(paint(), own);

    // An OBJ head has no morph to mark or frame.
    read(samples + "/business-head.obj", {idYes});
    key('F');
    EXPECT_EQ(marks(paint(), whole), 0);
    EXPECT_FALSE(shell.frame);
}

TEST_F(Poser, WritesTheFileInEitherOrderAsTheCompanionDoes) {
    read(samples + "/business-morphs.cr2");
    ASSERT_NE(shell.PZ, nullptr);
    forget();
    // The Nude sample is the Business one converted (the companion's tests
    // check it byte for byte).
    EXPECT_EQ(output(258, path("to-nude.cr2")), slurp(samples + "/nude-morphs.cr2"));
    EXPECT_EQ(rec::dialogs.back().caption, "file to write Poser file to?");
    EXPECT_EQ(rec::dialogs.back().filter, filterlist(filterPoser));
    // offered: the name read, saying the order (never the file read); the
    // title and the cursor say that it is being written
    EXPECT_EQ(rec::dialogs.back().offered, samples + "/business-morphs-nude.cr2");
    ASSERT_EQ(rec::cursors.size(), 2u);
    EXPECT_EQ(rec::cursors[0].on, 1);
    EXPECT_EQ(rec::cursors[0].title, "writing Poser file");
    EXPECT_EQ(rec::cursors[1].on, 0);
    // what was done is said, and the file written is the one shown, with
    // its morphs in their new order
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "2 head morphs renumbered to Nude order");
    EXPECT_EQ(rec::boxes[0].caption, shownname(path("to-nude.cr2")));
    std::string title;
    paint(&title);
    EXPECT_EQ(title, "ZEMBRAKO: " + shownname(path("to-nude.cr2")) +
                         ": head morph head:1 Cheek, 1 of 2: made in Nude order: deltas read as Nude numbers, drawn "
                         "10 times their size");
    forget();
    EXPECT_EQ(output(257, path("to-business.cr2")), slurp(samples + "/business-morphs.cr2"));
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "2 head morphs renumbered to Business order");
    EXPECT_EQ(std::string(shell.file), shownname(path("to-business.cr2")));
    ASSERT_NE(shell.PZ, nullptr);  // still shown
    forget();
    EXPECT_EQ(output(257, path("same.cr2")), slurp(samples + "/business-morphs.cr2"));
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "already in Business order: written as read");

    // the name's ending says how it is packed, as the companion packs it
    std::string packed = output(258, path("to-nude.CRZ"));
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed.compare(0, 2, "\x1f\x8b"), 0);
    EXPECT_EQ(output(257, path("again.pz2")), slurp(samples + "/business-morphs.cr2"));
}

TEST_F(Poser, AMorphOfUnknownOrderIsNotGuessed) {
    // Hand-made deltas on a few vertexes: no field to judge by.
    std::string f = std::string(SAMPLES_DIR) + "/../morphs/tests/data/business.cr2";
    read(f);
    ASSERT_NE(shell.PZ, nullptr);
    ASSERT_EQ(rec::boxes.size(), 1u);  // the stand-in can't tell a real morph
    EXPECT_NE(rec::boxes[0].text.find("My reference head is a stand-in"), std::string::npos);
    EXPECT_EQ(shell.headtype, Order::none);
    std::string title;
    paint(&title);
    EXPECT_NE(title.find(": order unsure: deltas read as Business numbers"), std::string::npos);

    forget();
    command(258);
    EXPECT_TRUE(rec::dialogs.empty());
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text,
              "I can't tell which order the head morph head:1 Smile was made in, so I can't write this file: show "
              "it with key M and tell me its order with key C");
    EXPECT_EQ(rec::boxes[0].style, warn);

    // Told, one by one, with key C.
    rec::answers = {idYes};
    key('C');
    EXPECT_EQ(shell.headtype, Order::business);
    forget();
    command(258);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_NE(rec::boxes[0].text.find("head:1 Frown"), std::string::npos);
    key('M');
    rec::answers = {idYes};
    key('C');
    forget();
    EXPECT_EQ(output(257, path("told.cr2")), slurp(f));
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "already in Business order: written as read");
    paint(&title);
    EXPECT_NE(title.find(": made in Business order (as you told me): "), std::string::npos) << title;
}

// A clear verdict is overridden only on purpose: against it, C asks again
// with No as Enter's answer; Cancel and Escape leave it as it was.
TEST_F(Poser, ATellingAgainstAClearVerdictIsConfirmed) {
    read(samples + "/nude-morphs.cr2");
    ASSERT_NE(shell.PZ, nullptr);
    forget();
    struct Case {
        std::vector<int> answers;
        size_t boxes;
        Order order;  // of the morph shown after
    } cases[] = {
        {{idCancel}, 1, Order::nude},          // Cancel (or Escape) on the question
        {{idYes, idNo}, 2, Order::nude},       // Business, then No (or Enter, or Escape) to the check
        {{idNo}, 1, Order::nude},              // what the deltas say: nothing to check
        {{idYes, idYes}, 2, Order::business},  // Business, and Yes to the check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        rec::answers = c.answers;
        key('C');
        ASSERT_EQ(rec::boxes.size(), c.boxes);
        if (c.boxes == 2) {
            EXPECT_EQ(rec::boxes[1].text,
                      "Its deltas say clearly that head:1 Cheek was made in Nude order. Shall I take it as made in "
                      "Business order all the same?");
            EXPECT_EQ(rec::boxes[1].style, unsigned(boxYesNo | boxSecondDefault));
        }
        EXPECT_EQ(shell.PZ->morphs[0].order, c.order);
        EXPECT_EQ(shell.headtype, c.order);
        forget();
    }
    std::string title;
    paint(&title);
    EXPECT_NE(title.find(": made in Business order (as you told me): deltas read as Business numbers"),
              std::string::npos) << title;
    // Back to what the deltas say: no check needed.
    rec::answers = {idNo};
    key('C');
    EXPECT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(shell.PZ->morphs[0].order, Order::nude);
}

// Key L lists the head morphs with their orders; an unsure one among told
// ones is blamed on its deltas, not on the stand-in.
TEST_F(Poser, ListsTheMorphsAndSaysWhyOneIsUnsure) {
    std::string f = path("mixed.cr2");
    spit(f, slurp(samples + "/business-morphs.cr2") + slurp(samples + "/../morphs/tests/data/business.cr2"));
    read(f);
    ASSERT_NE(shell.PZ, nullptr);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text,
              "I can't tell which order 2 of these head morphs were made in (head:1 Smile, head:1 Frown): their deltas "
              "are too rough, too small or too sparse to tell. Key L lists them, to show each and tell me its order "
              "with key C, or to tell me the order of all of them at once, before you write the file.");
    EXPECT_EQ(rec::boxes[0].caption, shownname(f));
}

// Key L: the head morphs in a list, the one shown chosen; the window shows
// each line the choice moves to, Shift+M steps back, and the buttons tell
// every unsure morph at once, leaving the told ones as they are.
TEST_F(Poser, TheListShowsTheChoiceAndTellsTheUnsureAtOnce) {
    std::string f = path("mixed.cr2");
    spit(f, slurp(samples + "/business-morphs.cr2") + slurp(samples + "/../morphs/tests/data/business.cr2"));
    read(f);
    ASSERT_NE(shell.PZ, nullptr);
    ASSERT_EQ(shell.PZ->morphs.size(), 4u);
    forget();
    key('M');
    std::vector<int> shown;  // the morph shown at each paint the choice asks for
    rec::whileOpen = [&] { shown.push_back(shell.PZ->shown); };
    rec::listpicks = {{{2, 0, 3}, 2}, {{}, -1}};
    key('L');
    rec::whileOpen = nullptr;
    ASSERT_EQ(rec::lists.size(), 2u);
    const rec::List& l = rec::lists[0];
    EXPECT_EQ(l.owner, w);
    EXPECT_EQ(l.caption, "the head morphs and their orders");
    EXPECT_EQ(l.lines, (std::vector<std::string>{"head:1 Cheek: Business", "head:1 BrowUp: Business",
                                                  "head:1 Smile: unsure", "head:1 Frown: unsure"}));
    EXPECT_EQ(l.chosen, 1);
    EXPECT_EQ(l.buttons, (std::vector<std::string>{"&Show it", "all unsure morphs were made in &Business order",
                                                   "all unsure morphs were made in &Nude order"}));
    // the second time none is unsure: only Show it, and the last line chosen
    EXPECT_EQ(rec::lists[1].lines, (std::vector<std::string>{"head:1 Cheek: Business", "head:1 BrowUp: Business",
                                                             "head:1 Smile: Nude (as you told me)",
                                                             "head:1 Frown: Nude (as you told me)"}));
    EXPECT_EQ(rec::lists[1].chosen, 3);
    EXPECT_EQ(rec::lists[1].buttons, std::vector<std::string>{"&Show it"});
    EXPECT_EQ(shell.PZ->shown, 3);
    EXPECT_EQ(shell.headtype, Order::nude);
    std::vector<Order> orders;
    for (const MorphOrder& m : shell.PZ->morphs) orders.push_back(m.order);
    EXPECT_EQ(orders, (std::vector<Order>{Order::business, Order::business, Order::nude, Order::nude}));
    EXPECT_EQ(shell.PZ->given, (std::vector<char>{0, 0, 1, 1}));
    // each move asked for a paint of the window, the list dialog still up
    EXPECT_GE(rec::repaints.size(), 3u);
    std::string title;
    paint(&title);
    EXPECT_NE(title.find("head:1 Frown, 4 of 4: made in Nude order (as you told me)"), std::string::npos) << title;
    EXPECT_EQ(rec::statuses.back(), "head morph head:1 Frown, 4 of 4: made in Nude order (as you told me); deltas read as "
                                    "Nude numbers, drawn 10 times their size, seen from the side (x); mixed.cr2");
    // Shift+M steps back, and from the first to the last
    send(msgKeyDown, keyShift, 1);
    for (int want : {2, 1, 0, 3}) {
        key('M');
        EXPECT_EQ(shell.PZ->shown, want);
    }
    send(msgKeyUp, keyShift, up);
    key('M');
    EXPECT_EQ(shell.PZ->shown, 0);
    // and the file is written now, the told ones from Business, the others from Nude
    forget();
    EXPECT_FALSE(output(257, path("all-told.cr2")).empty());
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "2 head morphs renumbered to Business order, 2 left as they were");
}

// Closing the list at once changes nothing; a button of a list with no unsure
// morph is not offered, and a move to no line leaves the choice.
TEST_F(Poser, TheListClosedChangesNothing) {
    read(samples + "/nude-morphs.cr2");
    ASSERT_NE(shell.PZ, nullptr);
    forget();
    rec::listpicks = {{{7}, -1}};
    key('L');
    ASSERT_EQ(rec::lists.size(), 1u);
    EXPECT_EQ(rec::lists[0].buttons.size(), 1u);
    EXPECT_EQ(shell.PZ->shown, 0);
    EXPECT_EQ(shell.PZ->given, (std::vector<char>{0, 0}));
    EXPECT_TRUE(rec::boxes.empty());
}

// A morph made from a Business-made and a Nude-made one (the samples' Cheek
// and BrowUp): the box and the title say mixed, and the file is written only
// once its order is told with key C.
TEST_F(Poser, AMixedMorphIsSaidAndNotWrittenUntilItsOrderIsTold) {
    auto both = posergen::recs(slurp(samples + "/business-morphs.cr2"), "Cheek");
    for (const auto& r : posergen::recs(slurp(samples + "/nude-morphs.cr2"), "BrowUp")) both.push_back(r);
    std::string f = path("patched.cr2");
    spit(f, posergen::file({{"head:1", "Patched", "", "", 3502, false, both}}));
    read(f);
    ASSERT_NE(shell.PZ, nullptr);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text,
              "The head morph head:1 Patched was made from morphs of both heads: renumbering either way spoils part "
              "of it. Show it with key M and, to renumber it all the same, tell me its order with key C before you "
              "write the file.");
    std::string title;
    paint(&title);
    EXPECT_NE(title.find(": made from morphs of both heads: "), std::string::npos) << title;
    forget();
    command(258);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text,
              "The head morph head:1 Patched was made from morphs of both heads: renumbering either way spoils part "
              "of it, so I can't write this file: show it with key M and, to renumber it all the same, tell me its "
              "order with key C");
    EXPECT_EQ(rec::boxes[0].style, warn);
    rec::answers = {idYes};
    key('C');
    forget();
    EXPECT_FALSE(output(258, path("told.cr2")).empty());
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].style, boxOK) << rec::boxes[0].text;
}

// A Poser file that can't be read leaves the file that was open as it was:
// its mesh or morphs, their verdicts, its name and its title.
TEST_F(Poser, AFailedReadLeavesTheOpenFile) {
    std::string broken = path("broken.cr2");
    spit(broken, slurp(samples + "/../morphs/tests/data/broken/indexes-4-for-3.cr2"));
    for (const char* open : {"nude-morphs.cr2", "business-model.obj"}) {
        SCOPED_TRACE(open);
        std::string f = samples + "/" + open;
        read(f);
        ASSERT_NE(loadedmesh(), nullptr);
        PoserFile* pz = shell.PZ.get();
        mesh* ob = loadedmesh();
        Order type = shell.headtype;
        std::string title;
        paint(&title);
        forget();
        read(broken);
        ASSERT_FALSE(rec::boxes.empty());
        EXPECT_EQ(rec::boxes[0].caption, "line 8 is bad: indexes 4, but 3 d lines follow");
        EXPECT_EQ(rec::boxes[0].text, shownname(broken) + " can't be read:\n   indexes 4");
        EXPECT_EQ(loadedmesh(), ob);
        EXPECT_EQ(shell.PZ.get(), pz);
        EXPECT_EQ(shell.headtype, type);
        EXPECT_EQ(std::string(shell.file), shownname(f));
        EXPECT_EQ(rec::titles.back().text, title);
        std::string again;
        paint(&again);
        EXPECT_EQ(again, title);
        // the menu still speaks of the kind of file open
        ASSERT_EQ(rec::menu.size(), size_t(MenuCount));
        EXPECT_EQ(std::string(rec::menu[1].text).find("Poser") != std::string::npos, pz != nullptr);
        forget();
    }
}

TEST_F(Poser, AFileWithoutAHeadMorphLoadsNothing) {
    std::string f = path("neck.cr2");
    spit(f, "{\nactor neck:1\n{\nchannels\n{\ntargetGeom Wide\n{\nnumbDeltas 3502\ndeltas\n{\nd 1 0 0 0\n}\n}\n}\n}\n}\n");
    read(f);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "this file has no head morph: its morphs are on neck:1, none on the head");
    EXPECT_EQ(rec::boxes[0].caption, shownname(f));
    EXPECT_EQ(loadedmesh(), nullptr);
    EXPECT_EQ(shell.PZ, nullptr);
    EXPECT_EQ(shell.file[0], 0);
    // with no Poser file loaded, the menu and the help are the OBJ ones
    ASSERT_EQ(rec::menu.size(), size_t(MenuCount));
    for (int i = 0; i < MenuCount; i++) EXPECT_STREQ(rec::menu[size_t(i)].text, Menu[i].text);
    EXPECT_NE(std::string(HelpScreen).find("\n   output .OBJ file\n"), std::string::npos);
}

// A character whose head morphs are in a binary morph file that it names in
// Poser's form: shown as the inline sample is, and written with a new binary
// file beside the output.
TEST_F(Poser, HeadMorphsInABinaryMorphFile) {
    const std::string business = slurp(samples + "/business-morphs.cr2"), nude = slurp(samples + "/nude-morphs.cr2");
    const std::string kw = "morphBinaryFile", ref = "\":Runtime:libraries:character:F:Bob.pmd\"";
    const std::string cr2 = path("Runtime/libraries/character/F/Bob.cr2"), pmd = path("Runtime/libraries/character/F/Bob.pmd");
    std::filesystem::create_directories(std::filesystem::path(cr2).parent_path());
    spit(cr2, pmdfix::text(business, kw, ref, true));
    spit(pmd, pmdfix::pmd(pmdfix::targets(business), true));

    // Drawn as the inline morphs are, in every reading.
    std::vector<std::vector<std::array<int, 3>>> want, got;
    for (const std::string& f : {samples + "/business-morphs.cr2", cr2}) {
        read(f);
        ASSERT_NE(shell.PZ, nullptr);
        EXPECT_TRUE(rec::boxes.empty());
        EXPECT_EQ(shell.headtype, Order::business);
        auto& pictures = f == cr2 ? got : want;
        for (int k : {'V', 'N', 'M', 'B'}) {
            key(k);
            pictures.push_back(paint());
        }
    }
    EXPECT_EQ(got, want);
    std::string title;
    key('M');
    paint(&title);
    EXPECT_NE(title.find("head morph head:1 Cheek, 1 of 2: made in Business order"), std::string::npos);

    // Written in Nude order outside any Runtime folder: the new binary file
    // beside the output, named by its full path, and the user told so.
    forget();
    const std::string full = "\"" + std::filesystem::absolute(path("n.pmd")).string() + "\"";
    EXPECT_EQ(output(258, path("n.cr2")), pmdfix::text(nude, kw, full, true));
    EXPECT_EQ(slurp(path("n.pmd")), pmdfix::pmd(pmdfix::targets(nude), true));
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "2 head morphs renumbered to Nude order. I wrote its binary morph file beside it, as " +
                                      path("n.pmd") + ", and named it in the file by its full path, " + full +
                                      ", as the file lies in no Runtime folder");
    // Inside one, in Poser's form (the file shown is now the one written).
    forget();
    output(258, path("Runtime/libraries/character/F/n.cr2"));
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "already in Nude order: written as read. I wrote its binary morph file beside it, as " +
                                      path("Runtime/libraries/character/F/n.pmd") +
                                      ", and named it in the file as \":Runtime:libraries:character:F:n.pmd\"");

    // Never over the binary file read.
    read(cr2);
    forget();
    std::string crz = path("Runtime/libraries/character/F/Bob.crz");
    EXPECT_EQ(output(258, crz), "");
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "its binary morph file would be written over " + pmd + ", so I won't write this file");
    EXPECT_EQ(slurp(pmd), pmdfix::pmd(pmdfix::targets(business), true));

    // The binary file alone: told, written in the order asked for, never
    // over itself.
    read(pmd);
    ASSERT_NE(shell.PZ, nullptr);
    EXPECT_EQ(shell.headtype, Order::business);
    paint(&title);
    EXPECT_NE(title.find("head morph head Cheek, 1 of 2: made in Business order"), std::string::npos);
    forget();
    EXPECT_EQ(output(258, path("alone.pmd")), pmdfix::pmd(pmdfix::targets(nude), true));
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "2 head morphs renumbered to Nude order");
    read(pmd);
    forget();
    output(258, pmd);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "I won't write over an input file: " + pmd);
    EXPECT_EQ(slurp(pmd), pmdfix::pmd(pmdfix::targets(business), true));

    // A head morph with subdivision deltas is refused by name.
    spit(pmd, pmdfix::pmd(pmdfix::targets(business), true, pmdfix::sdlevels({"id-head-BrowUp"})));
    read(cr2);
    forget();
    command(258);
    EXPECT_TRUE(rec::dialogs.empty());
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text,
              "The head morph head:1 BrowUp has subdivision deltas, which I can't renumber, so I can't write this file");

    // A missing binary file: the box names where it was looked for, and the
    // file open stays.
    std::filesystem::remove(pmd);
    forget();
    PoserFile* open = shell.PZ.get();
    read(cr2);
    ASSERT_EQ(rec::boxes.size(), 1u);
    // note: on Windows the path is the system's whole one (a drive, backslashes)
    const std::string said = rec::boxes[0].caption, lead = "I can't find its binary morph file ";
    EXPECT_EQ(said.rfind(lead, 0), 0u) << said;
    EXPECT_EQ(std::filesystem::path(said.substr(lead.size())).filename(), "Bob.pmd") << said;
#ifndef _WIN32
    EXPECT_EQ(said, lead + pmd);
#endif
    EXPECT_EQ(shell.PZ.get(), open);
}

// A morph package: its files' head morphs shown and listed with their file,
// a path found nowhere said, and the whole package written as
// zembrako-cli convert-morphs writes it.
TEST_F(Poser, AMorphPackage) {
    const std::string business = slurp(samples + "/business-morphs.cr2"), nude = slurp(samples + "/nude-morphs.cr2");
    const std::string root = path("pkg");
    posergen::package(root, business, nude, true);
    const std::string all = root + "/" + posergen::pkgdir + "Load All.pz2";
    read(all);
    ASSERT_NE(shell.PZ, nullptr);
    ASSERT_EQ(rec::boxes.size(), 1u);
    namespace fs = std::filesystem;
    const fs::path pkgat = fs::path(root) / "Runtime" / "libraries" / "pose" / "Pkg";
    EXPECT_EQ(rec::boxes[0].text, "I can't find \":Runtime:libraries:pose:Pkg:INJ Gone.pz2\", which " + all +
                                      " reads (looked for at " + fs::absolute(pkgat / "INJ Gone.pz2").make_preferred().string() + ")");
    std::string title;
    paint(&title);
    EXPECT_NE(title.find("head morph head:1 Cheek Puff (in INJ Cheek.pz2), 1 of 2: made in Nude order"),
              std::string::npos) << title;
    forget();
    rec::listpicks = {{{}, -1}};
    key('L');
    ASSERT_EQ(rec::lists.size(), 1u);
    EXPECT_EQ(rec::lists[0].lines, (std::vector<std::string>{"head:1 Cheek Puff (in INJ Cheek.pz2): Nude",
                                                             "head:1 Brow Up (in INJ Brow.pz2): Business"}));
    // Not written while a file it reads is missing.
    forget();
    rec::picks.push_back(rec::choose(path("never.pz2")));
    command(258);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text.find("I can't find \":Runtime:libraries:pose:Pkg:INJ Gone.pz2\", which " + all + " reads"), 0u);
    EXPECT_NE(rec::boxes[0].text.find(", so I can't write this file"), std::string::npos);
    rec::picks.clear();
    EXPECT_FALSE(std::filesystem::exists(path("never.pz2")));

    posergen::package(root, business, nude, false);
    read(all);
    forget();
    std::filesystem::create_directories(path("out"));
    std::string text = output(258, path("out/All.pz2"));
    ASSERT_EQ(rec::boxes.size(), 1u);
    const fs::path out = fs::path(path("out"));
    EXPECT_EQ(rec::boxes[0].text, "1 head morph renumbered to Nude order, 1 left as it was. I wrote the files it reads "
                                  "that carry head morphs beside it, as " + (out / "INJ Cheek-nude.pz2").string() +
                                      " and " + (out / "INJ Brow-nude.pz2").string() +
                                      ", and named each where Poser finds it");
    EXPECT_NE(text.find("readScript \"" + fs::weakly_canonical(fs::absolute(out / "INJ Brow-nude.pz2")).string() + "\""),
              std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(path("out/INJ Brow-nude.pmd")));
    // The window shows what it wrote: both morphs now in Nude order.
    paint(&title);
    EXPECT_NE(title.find("(in INJ Cheek-nude.pz2), 1 of 2: made in Nude order"), std::string::npos) << title;
    key('M');
    paint(&title);
    EXPECT_NE(title.find("head:1 Brow Up (in INJ Brow-nude.pz2), 2 of 2: made in Nude order"), std::string::npos) << title;
}

// An output name that leads to a file read (a symbolic link to it) is
// refused with a box, whatever kind of file it reads: the file read, a
// character's binary morph file, a package's member, the kept reference
// head. Nothing is written, and the file read stays the current one.
TEST_F(Poser, AnOutputThatIsAFileReadIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "the outputs here are symbolic links, which need privileges on Windows";
#endif
    namespace fs = std::filesystem;
    freshsettings();
    const std::string business = slurp(samples + "/business-morphs.cr2"), nude = slurp(samples + "/nude-morphs.cr2");
    const std::string cr2 = path("Runtime/libraries/character/F/Bob.cr2"), pmd = path("Runtime/libraries/character/F/Bob.pmd");
    fs::create_directories(fs::path(cr2).parent_path());
    spit(cr2, pmdfix::text(business, "morphBinaryFile", "\":Runtime:libraries:character:F:Bob.pmd\"", true));
    spit(pmd, pmdfix::pmd(pmdfix::targets(business), true));
    posergen::package(path("pkg"), business, nude, false);
    const std::string all = path("pkg/") + posergen::pkgdir + "Load All.pz2",
                      member = fs::absolute(path("pkg/") + posergen::pkgdir + "INJ Brow.pz2").string();
    const std::string model = path("bm.obj");
    fs::copy_file(samples + "/business-model.obj", model);
    // a kept reference head, from the other head, answered Yes
    read(std::string(OTHERHEAD_DIR) + "/other-business-model.obj", {idYes});
    ASSERT_EQ(shell.ref.kind, refKept);
    struct {
        const char* what;
        std::string file, target, out;
        std::vector<int> ans;
    } rows[] = {
        {"the OBJ file read", model, model, path("out.obj"), {}},
        {"the character read", cr2, cr2, path("out.cr2"), {}},
        {"its binary morph file", cr2, pmd, path("out.cr2"), {}},
        {"a package's member", all, member, path("out.pz2"), {}},
        {"the kept reference head", model, keptheadfile(), path("out.obj"), {}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        read(r.file, r.ans);
        ASSERT_NE(loadedmesh(), nullptr);
        const std::string before = slurp(r.target), shown = shell.chosen;
        fs::create_symlink(fs::absolute(r.target), r.out);
        forget();
        rec::picks.push_back(rec::choose(r.out));
        command(258);
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].text, "I won't write over an input file: " + r.target);
        EXPECT_EQ(slurp(r.target), before);
        EXPECT_TRUE(fs::is_symlink(r.out));
        EXPECT_EQ(std::string(shell.chosen), shown);
        fs::remove(r.out);
    }
    shell.ref = builtinreference();
}

// A morph whose deltas named its order with little to spare says so in the
// title and in the list; a clear one, or one not told, does not.
TEST_F(Poser, AMorphToldNearTheThresholdIsJustClear) {
    read(samples + "/nude-morphs.cr2");
    ASSERT_NE(shell.PZ, nullptr);
    struct {
        Order order;
        double clarity;
        bool just;
    } rows[] = {{Order::nude, nameclarity + 0.5, true}, {Order::nude, justclarity, false},
                {Order::business, 7.73, false}, {Order::unsure, nameclarity - 1, false}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.clarity);
        shell.PZ->morphs[0].order = r.order;
        shell.PZ->morphs[0].clarity = r.clarity;
        std::string title;
        paint(&title);
        EXPECT_EQ(title.find("(just clear)") != std::string::npos, r.just) << title;
        rec::listpicks = {{{}, -1}};
        forget();
        key('L');
        ASSERT_EQ(rec::lists.size(), 1u);
        EXPECT_EQ(rec::lists[0].lines[0] == std::string("head:1 Cheek: ") + ordername(r.order) + " (just clear)",
                  r.just)
            << rec::lists[0].lines[0];
    }
}

// While a read that fails has its boxes up, the window still shows the file
// that was open, but the title is the read's own and the status line names
// the file being read, never the failed file with the old file's verdict.
TEST_F(Poser, AFailedReadIsNotTitledWithTheOldVerdict) {
    std::string bad = path("bad-lines.obj"), model = samples + "/business-model.obj";
    spit(bad, "v 1 2\nf 1 1 1\n");
    read(model, {});
    ASSERT_EQ(shell.headtype, Order::business);
    forget();
    std::vector<std::string> during, statuses;
    rec::whileOpen = [&] {
        if (rec::boxes.empty()) return;  // the file dialog: nothing is read yet
        rec::titles.clear();
        send(msgPaint);
        during.push_back(rec::titles.empty() ? "(kept)" : rec::titles.back().text);
        statuses.push_back(rec::statuses.empty() ? "" : rec::statuses.back());
    };
    read(bad);
    rec::whileOpen = nullptr;
    ASSERT_EQ(rec::boxes.size(), 2u);  // the bad line, then the bad mesh
    ASSERT_EQ(during.size(), 2u);
    for (size_t i = 0; i < during.size(); i++) {
        EXPECT_EQ(during[i], "(kept)") << i;
        EXPECT_EQ(statuses[i], "reading bad-lines.obj") << i;
    }
    // the read over, the file that was open is titled as before
    std::string title;
    paint(&title);
    EXPECT_EQ(title, "ZEMBRAKO: " + shownname(model) + ": head  is Business type: shown with its own head vertexes");
    EXPECT_EQ(rec::statuses.back(),
              "head  is Business type; shown with its own head vertexes, seen from the side (x); business-model.obj");
}

// A file of 600 head morphs, 362 of them unsure, spread among clear ones:
// one list holds them all, one button tells the 362, and the file is written
// with each clear morph from its own order.
TEST_F(Poser, SixHundredMorphsAreToldFromOneList) {
    const auto clear = posergen::recs(slurp(samples + "/business-morphs.cr2"), "Cheek");
    const auto rough = posergen::recs(slurp(samples + "/../morphs/tests/data/business.cr2"), "Smile");
    const int n = 600, unsure = 362;
    std::vector<posergen::Chan> chans;
    std::vector<bool> isunsure;
    for (int i = 0; i < n; i++) {
        bool u = (i + 1) * unsure / n != i * unsure / n;  // 362 of 600, spread evenly
        isunsure.push_back(u);
        chans.push_back({"head:1", "M" + std::to_string(i), "", "", 3502, false, u ? rough : clear});
    }
    std::string f = path("six-hundred.cr2");
    spit(f, posergen::file(chans));
    read(f);
    ASSERT_NE(shell.PZ, nullptr);
    ASSERT_EQ(shell.PZ->morphs.size(), size_t(n));
    int told = 0;
    for (int i = 0; i < n; i++) told += shell.PZ->morphs[size_t(i)].order == Order::unsure;
    ASSERT_EQ(told, unsure);
    forget();
    rec::listpicks = {{{599}, 2}, {{}, -1}};
    key('L');
    ASSERT_EQ(rec::lists.size(), 2u);
    EXPECT_EQ(rec::lists[0].lines.size(), size_t(n));
    EXPECT_EQ(rec::lists[0].lines[599], "head:1 M599: unsure");
    for (int i = 0; i < n; i++) {
        const std::string& line = rec::lists[1].lines[size_t(i)];
        EXPECT_EQ(line, "head:1 M" + std::to_string(i) + (isunsure[size_t(i)] ? ": Nude (as you told me)" : ": Business"))
            << i;
    }
    EXPECT_EQ(shell.PZ->shown, 599);
    forget();
    EXPECT_FALSE(output(257, path("six-hundred-business.cr2")).empty());
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text, "362 head morphs renumbered to Business order, 238 left as they were");
}
