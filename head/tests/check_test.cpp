// The checker that guards building with a real head: it passes the
// stand-in's own file given as a user's OBJ and refuses altered copies,
// each with a message naming what it measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "head/check/check.h"
#include "head/head.h"
#include "platform/recording/recording.h"

namespace {

std::vector<std::string> lines(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Index in the file's lines of the "v" line of vertex k (1-based).
size_t vline(const std::vector<std::string>& f, int k) {
    for (size_t i = 0; i < f.size(); i++)
        if (f[i].rfind("v ", 0) == 0 && --k == 0) return i;
    return f.size();
}

std::string temp(const std::string& name) { return ::testing::TempDir() + "headcheck-" + name + ".obj"; }

// Runs the checker's two steps on the lines written to a file.
std::vector<std::string> check(const std::vector<std::string>& f, const std::string& name,
                               std::vector<XYZ>* pos = nullptr) {
    std::string file = temp(name);
    {
        std::ofstream out(file, std::ios::binary);
        for (const std::string& l : f) out << l << '\n';
    }
    rec::reset();
    std::vector<xyz> a;
    std::vector<XYZ> p;
    std::vector<std::string> why = takehead(file.c_str(), a);
    if (why.empty()) why = checkhead(a, p);
    if (pos) *pos = p;
    std::remove(file.c_str());
    return why;
}

class Checker : public ::testing::Test {
protected:
    std::vector<std::string> f = lines(STANDIN_HEAD);
    void SetUp() override { ASSERT_GT(f.size(), size_t(HEADSIZE)); }
};

TEST_F(Checker, PassesTheStandInGivenAsAUsersHead) {
    std::vector<XYZ> pos;
    EXPECT_EQ(check(f, "standin", &pos), std::vector<std::string>{});
    std::string src = bvsource(pos, {}, "head.obj");
    EXPECT_NE(src.find("const XYZ builtinbv[HEADSIZE] = {\n    {-0.020263, 0.704144, 0.032351},\n"),
              std::string::npos);
    EXPECT_NE(src.find("\n    {0.029812, 0.686433, -0.00104},\n};\n"), std::string::npos);

    // The file's name is only a comment, whatever characters it has.
    src = bvsource(pos, {}, "odd\nname\\");
    EXPECT_EQ(src.substr(0, src.find('\n')), "// The Business reference positions, taken from odd?name?");
}

TEST_F(Checker, PassesAWhole3502PointObjectWithoutAHeadGroup) {
    std::vector<std::string> g;
    for (const std::string& l : f)
        if (l != "g head") g.push_back(l);
    ASSERT_EQ(g.size() + 1, f.size());
    EXPECT_EQ(check(g, "object"), std::vector<std::string>{});
}

TEST_F(Checker, RefusesAHeadWithOneVertexLess) {
    // Vertex 3502 stays in the file but no face of the head uses it.
    std::vector<std::string> g;
    std::regex uses(R"((^| )3502( |$))");
    for (const std::string& l : f)
        if (l.rfind("f ", 0) != 0 || !std::regex_search(l, uses)) g.push_back(l);
    ASSERT_LT(g.size(), f.size());
    EXPECT_EQ(check(g, "3501"), std::vector<std::string>{"the group \"head\" has 3501 vertexes, not 3502"});
    // And an object without any head group: all of its points count.
    g.clear();
    for (const std::string& l : f)
        if (l != "g head") g.push_back(l);
    g.erase(g.begin() + vline(g, 3502));
    for (auto i = g.begin(); i != g.end();)
        i = i->rfind("f ", 0) == 0 && std::regex_search(*i, uses) ? g.erase(i) : i + 1;
    EXPECT_EQ(check(g, "object3501"),
              std::vector<std::string>{"no group is named \"head\", and the object has 3501 vertexes, not 3502"});
}

TEST_F(Checker, RefusesAChangedTellingRow) {
    f[vline(f, 1)] = "v -0.020264 0.704144 0.032351";
    EXPECT_EQ(check(f, "row"), std::vector<std::string>{
                                   "vertex 1 is at (-0.020264, 0.704144, 0.032351), not (-0.020263, "
                                   "0.704144, 0.032351)"});
}

TEST_F(Checker, RefusesOneMovedPositionByTheDistanceOfTheOrders) {
    // Vertex 139 is numbered differently in the two orders (a swap with 138).
    std::istringstream in(f[vline(f, 139)].substr(2));
    double x, y, z;
    in >> x >> y >> z;
    char buf[96];
    snprintf(buf, sizeof buf, "v %.6f %.6f %.6f", x, y + 0.0005, z);
    f[vline(f, 139)] = buf;
    std::vector<std::string> why = check(f, "moved");
    ASSERT_EQ(why.size(), 1u);
    EXPECT_TRUE(std::regex_match(why[0], std::regex(R"(the Business and Nude orders lie 0\.00[0-9]{8} apart, not 0\.0033358288)")))
        << why[0];
    EXPECT_EQ(why[0].find("0.0033358288 apart"), std::string::npos) << why[0];
}

TEST_F(Checker, NamesEveryOtherFailedFact) {
    struct Case {
        const char* name;
        int vertex;
        const char* line;
        const char* message;  // a regular expression for the only message
    } cases[] = {
        {"beyond", 5, nullptr, R"(x runs from -0\.03856 to 0\.04, not from -0\.03856 to 0\.03856)"},
        {"decimals", 5, nullptr, R"(1 coordinates have more than six decimals \(the first: vertex 5, z = [-0-9.e]+\))"},
        {"repeat", 6, nullptr, R"(1 positions repeat an earlier one \(the first: vertexes 5 and 6 at \(.*\)\))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> g = f;
        std::istringstream in(g[vline(g, 5)].substr(2));
        std::string x, y, z;
        in >> x >> y >> z;
        ASSERT_NE(x, "0");  // off the plane x = 0, so that only one fact fails
        char seven[32];  // z half a millionth off its six decimals
        snprintf(seven, sizeof seven, "%.7f", (std::round(std::stod(z) * 1e6) + 0.5) / 1e6);
        std::string edit = std::string(c.name) == "beyond"     ? "v 0.04 " + y + " " + z
                           : std::string(c.name) == "decimals" ? "v " + x + " " + y + " " + seven
                                                               : g[vline(g, 5)];
        if (std::string(c.name) == "repeat") {
            std::istringstream in6(g[vline(g, 6)].substr(2));
            std::string x6;
            in6 >> x6;
            ASSERT_NE(x6, "0");
        }
        g[vline(g, c.vertex)] = edit;
        std::vector<std::string> why = check(g, c.name);
        ASSERT_EQ(why.size(), 1u) << (why.empty() ? "" : why[0]);
        EXPECT_TRUE(std::regex_match(why[0], std::regex(c.message))) << why[0];
    }
}

TEST_F(Checker, RefusesAFileTheReaderCannotRead) {
    rec::reset();
    std::vector<xyz> a;
    Failures said;
    EXPECT_EQ(takehead("/nonexistent/head.obj", a, nullptr, &said),
              std::vector<std::string>{"the reader could not read it"});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].why, "I can't open this file");
}

}  // namespace
