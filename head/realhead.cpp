// Telling the Poser 4 man's own head from any other.
#include "head/realhead.h"

#include "head/check/check.h"
#include "head/identify.h"
#include "head/workflow.h"

Order realhead(const LoadedHead& L, std::vector<XYZ>& pos, std::vector<std::string>& why) {
    const mesh& m = L.m;
    const int* HP = L.HP.data();
    std::vector<xyz> a(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) a[size_t(k)] = m.point[HP[k]].a;
    why = checkhead(a, pos);
    if (why.empty()) return Order::business;
    // Business vertex b sits at the head's Nude vertex b2n[b - 1].
    for (int k = 0; k < HEADSIZE; k++) a[size_t(k)] = m.point[HP[b2n[k] - 1]].a;
    std::vector<std::string> nude = checkhead(a, pos);
    if (nude.empty()) {
        why.clear();
        return Order::nude;
    }
    for (std::string& w : why) w = "in Business order: " + w;
    for (const std::string& w : nude) why.push_back("in Nude order: " + w);
    return Order::none;
}

bool isbuiltinhead(const LoadedHead& L) {
    const mesh& m = L.m;
    const int* HP = L.HP.data();
    std::vector<XYZ> nude(HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++) nude[size_t(h)] = builtinbv[n2b[h] - 1];
    return headdist(m, HP, builtinbv) < sameheaddist || headdist(m, HP, nude.data()) < sameheaddist;
}
