// zembrako-cli and the geometry a character names: 'reference use' of a
// character or scene in a Runtime folder tree, of a geometry file itself,
// and identify pointing at the character when its geometry is the Poser
// man's own head.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/tests/clifolder.h"
#include "morphs/tests/figurefixture.h"
#include "morphs/tests/foreigngzip.h"

namespace fs = std::filesystem;

namespace {

const fs::path otherhead = OTHERHEAD_DIR, samples = SAMPLES_DIR;
// Head morphs the deltas tell (the samples'), and hand-made ones they can't.
const std::string told = slurp(samples / "business-morphs.cr2");
const std::string unsure = figurefix::unnamed(slurp(samples / "../morphs/tests/data/business.cr2"));
const std::string chars = "Runtime/libraries/character/X/";

class Figure : public CliFolder {
protected:
    std::string kept;
    void SetUp() override {
        CliFolder::SetUp();
        kept = (dir / "config" / "zembrako" / "reference-head.obj").string();
        std::string nohead = slurp(otherhead / "other-business-head.obj");
        nohead.replace(nohead.find("\ng head"), 7, "\ng skull");
        put("Runtime/Geometries/Man/man.obj", slurp(otherhead / "other-business-model.obj"));
        put("Runtime/Geometries/Nude Man/nude man.obz",
            foreigngzip(slurp(otherhead / "other-nude-model.obj"), 9, "nude man.obj"));
        put("Runtime/Geometries/Stand/standin.obj", slurp(samples / "business-model.obj"));
        put("Runtime/Geometries/Skull/skull.obj", nohead);
    }
    void put(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir / name).parent_path());
        spit(dir / name, bytes);
    }
    std::string at(const std::string& name) const { return (dir / name).string(); }
};

// Kept from the geometry a character or scene names, plain or compressed, in
// Poser's form, quoted with spaces, or as a full path: the same kept head as
// from the geometry file itself, .obj or .obz.
TEST_F(Figure, ReferenceUseTakesTheHeadOfTheGeometryACharacterNames) {
    const std::string man = at("Runtime/Geometries/Man/man.obj"), nude = at("Runtime/Geometries/Nude Man/nude man.obz");
    ASSERT_EQ(run("reference use Runtime/Geometries/Man/man.obj").status, 0);
    const std::string fromman = slurp(kept);
    ASSERT_EQ(run("reference forget").status, 0);
    Result r = run("reference use 'Runtime/Geometries/Nude Man/nude man.obz'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Runtime/Geometries/Nude Man/nude man.obz: given in nude order, kept as the reference head\n"
                     "reference head: your own head, kept in " + kept + "\n");
    EXPECT_EQ(slurp(kept), fromman);  // kept in Business order either way

    struct {
        const char* file;
        std::string text;
        bool compressed;
        std::string geometry;
        const char* order;
    } rows[] = {
        {"man.cr2", figurefix::character(":Runtime:Geometries:Man:man.obj", told), false, man, "business"},
        {"man.crz", figurefix::character(":Runtime:Geometries:Man:man.obj", told, "\r\n"), true, man, "business"},
        {"nude.cr2", figurefix::character("\":Runtime:Geometries:Nude Man:nude man.obz\"", unsure), false, nude,
         "nude"},
        {"scene.pzz", figurefix::character("\"" + nude + "\"", told), true, nude, "nude"},
        {"other.pz3", figurefix::character("C:\\Poser 4\\Runtime\\Geometries\\Man\\man.obj", told), false, man,
         "business"},
    };
    for (auto& c : rows) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(run("reference forget").status, 0);
        put(chars + c.file, c.compressed ? foreigngzip(c.text, 6, c.file) : c.text);
        r = run("reference use " + chars + c.file);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, chars + c.file + ": its geometry " + c.geometry + ", given in " + c.order +
                             " order, kept as the reference head\nreference head: your own head, kept in " + kept +
                             "\n");
        EXPECT_EQ(slurp(kept), fromman);
    }
}

// Refused with nothing kept: a character that names no geometry, one whose
// geometry is nowhere, one whose geometry is the built-in head or has no
// group "head", and a compressed character that can't be unpacked.
TEST_F(Figure, ReferenceUseRefusesACharacterWithoutTheRealHead) {
    const std::string in = at("Runtime/libraries/character/X"), stand = at("Runtime/Geometries/Stand/standin.obj"),
                      skull = at("Runtime/Geometries/Skull/skull.obj");
    std::string cut = foreigngzip(figurefix::character(":Runtime:Geometries:Man:man.obj", told), 9, "cut.cr2");
    struct {
        const char* file;
        std::string bytes;
        std::string err;  // the first line on standard error
    } rows[] = {
        {"none.cr2", told, chars + "none.cr2: error: it names no geometry (figureResFile)"},
        {"gone.cr2", figurefix::character(":Runtime:Geometries:Gone:gone.obj", told),
         chars + "gone.cr2: error: I can't find its geometry :Runtime:Geometries:Gone:gone.obj, looked for at " +
             at("Runtime/Geometries/Gone/gone.obj") + " or " + in + "/gone.obj"},
        {"far.cr2", figurefix::character("/nowhere at all/gone.obj", told),
         chars + "far.cr2: error: I can't find its geometry /nowhere at all/gone.obj, looked for at /nowhere at "
                 "all/gone.obj or " + in + "/gone.obj"},
        {"stand.cr2", figurefix::character(":Runtime:Geometries:Stand:standin.obj", told),
         stand + ": error: this is the built-in head; to use it, say 'zembrako-cli reference forget'"},
        {"skull.cr2", figurefix::character(":Runtime:Geometries:Skull:skull.obj", told),
         skull + ": error: this object hasn't got a group named `head'"},
        {"cut.crz", cut.substr(0, cut.size() / 2), chars + "cut.crz: error: this compressed file is damaged"},
    };
    for (auto& c : rows) {
        SCOPED_TRACE(c.file);
        put(chars + c.file, c.bytes);
        Result r = run("reference use " + chars + c.file);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << r.err;
        EXPECT_FALSE(fs::exists(kept));
    }
    // note: the geometry's own refusals end as every refusal of a head does;
    // a character's own is its one line
    EXPECT_EQ(run("reference use " + chars + "none.cr2").err,
              chars + "none.cr2: error: it names no geometry (figureResFile)\n");
    EXPECT_EQ(run("reference use " + chars + "stand.cr2").err,
              stand + ": error: this is the built-in head; to use it, say 'zembrako-cli reference forget'\n"
                      "  nothing was kept; the reference head stays the built-in stand-in head, which is not the "
                      "Poser head: a real Poser head is reported as neither\n");
}

// Unsure morphs with the stand-in as the reference: each says why it is
// unsure, and the stand-in is named as one possible cause, naming the
// character when its geometry holds the Poser man's own head, and only
// then; once that head is kept, the stand-in is blamed no more.
TEST_F(Figure, IdentifyNamesTheCharacterToTakeTheReferenceFrom) {
    const std::string standin = "  one possible cause: the reference head is the built-in stand-in, by which a real "
                                "Poser morph can't be told: see 'zembrako-cli reference use";
    auto why = [](const char* name) {
        return std::string("  too rough, too small or too sparse to tell: if you know its order, give it to "
                           "convert-morphs as --order '") + name + "=business' or --order '" + name + "=nude'\n";
    };
    struct {
        const char* file;
        std::string ref;
        bool named;
    } rows[] = {
        {"real.cr2", ":Runtime:Geometries:Man:man.obj", true},
        {"nude.cr2", "\":Runtime:Geometries:Nude Man:nude man.obz\"", true},
        {"stand.cr2", ":Runtime:Geometries:Stand:standin.obj", false},
        {"skull.cr2", ":Runtime:Geometries:Skull:skull.obj", false},
        {"gone.cr2", ":Runtime:Geometries:Gone:gone.obj", false},
    };
    for (auto& c : rows) {
        SCOPED_TRACE(c.file);
        std::string f = chars + c.file;
        put(f, figurefix::character(c.ref, unsure));
        Result r = run("identify " + f);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, f + ": head:1 Smile: unsure\n" + why("head:1 Smile") + f + ": head:1 Frown: unsure\n" +
                             why("head:1 Frown") + standin + (c.named ? " " + f : "") + "'\n");
    }
    ASSERT_EQ(run("reference use " + chars + "real.cr2").status, 0);
    Result r = run("identify " + chars + "real.cr2");
    EXPECT_EQ(r.out.find(standin), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--order 'head:1 Smile=business'"), std::string::npos) << r.out;
}

}  // namespace
