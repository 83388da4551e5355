// Renumbering the head's morphs: each head morph's d lines get their new
// vertex numbers and are listed again in increasing vertex order, in the
// places the d lines had; everything else is copied as it was.
#include <algorithm>
#include <cassert>
#include <charconv>
#include <new>

#include "head/head.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "platform/platform.h"

int renumbermorphs(const Morphs& f, const int16_t* T, std::string& out, MorphCounts& counts) {
    std::vector<const int16_t*> tables;
    try {
        tables.assign(f.channels.size(), T);
    } catch (const std::bad_alloc&) {
        out.clear();
        plat::Warn(nullptr, "I can't get enough memory", "morphs");
        return 0;
    }
    return renumbermorphs(f, tables, out, counts);
}

int renumbermorphs(const Morphs& f, const std::vector<const int16_t*>& tables, std::string& out,
                   MorphCounts& counts) {
    assert(tables.size() == f.channels.size());
    counts = MorphCounts{};
    auto renumbered = [&](size_t c) { return tables[c] && headmorph(f.channels[c]); };
    bool any = false;
    for (size_t c = 0; c < f.channels.size(); c++) {
        (renumbered(c) ? counts.renumbered : counts.left)++;
        any = any || renumbered(c);
    }
    try {
        out.clear();
        if (!any) {
            out = f.text;
            counts.same = true;
            return 1;
        }
        const std::vector<Delta>& d = f.deltas;
        auto newv = [&](const Delta& x) {
            assert(x.v >= 0 && x.v < HEADSIZE);  // parsemorphs checked the range
            return tables[size_t(x.channel)][x.v] - 1;
        };
        // The d lines of head morphs, channel by channel, each channel's in
        // file order: the slots. src[slot] is the d line that goes there.
        std::vector<int32_t> slots;
        for (size_t i = 0; i < d.size(); i++)
            if (renumbered(size_t(d[i].channel))) slots.push_back(int32_t(i));
        std::stable_sort(slots.begin(), slots.end(),
                         [&](int32_t a, int32_t b) { return d[size_t(a)].channel < d[size_t(b)].channel; });
        std::vector<int32_t> src(d.size(), -1), lines;
        for (size_t g = 0; g < slots.size();) {
            size_t h = g;
            while (h < slots.size() && d[size_t(slots[h])].channel == d[size_t(slots[g])].channel) h++;
            lines.assign(slots.begin() + long(g), slots.begin() + long(h));
            // note: stable, so that lines naming one vertex keep their order
            std::stable_sort(lines.begin(), lines.end(),
                             [&](int32_t a, int32_t b) { return newv(d[size_t(a)]) < newv(d[size_t(b)]); });
            for (size_t k = g; k < h; k++) src[size_t(slots[k])] = lines[k - g];
            g = h;
        }

        out.reserve(f.text.size() + 16);
        size_t at = 0;
        for (size_t i = 0; i < d.size(); i++) {
            if (src[i] < 0) continue;
            const Delta& s = d[size_t(src[i])];
            out.append(f.text, at, d[i].at - at);
            out.append(f.text, s.at, s.num - s.at);
            int v = newv(s);
            if (v == s.v) {
                out.append(f.text, s.num, s.numend - s.num);  // as written
            } else {
                // note: in the number's form, a "+" and as many leading
                // zeros, so that converting back gives its text again
                size_t p = s.num;
                if (f.text[p] == '+') out += '+';
                if (f.text[p] == '+' || f.text[p] == '-') p++;
                char buf[24];
                size_t was = size_t(std::to_chars(buf, buf + sizeof buf, s.v).ptr - buf);
                out.append(s.numend - p - was, '0');
                out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
            }
            out.append(f.text, s.numend, s.end - s.numend);
            at = d[i].end;
        }
        out.append(f.text, at, std::string::npos);
        counts.same = out == f.text;
        return 1;
    } catch (const std::bad_alloc&) {
        out.clear();
        plat::Warn(nullptr, "I can't get enough memory", "morphs");
        return 0;
    }
}
