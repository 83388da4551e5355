// The words for the orders.
#include "head/order.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "mesh/names.h"
#include "platform/files/files.h"

namespace {

struct Words {
    Order order;
    const char* word;
    const char* name;
    const char* man;
};

// The row for none must stay last, since find falls back on the last row for a value that has no
// row.
const Words words[] = {
    {Order::business, "business", "Business", "Business Man"},
    {Order::nude, "nude", "Nude", "Nude Man"},
    {Order::either, "either", "either", "either"},
    {Order::unsure, "unsure", "unsure", "unsure"},
    {Order::mixed, "mixed", "mixed", "mixed"},
    {Order::none, "neither", "neither", "neither"},
};

const Words& find(Order o) {
    for (const Words& w : words)
        if (w.order == o) return w;
    return words[std::size(words) - 1];
}

}  // namespace

const char* orderword(Order o) { return find(o).word; }

const char* ordername(Order o) { return find(o).name; }

const char* manname(Order o) { return find(o).man; }

// Case counts here, unlike in orderedname; "neither", "either" and the other verdict words give
// none too.
Order orderofword(const char* word) {
    for (Order o : {Order::business, Order::nude})
        if (std::strcmp(word, orderword(o)) == 0) return o;
    return Order::none;
}

std::string orderedname(const std::string& s, Order order) {
    size_t base = plat::BareNameAt(s.c_str());
    size_t dot = s.rfind('.');
    // A dot in a folder's name, or one that opens the bare name, starts no extension: "a.b/bob"
    // becomes "a.b/bob-nude".
    if (dot == std::string::npos || dot <= base) dot = s.size();
    std::string stem = s.substr(0, dot), ext = s.substr(dot);
    for (Order o : {Order::business, Order::nude}) {
        std::string tag = std::string("-") + orderword(o);
        size_t n = tag.size();
        // A bare name that is nothing but the tag keeps it, so "-nude.cr2" gives
        // "-nude-business.cr2" rather than losing its whole stem.
        if (stem.size() - base <= n) continue;
        if (endsnocase(stem, tag)) {
            stem.resize(stem.size() - n);
            // One tag at most comes off, so "bob-nude-nude" keeps its first.
            break;
        }
    }
    return stem + "-" + orderword(order) + ext;
}
