// A Poser file whose geometry (figureResFile) holds the Poser man's own
// head: the offer to use it as the reference, keeping it, and the morphs
// drawn on it and told by it at once; and silence where there is no such
// head to offer.
#include <filesystem>

#include "app/tests/apptest.h"
#include "head/kepthead.h"
#include "head/reference.h"
#include "morphs/order.h"
#include "morphs/tests/figurefixture.h"
#include "morphs/tests/foreigngzip.h"

using namespace apptest;
using namespace plat;

namespace {

namespace fs = std::filesystem;

const std::string samples = SAMPLES_DIR, other = OTHERHEAD_DIR;
// Hand-made head morphs whose order their deltas can't tell, in a character
// that names no geometry.
const std::string unsure = figurefix::unnamed(slurp(samples + "/../morphs/tests/data/business.cr2"));

std::string offer(const std::string& geometry, const char* order) {
    return "This file's geometry, " + geometry +
           ", has a head that is not like my reference head, but it has every published feature of the Poser 4 male "
           "head, in " + order + " order: it seems to be the Poser " + order +
           " Man's own head. Shall I use it as my reference head from now on? I would keep it in " + keptheadfile() +
           "; to go back to the built-in head, delete that file (or say zembrako-cli reference forget).";
}
const std::string blamesstandin =
    "My reference head is a stand-in, not the Poser head, so I can't tell the order of a real Poser morph. Read your "
    "own Poser 4 Business Man's or Nude Man's head once (exported from Poser as an OBJ file), answer Yes, and I will "
    "know the real morphs from then on.";
const std::string blamesdeltas =
    "I can't tell which order 2 of these head morphs were made in (head:1 Smile, head:1 Frown): their deltas are too "
    "rough, too small or too sparse to tell. Key L lists them, to show each and tell me its order with key C, or to "
    "tell me the order of all of them at once, before you write the file.";

// A place as the program looks at it: a full path in this system's own form.
std::string native(const std::string& p) { return fs::absolute(p).make_preferred().string(); }

std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const rec::Box& b : rec::boxes) t.push_back(b.text);
    return t;
}

// A file of the test's Runtime folder tree, made with its folders (the
// test's folder is lower-case, so is every name in it).
std::string put(const std::string& name, const std::string& bytes) {
    std::string p = path("runtime/" + name);
    fs::create_directories(fs::path(p).parent_path());
    spit(p, bytes);
    return p;
}

}  // namespace

class Figure : public App {
protected:
    void SetUp() override {
        App::SetUp();
        std::string skull = slurp(other + "/other-business-head.obj");
        skull.replace(skull.find("\ng head"), 7, "\ng skull");
        put("geometries/man/man.obj", slurp(other + "/other-business-model.obj"));
        put("geometries/nude man/nude.obz", foreigngzip(slurp(other + "/other-nude-model.obj"), 9, "nude.obj"));
        put("geometries/stand/standin.obj", slurp(samples + "/business-model.obj"));
        put("geometries/skull/skull.obj", skull);
    }
    void TearDown() override {
        App::TearDown();
        shell.ref = builtinreference();
    }
};

// The verdicts of f's head morphs told on ref.
static std::vector<MorphOrder> toldon(const Reference& ref, const Morphs& f) {
    std::vector<MorphOrder> told;
    Failures said;
    EXPECT_TRUE(tellmorphs(ref, f, told, said));
    return told;
}

// Either order, plain or compressed, answered Yes or No. On Yes the head is
// kept as the exported head is, the reference head drawn is the kept one,
// and the morphs are told by it: the stand-in is blamed no more.
TEST_F(Figure, OffersTheGeometrysHeadAndKeepsItOnYes) {
    struct {
        const char* ref;
        const char* geometry;
        const char* order;
        int answer;
    } rows[] = {
        {":Runtime:geometries:man:man.obj", "geometries/man/man.obj", "Business", idYes},
        {"\":Runtime:geometries:nude man:nude.obz\"", "geometries/nude man/nude.obz", "Nude", idYes},
        {":Runtime:geometries:man:man.obj", "geometries/man/man.obj", "Business", idNo},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(r.geometry) + (r.answer == idYes ? " yes" : " no"));
        freshsettings();
        forget();
        std::string f = put("libraries/character/x/man.cr2", figurefix::character(r.ref, unsure));
        read(f, {r.answer});
        bool yes = r.answer == idYes;
        EXPECT_EQ(texts(), (std::vector<std::string>{offer(native(path("runtime/" + std::string(r.geometry))), r.order),
                                                     yes ? blamesdeltas : blamesstandin}));
        ASSERT_GE(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].owner, w);
        EXPECT_EQ(rec::boxes[0].caption, shownname(f));
        EXPECT_EQ(rec::boxes[0].style, unsigned(boxYesNo | boxSecondDefault));
        EXPECT_EQ(exists(keptheadfile()), yes);
        EXPECT_EQ(shell.ref.kind, yes ? refKept : refBuiltin);
        EXPECT_EQ(std::string(HelpScreen).find(keptheadfile()) != std::string::npos, yes);

        ASSERT_NE(shell.PZ, nullptr);
        ASSERT_NE(loadedmesh(), nullptr);
        ASSERT_EQ(loadedmesh()->np, HEADSIZE);
        // note: the kept head differs from the stand-in away from the
        // renumbered vertexes, so some point shows which is drawn
        int kept = 0, standin = 0;
        for (int h = 0; h < HEADSIZE; h++) {
            xyz a = loadedmesh()->point[loadedHP()[h]].a;
            const XYZ& b = shell.ref.bv[size_t(h)];
            kept += float(a.x) == float(b.x) && float(a.y) == float(b.y) && float(a.z) == float(b.z);
            standin += float(a.x) == float(builtinbv[h].x) && float(a.y) == float(builtinbv[h].y) &&
                       float(a.z) == float(builtinbv[h].z);
        }
        EXPECT_EQ(kept, HEADSIZE);
        EXPECT_EQ(standin == HEADSIZE, !yes);
        // The verdicts are the reference's now, not those told by the stand-in.
        std::vector<MorphOrder> now = toldon(shell.ref, shell.PZ->of(0));
        shell.ref = builtinreference();
        std::vector<MorphOrder> before = toldon(shell.ref, shell.PZ->of(0));
        ASSERT_EQ(shell.PZ->morphs.size(), now.size());
        for (size_t k = 0; k < now.size(); k++) {
            EXPECT_EQ(shell.PZ->morphs[k].rough[0], now[k].rough[0]);
            EXPECT_EQ(shell.PZ->morphs[k].rough[0] != before[k].rough[0], yes);
        }
        ReleaseMesh();
        ComposeHelp();
    }
}

// No offer: no geometry named, none there, the built-in head, a geometry
// without a group "head", and the reference already a kept head; so the
// boxes are those of any Poser file.
TEST_F(Figure, SaysNothingWithoutTheRealHeadToOffer) {
    struct {
        const char* what;
        std::string text;
        bool keptfirst;
    } rows[] = {
        {"no figureResFile", unsure, false},
        {"missing", figurefix::character(":Runtime:geometries:gone:man.obj", unsure), false},
        {"the built-in head", figurefix::character(":Runtime:geometries:stand:standin.obj", unsure), false},
        {"no head group", figurefix::character(":Runtime:geometries:skull:skull.obj", unsure), false},
        {"a head kept already", figurefix::character(":Runtime:geometries:man:man.obj", unsure), true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        freshsettings();
        if (r.keptfirst) read(other + "/other-business-model.obj", {idYes});
        ASSERT_EQ(shell.ref.kind, r.keptfirst ? refKept : refBuiltin);
        forget();
        std::string f = put("libraries/character/x/man.cr2", r.text);
        read(f);
        ASSERT_NE(shell.PZ, nullptr);
        EXPECT_EQ(texts(), std::vector<std::string>{r.keptfirst ? blamesdeltas : blamesstandin});
        EXPECT_EQ(exists(keptheadfile()), r.keptfirst);
        ReleaseMesh();
        shell.ref = builtinreference();
    }
}

// A head that can't be kept is said so; the stand-in stays, and so do the
// verdicts it gave.
TEST_F(Figure, FailureToKeepIsSaid) {
    std::string blocker = path("settings-blocker");
    spit(blocker, "a file where the settings folder should be");
#ifdef _WIN32
    _putenv_s("APPDATA", (blocker + "\\sub").c_str());
#else
    setenv("XDG_CONFIG_HOME", (blocker + "/sub").c_str(), 1);
#endif
    std::string f =
        put("libraries/character/x/man.cr2", figurefix::character(":Runtime:geometries:man:man.obj", unsure));
    read(f, {idYes});
    std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], offer(native(path("runtime/geometries/man/man.obj")), "Business"));
    EXPECT_EQ(t[1].rfind("I can't keep this head as my reference head: I can't make the folder ", 0), 0u) << t[1];
    EXPECT_EQ(rec::boxes[1].style, boxOK | boxExclamation);
    EXPECT_EQ(t[2], blamesstandin);
    EXPECT_EQ(shell.ref.kind, refBuiltin);
    ASSERT_NE(shell.PZ, nullptr);
    std::vector<MorphOrder> standin = toldon(shell.ref, shell.PZ->of(0));
    ASSERT_EQ(shell.PZ->morphs.size(), standin.size());
    for (size_t k = 0; k < standin.size(); k++) EXPECT_EQ(shell.PZ->morphs[k].rough[0], standin[k].rough[0]);
}
