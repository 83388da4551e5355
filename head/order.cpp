// The words for the orders.
#include "head/order.h"

#include <cstring>
#include <initializer_list>

namespace {

// One table ties each order to its three texts; the lookups by order go through find and return
// string literals, which stay valid for the whole run.
struct Words {
    Order order;
    const char* word;
    const char* name;
    const char* man;
};

const Words words[] = {
    {Order::business, "business", "Business", "Business Man"},
    {Order::nude, "nude", "Nude", "Nude Man"},
    {Order::either, "either", "either", "either"},
    {Order::unsure, "unsure", "unsure", "unsure"},
    {Order::none, "neither", "neither", "neither"},
};

const Words& find(Order o) {
    for (const Words& w : words)
        if (w.order == o) return w;
    // Row 4 is the row for none, the fallback for a value not in the table; moving rows must keep
    // this index right.
    return words[4];
}

}  // namespace

const char* orderword(Order o) { return find(o).word; }

const char* ordername(Order o) { return find(o).name; }

const char* manname(Order o) { return find(o).man; }

Order orderofword(const char* word) {
    for (Order o : {Order::business, Order::nude})
        if (std::strcmp(word, orderword(o)) == 0) return o;
    return Order::none;
}
