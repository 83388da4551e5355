// Real-world OBJ files: each reads to its expected outcome without fault,
// the same when split among workers, and every file that reads is written
// and read back to the same mesh.
#include "mesh/tests/meshtest.h"

namespace {

struct Expect {
    const char* file;
    int result;
    long long line;       // the bad line's number, 0 when none
    const char* why;      // its fault
    int np, nt, nd, nf, nq, ng, nmat;
};

const Expect corpus[] = {
#include "corpus_table.inc"
};

class CorpusFile : public RecordingTest, public testing::WithParamInterface<Expect> {};

TEST_P(CorpusFile, ReadsAndRoundTrips) {
    const Expect& e = GetParam();
    fs::path dir = scratch();
    OwnedMesh m;
    EXPECT_EQ(readobj(m, (fs::path(CORPUS_DIR) / e.file).string()), e.result);
    if (e.line) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].line, e.line);
        EXPECT_EQ(told[0].why, e.why);
    } else {
        EXPECT_TRUE(told.empty());
    }
    int got[] = {m.np, m.nt, m.nd, m.nf, m.nq, m.ng, m.nmat};
    int want[] = {e.np, e.nt, e.nd, e.nf, e.nq, e.ng, e.nmat};
    for (int i = 0; i < 7; i++) EXPECT_EQ(got[i], want[i]) << "count " << i;
    std::string once = objtext(m, dir);

    // Split among workers in small blocks, the file reads the same.
    for (Split s : {Split{2, 4096}, Split{7, 333}}) {
        SCOPED_TRACE(str(s));
        SplitAs as(s);
        Failures before = told;
        OwnedMesh split;
        EXPECT_EQ(readobj(split, (fs::path(CORPUS_DIR) / e.file).string()), e.result);
        ASSERT_EQ(told.size(), before.size());
        for (size_t i = 0; i < before.size(); i++) {
            EXPECT_EQ(told[i].line, before[i].line);
            EXPECT_EQ(told[i].why, before[i].why);
            EXPECT_EQ(told[i].text, before[i].text);
        }
        EXPECT_EQ(objtext(split, dir), once);
    }
    if (e.result != 1) return;

    OwnedMesh back;
    ASSERT_EQ(readobj(back, (dir / "out.obj").string()), 1);
    fs::rename(dir / "out.obj", dir / "first.obj");
    EXPECT_EQ(objtext(back, dir), once);
    EXPECT_EQ(back.np, m.np);
    EXPECT_EQ(back.nq, m.nq);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, testing::ValuesIn(corpus),
                         [](const testing::TestParamInfo<Expect>& i) {
                             std::string s = i.param.file;
                             s = s.substr(0, s.size() - 4);
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

}  // namespace
