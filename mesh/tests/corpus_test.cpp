// Real-world OBJ files: each reads to its expected outcome without fault,
// and every file that reads is written and read back to the same mesh.
#include "mesh/tests/meshtest.h"

namespace {

struct Expect {
    const char* file;
    int result;
    const char* caption;  // bad-line box, or "" when none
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
    EXPECT_EQ(m.readOBJ((fs::path(CORPUS_DIR) / e.file).string().c_str(), 0), e.result);
    if (*e.caption) {
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].caption, e.caption);
    } else {
        EXPECT_TRUE(rec::boxes.empty());
    }
    int got[] = {m.np, m.nt, m.nd, m.nf, m.nq, m.ng, m.nmat};
    int want[] = {e.np, e.nt, e.nd, e.nf, e.nq, e.ng, e.nmat};
    for (int i = 0; i < 7; i++) EXPECT_EQ(got[i], want[i]) << "count " << i;
    if (e.result != 1) return;

    std::string once = objtext(m, dir);
    OwnedMesh back;
    ASSERT_EQ(back.readOBJ((dir / "out.obj").string().c_str(), 0), 1);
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
