// A head that lies out of place: the box after the verdict, the question, and
// the output command putting it back (or not) as answered.
#include <cstdio>
#include <functional>

#include "app/tests/apptest.h"
#include "head/workflow.h"

using namespace apptest;
using namespace plat;

namespace {

// Compared whole with the text of the box shown, so a change of wording in the program must be
// made here too.
const char* const putbackQ = "Shall I put it back in place when I write it?";

// The text with every "v" line's position passed through f.
std::string mapv(const std::string& text, const std::function<void(double&, double&, double&)>& f) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        // The line keeps its newline, so lines that aren't rewritten come out byte for byte; a
        // last line without one ends at the text's end.
        size_t e = text.find('\n', at);
        e = e == std::string::npos ? text.size() : e + 1;
        std::string l = text.substr(at, e - at);
        double x, y, z;
        // The space after the v keeps out "vn" and "vt" lines, and a line with fewer than three
        // numbers passes unchanged. Whatever follows the third number is dropped.
        if (l.rfind("v ", 0) == 0 && std::sscanf(l.c_str() + 2, "%lf %lf %lf", &x, &y, &z) == 3) {
            f(x, y, z);
            char b[96];
            // Nine significant digits carry any float through text unchanged, and three such
            // numbers fit well within b.
            std::snprintf(b, sizeof b, "v %.9g %.9g %.9g\n", x, y, z);
            l = b;
        }
        out += l;
        at = e;
    }
    return out;
}

// Y is overwritten before Z is worked out, so its old value is kept in t: (1, 2, 3) becomes (100,
// 300, 200).
void bigswapped(double& x, double& y, double& z) {
    double t = y;
    x *= 100, y = 100 * z, z = 100 * t;
}

// Scaled and mirrored first, then moved, so the shift stays 1 in the file's own units: x = 1
// becomes -1.54. The box is expected to name these same three steps.
void mirroredmoved(double& x, double& y, double& z) { x = -2.54 * x + 1, y *= 2.54, z *= 2.54; }

// Writes the displaced heads from its constructor, so that a single static object makes them all.
struct Fixtures {
    Fixtures() {
        spit(path("placed-morph.obj"), mapv(slurp(SAMPLES_DIR "/business-morph.obj"), bigswapped));
        spit(path("placed-model.obj"), mapv(slurp(SAMPLES_DIR "/nude-model.obj"), mirroredmoved));
        // faces that fit neither order: told only with key C
        spit(path("placed-head.obj"), mapv(headonly("head").text(), bigswapped));
    }
};
// The static is built on the first call only; later calls in the same run reuse the files, so each
// test can call this first, whatever the order they run in.
void fixtures() { static Fixtures f; }

// The boxes shown so far: text, caption and style.
std::vector<std::string> shown() {
    std::vector<std::string> v;
    for (const rec::Box& b : rec::boxes) v.push_back(b.text + " | " + b.caption + " | " + std::to_string(b.style));
    return v;
}
// Must join its parts exactly as shown() does, since the tests compare the joined strings.
std::string box(const std::string& text, const std::string& caption, unsigned style) {
    return text + " | " + caption + " | " + std::to_string(style);
}

// The head written to file, as the program finds it.
void written(const std::string& file, Order order, bool inplace) {
    LoadedHead L;
    ASSERT_EQ(loadhead(shell.ref, L, file.c_str(), true), headFound);
    EXPECT_EQ(L.type, inplace ? order : Order::none);
    EXPECT_EQ(L.byfaces, order);
    EXPECT_EQ(misplaced(placehead(shell.ref, L, order)), !inplace);
}

}  // namespace

TEST_F(App, ReadTellsWhereTheHeadLiesAndAsks) {
    fixtures();
    std::string morph = path("placed-morph.obj"), model = path("placed-model.obj");
    read(morph, {idYes, idYes});
    std::string m = shownname(morph);
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           box(morphQ, m, boxYesNoCancel), box(morphB, m, boxOK),
                           box("This head is 100 times the Poser head's size and turned: Y and Z swapped", m, boxOK),
                           box(putbackQ, m, boxYesNo)}));
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_EQ(shell.putback, 1);

    // a head in place: no word of it, and nothing to put back
    forget();
    read(SAMPLES_DIR "/nude-model.obj");
    EXPECT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(shell.putback, 0);

    forget();
    read(model, {idNo});
    std::string n = shownname(model);
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           box(otherParts, n, boxOK), box(changedN, n, boxOK),
                           box("This head is 2.54 times the Poser head's size, moved by (1, 0, 0) and mirrored in x", n,
                               boxOK),
                           box(putbackQ, n, boxYesNo)}));
    EXPECT_EQ(shell.headtype, Order::nude);
    EXPECT_EQ(shell.putback, 0);
}

TEST_F(App, OutputPutsTheHeadBackAsAnswered) {
    fixtures();
    std::string model = path("placed-model.obj");
    for (int answer : {idYes, idNo}) {
        SCOPED_TRACE(answer);
        forget();
        read(model, {answer});
        std::string out = path(answer == idYes ? "put-back.obj" : "left.obj");
        rec::picks.push_back(rec::choose(out));
        command(cmdOutputB);
        // the file shown is the one written: put back, it lies in place
        EXPECT_EQ(std::string(shell.file), out);
        EXPECT_EQ(misplaced(shell.placed), answer == idNo);
        written(out, Order::business, answer == idYes);
    }
}

TEST_F(App, KeyCTellsWhereAHeadOfTheGivenOrderLies) {
    fixtures();
    read(path("placed-head.obj"), {idNo});  // a morph target whose faces tell nothing
    EXPECT_EQ(shell.headtype, Order::none);
    forget();
    // The first yes tells Business order, which gives the program something to measure the
    // position against; the second accepts putting the head back.
    rec::answers = {idYes, idYes};
    send(msgKeyDown, 'C', 1);
    send(msgKeyUp, 'C', intptr_t(0xC0000001u));
    std::string f = shell.file;
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           box("(yes = business, no = nude, cancel = neither or I don't know yet)",
                               "what sort of head is it?", boxYesNoCancel),
                           box("This head is 100 times the Poser head's size and turned: Y and Z swapped", f, boxOK),
                           box(putbackQ, f, boxYesNo)}));
    EXPECT_EQ(shell.putback, 1);
    // told it does not know: nothing is put back
    forget();
    // With no order told there is nothing to compare with, so only the first question appears and
    // putback, 1 after the telling above, must be 0.
    rec::answers = {idCancel};
    send(msgKeyDown, 'C', 1);
    send(msgKeyUp, 'C', intptr_t(0xC0000001u));
    EXPECT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(shell.putback, 0);
}
