#include "cli/svg.h"

static void escape(std::string& out, const char* s) {
    for (; *s; s++) switch (*s) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (static_cast<unsigned char>(*s) >= 0x20 || *s == '\t') out += *s;  // XML has no other controls
        }
}

static void moveto(void* ctx, int x, int y) {
    Svg& s = *static_cast<Svg*>(ctx);
    s.x = x, s.y = y;
}

static void lineto(void* ctx, int x, int y) {
    Svg& s = *static_cast<Svg*>(ctx);
    s.body += "<line x1=\"" + std::to_string(s.x) + "\" y1=\"" + std::to_string(s.y) + "\" x2=\"" +
              std::to_string(x) + "\" y2=\"" + std::to_string(y) + "\"/>\n";
    s.x = x, s.y = y;
    s.lines++;
}

// One text element per line of s; a viewer does not break lines by itself.
static void text(void* ctx, const char* t, const plat::Rect& r) {
    Svg& s = *static_cast<Svg*>(ctx);
    const int step = 16;
    int y = r.top + step;
    while (*t) {
        const char* e = t;
        while (*e && *e != '\n') e++;
        s.body += "<text x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(y) +
                  "\" fill=\"black\" stroke=\"none\" xml:space=\"preserve\">";
        escape(s.body, std::string(t, e).c_str());
        s.body += "</text>\n";
        y += step;
        t = *e ? e + 1 : e;
    }
}

static void mark(void* ctx, int x, int y) {
    Svg& s = *static_cast<Svg*>(ctx);
    s.body += "<rect x=\"" + std::to_string(x - plat::markside / 2) + "\" y=\"" + std::to_string(y - plat::markside / 2) +
              "\" width=\"" + std::to_string(plat::markside) + "\" height=\"" + std::to_string(plat::markside) +
              "\" fill=\"red\" stroke=\"none\"/>\n";
}

plat::Surface svgsurface(Svg& s) { return plat::Surface{&s, moveto, lineto, text, mark}; }

std::string svgdocument(const Svg& s, int w, int h, const char* title) {
    std::string W = std::to_string(w), H = std::to_string(h);
    std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + W + "\" height=\"" + H +
                    "\" viewBox=\"0 0 " + W + " " + H + "\">\n<title>";
    escape(d, title);
    d += "</title>\n<rect width=\"" + W + "\" height=\"" + H + "\" fill=\"white\"/>\n";
    d += "<g stroke=\"black\" stroke-width=\"1\" fill=\"none\" font-family=\"sans-serif\" "
         "font-size=\"14\">\n";
    d += s.body;
    d += "</g>\n</svg>\n";
    return d;
}
