// Draws the app's resource images from a manifest (resources/images.txt; its header describes the
// format) into an output folder, each as "<name>@2x.png" at scale 2.
//   make-images MANIFEST OUTDIR
// A malformed line stops the run with its line number, so a typo cannot ship a missing image.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Canvas.h"
#include "gfx/MissingGlyphs.h"
#include "gfx/Surface.h"

namespace {

// What parseLine makes of one manifest line and draw turns into pixels. The defaults stand for
// keys the line leaves out. A Spec is handed on only when every word of the line passed its check,
// so the drawing code does not check the values again.
struct Spec {
    std::string name;
    double width = 0, height = 0;
    // An empty optional means that layer is not drawn. The two gradient colours are set together
    // or the line is refused, so testing gradientTop alone is enough in draw.
    std::optional<gfx::Color> fill, gradientTop, gradientBottom, border;
    // A textSize of 0 means no size was given: draw then takes 0.6 of the height, and drawGuide
    // takes 20.
    double borderWidth = 1, radius = 0, textSize = 0;
    std::string shape = "rect", text;
    gfx::Color fg = gfx::Color::blackColor();
    bool bold = false;
};

// Reads "#RRGGBB" or "#RRGGBBAA"; any other length or a missing '#' gives nullopt. For example
// "#FF800080" fills v with 255, 128, 0, 128 and comes out with an alpha of 128/255, about 0.5.
std::optional<gfx::Color> parseColor(const std::string& s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the six-digit form, which never reaches v[3], is opaque.
    unsigned v[4] = {0, 0, 0, 255};
    // i steps over pairs of digits, and the pair starts one past it, after the '#'. With 7
    // characters i takes 0, 2 and 4; with 9 it also takes 6, which is the alpha.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        char* end = nullptr;
        std::string byte = s.substr(i + 1, 2);
        unsigned long x = std::strtoul(byte.c_str(), &end, 16);
        // strtoul stops at the first character that is no hex digit, so anything left over, as the
        // 'G' in "1G", refuses the colour.
        if (*end) return std::nullopt;
        v[i / 2] = unsigned(x);
    }
    return gfx::Color::rgb255(int(v[0]), int(v[1]), int(v[2]), v[3] / 255.0);
}

// Splits a line into words; double quotes group a word with spaces.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // any tells that a word has begun, which cur alone cannot: an empty pair of quotes is a word
    // with no characters. It also keeps a run of blanks from yielding empty words.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            // A quote only switches the mode and does not end the word, so it may open in the
            // middle of one: text="a b" becomes the single word text=a b, without the quotes.
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

// Takes s only if the whole of it is a finite number of zero or more. out is written even when the
// answer is false, so a caller must drop it then, as parseLine does by giving up the line.
bool parseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The empty string needs its own test, since strtod leaves end on its terminator as if all had
    // been read. strtod also accepts "inf" and "nan", which isfinite turns away.
    return !s.empty() && *end == 0 && std::isfinite(out) && out >= 0;
}

// Turns one line, already stripped of leading blanks and its line ending, into a Spec. On the
// first bad word it sets error and returns nullopt; the caller adds the file name and line number
// to the message.
std::optional<Spec> parseLine(const std::string& line, std::string& error) {
    auto w = words(line);
    Spec spec;
    if (w.size() < 2) {
        error = "expected NAME WIDTHxHEIGHT";
        return std::nullopt;
    }
    spec.name = w[0];
    // The name becomes part of the output path in main, so a slash or ".." anywhere in it is
    // refused, even in a name such as "a..b".
    if (spec.name.find('/') != std::string::npos || spec.name.find("..") != std::string::npos) {
        error = "a name may not hold a path";
        return std::nullopt;
    }
    // The size is split at its first 'x': "24x16" gives 24 and 16. parseNumber lets zero through,
    // so the test below refuses it here, along with sides above 2048, which at scale 2 would pass
    // 4096 pixels.
    auto x = w[1].find('x');
    if (x == std::string::npos || !parseNumber(w[1].substr(0, x), spec.width) ||
        !parseNumber(w[1].substr(x + 1), spec.height) || spec.width <= 0 || spec.height <= 0 ||
        spec.width > 2048 || spec.height > 2048) {
        error = "bad size '" + w[1] + "'";
        return std::nullopt;
    }
    for (size_t i = 2; i < w.size(); ++i) {
        // Only the first '=' separates, so a value, such as a caption, may hold more of them.
        auto eq = w[i].find('=');
        if (eq == std::string::npos) {
            error = "expected key=value, got '" + w[i] + "'";
            return std::nullopt;
        }
        std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        // Each branch clears ok when its value does not fit, and an unknown key does the same, so
        // all of them end in the one error exit below.
        bool ok = true;
        if (key == "fill") {
            spec.fill = parseColor(value);
            ok = spec.fill.has_value();
        } else if (key == "gradient") {
            auto comma = value.find(',');
            if (comma != std::string::npos) {
                spec.gradientTop = parseColor(value.substr(0, comma));
                spec.gradientBottom = parseColor(value.substr(comma + 1));
            }
            ok = spec.gradientTop && spec.gradientBottom;
        } else if (key == "border") {
            auto slash = value.find('/');
            // Without a slash, substr takes the whole value as the colour and borderWidth keeps
            // its default of 1; "#000000/2" gives black, 2 wide.
            spec.border = parseColor(value.substr(0, slash));
            ok = spec.border.has_value() &&
                 (slash == std::string::npos || parseNumber(value.substr(slash + 1), spec.borderWidth));
        } else if (key == "radius") {
            ok = parseNumber(value, spec.radius);
        } else if (key == "shape") {
            spec.shape = value;
            // These names must match the branches of drawFigure, apart from "rect" and "guide",
            // which draw handles itself. A name accepted here without a branch there would draw no
            // figure and report nothing.
            ok = value == "rect" || value == "circle" || value == "triangle" || value == "chevron" ||
                 value == "star" || value == "line" || value == "back" || value == "left" ||
                 value == "right" || value == "up" || value == "down" || value == "clock" ||
                 value == "magnifier" || value == "sun" || value == "sun-small" || value == "guide";
        } else if (key == "fg") {
            auto c = parseColor(value);
            ok = c.has_value();
            if (ok) spec.fg = *c;
        } else if (key == "text") {
            spec.text = value;
        } else if (key == "size") {
            ok = parseNumber(value, spec.textSize);
        } else if (key == "bold") {
            spec.bold = value == "1";
            ok = value == "0" || value == "1";
        } else {
            ok = false;
        }
        if (!ok) {
            error = "bad value in '" + w[i] + "'";
            return std::nullopt;
        }
    }
    return spec;
}

// Draws every shape but "rect" and "guide" in the foreground colour. Coordinates are in the
// manifest's units with the origin at the top left and y growing downwards; the sizes are mostly
// fractions of width and height, so a figure scales with its image.
void drawFigure(gfx::Canvas& c, const Spec& s) {
    cairo_t* cr = c.cairo();
    double w = s.width, h = s.height;
    cairo_set_source_rgba(cr, s.fg.r, s.fg.g, s.fg.b, s.fg.a);
    if (s.shape == "circle") {
        c.fillEllipse({0, 0, w, h}, s.fg);
    } else if (s.shape == "triangle") {
        // A bookmark ribbon hanging from the top edge.
        double x0 = w * 0.3, x1 = w * 0.7;
        cairo_move_to(cr, x0, 0);
        cairo_line_to(cr, x1, 0);
        cairo_line_to(cr, x1, h * 0.75);
        cairo_line_to(cr, (x0 + x1) / 2, h * 0.55);
        cairo_line_to(cr, x0, h * 0.75);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (s.shape == "chevron") {
        // The ends are set in by half the line width so that the round caps stay inside the image.
        // At 20x20 the line is 5 wide and runs from (2.5, 2.5) to (17.5, 10) and back to (2.5,
        // 17.5).
        double lw = std::max(1.0, std::min(w, h) * 0.25);
        cairo_set_line_width(cr, lw);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, lw / 2, lw / 2);
        cairo_line_to(cr, w - lw / 2, h / 2);
        cairo_line_to(cr, lw / 2, h - lw / 2);
        cairo_stroke(cr);
    } else if (s.shape == "star") {
        // The lower points of a five-pointed star reach less far from its centre than the top one,
        // so the centre is moved down a little to balance it. At 100x100 the centre is at y 54,
        // the top at 4 and the lower points near 94.
        double cx = w / 2, cy = h / 2 + h * 0.04, ro = std::min(w, h) / 2, ri = ro * 0.45;
        for (int k = 0; k < 10; ++k) {
            // Ten corners 36 degrees apart alternate between the outer and inner radius, starting
            // at -90 degrees, which is straight up because y grows downwards.
            double r = k % 2 ? ri : ro, a = -M_PI / 2 + k * M_PI / 5;
            if (k == 0)
                cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
            else
                cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (s.shape == "line") {
        c.drawLine({0, h / 2}, {w, h / 2}, s.fg, std::max(0.5, h / 2));
    } else if (s.shape == "back") {
        // A left-pointing back arrow, a head and a shaft, in the middle half of the image.
        double side = std::min(w, h) * 0.5, x0 = (w - side) / 2, y0 = (h - side) / 2;
        double lw = std::max(1.5, side * 0.14);
        cairo_set_line_width(cr, lw);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, x0 + side * 0.5, y0);
        cairo_line_to(cr, x0, y0 + side / 2);
        cairo_line_to(cr, x0 + side * 0.5, y0 + side);
        // The shaft is a second subpath of the same stroke, so a translucent colour is not laid on
        // twice where it meets the head.
        cairo_move_to(cr, x0, y0 + side / 2);
        cairo_line_to(cr, x0 + side, y0 + side / 2);
        cairo_stroke(cr);
    } else if (s.shape == "left" || s.shape == "right" || s.shape == "up" || s.shape == "down") {
        // A solid arrowhead pointing that way.
        if (s.shape == "down") {
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, w, 0);
            cairo_line_to(cr, w / 2, h);
        } else if (s.shape == "left") {
            cairo_move_to(cr, w * 0.2, h / 2);
            cairo_line_to(cr, w * 0.8, 0);
            cairo_line_to(cr, w * 0.8, h);
        } else if (s.shape == "right") {
            cairo_move_to(cr, w * 0.8, h / 2);
            cairo_line_to(cr, w * 0.2, 0);
            cairo_line_to(cr, w * 0.2, h);
        } else {
            cairo_move_to(cr, w / 2, 0);
            cairo_line_to(cr, w, h);
            cairo_line_to(cr, 0, h);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (s.shape == "clock") {
        // A clock face with its hands at ten past ten.
        double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
        cairo_set_source_rgba(cr, s.fg.r, s.fg.g, s.fg.b, s.fg.a);
        cairo_set_line_width(cr, std::max(1.0, r * 0.2));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy - r * 0.6);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * 0.45, cy + r * 0.1);
        cairo_stroke(cr);
    } else if (s.shape == "magnifier") {
        // A magnifying glass: a ring and its handle down to the right.
        double r = std::min(w, h) * 0.3, cx = w * 0.42, cy = h * 0.42;
        cairo_set_source_rgba(cr, s.fg.r, s.fg.g, s.fg.b, s.fg.a);
        cairo_set_line_width(cr, std::max(1.5, r * 0.3));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        // At 45 degrees a point on the ring lies about 0.707 r along each axis, so 0.72 starts the
        // handle on the ring's line and leaves no gap.
        cairo_move_to(cr, cx + r * 0.72, cy + r * 0.72);
        cairo_line_to(cr, w * 0.85, h * 0.85);
        cairo_stroke(cr);
    } else if (s.shape == "sun" || s.shape == "sun-small") {
        // A sun: a disc and eight rays; the small one for less light.
        double k = s.shape == "sun" ? 1.0 : 0.7;
        // k shrinks the radius from which disc, rays and line width are all taken. In a 40x40
        // image the disc has radius 9 and the rays run from 13 to 19 from the centre; for the
        // small sun these are 6.3, 9.1 and 13.3.
        double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 * k;
        c.fillEllipse({cx - r * 0.45, cy - r * 0.45, r * 0.9, r * 0.9}, s.fg);
        cairo_set_line_width(cr, std::max(1.0, r * 0.14));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            cairo_move_to(cr, cx + r * 0.65 * std::cos(a), cy + r * 0.65 * std::sin(a));
            cairo_line_to(cr, cx + r * 0.95 * std::cos(a), cy + r * 0.95 * std::sin(a));
        }
        cairo_stroke(cr);
    }
}

// The reading guide: the page's tap zones outlined, each with its caption from text ("left|middle|
// right"). Left is x < 1/3, or x < 2/3 above the middle band; right is x > 2/3, or x > 1/3 below it;
// the middle band runs from 0.385 to 0.615 of the height.
void drawGuide(gfx::Canvas& c, const Spec& s) {
    double w = s.width, h = s.height, a = w / 3, b = w * 2 / 3, top = h * 0.385, bottom = h * 0.615;
    cairo_t* cr = c.cairo();
    cairo_set_source_rgba(cr, s.fg.r, s.fg.g, s.fg.b, s.fg.a);
    cairo_set_line_width(cr, 2);
    double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    // The middle zone is the box between the thirds and the band; above it the page turns back, below
    // it forward, so the left zone's edge comes down the right third-line and the right zone's edge
    // goes up the left one.
    cairo_move_to(cr, b, 0);
    cairo_line_to(cr, b, bottom);
    cairo_line_to(cr, a, bottom);
    cairo_move_to(cr, a, h);
    cairo_line_to(cr, a, top);
    cairo_line_to(cr, b, top);
    cairo_stroke(cr);
    // The dash pattern stays in the cairo context until it is changed, so it is taken off before
    // anything else is drawn.
    cairo_set_dash(cr, nullptr, 0, 0);
    std::vector<std::string> captions;
    size_t from = 0;
    // An empty part still counts, so "a||b" leaves the middle zone without words and keeps b on
    // the right. The last part sets from one past the size, which ends the loop; captions after
    // the third are not drawn.
    while (from <= s.text.size()) {
        size_t bar = s.text.find('|', from);
        if (bar == std::string::npos) bar = s.text.size();
        captions.push_back(s.text.substr(from, bar - from));
        from = bar + 1;
    }
    gfx::Font font = gfx::Font::boldSystemFont(s.textSize > 0 ? s.textSize : 20);
    double lh = font.lineHeight();
    const gfx::Rect boxes[] = {
        {0, h / 2 - lh / 2, a, lh}, {a, h / 2 - lh / 2, b - a, lh}, {b, h / 2 - lh / 2, w - b, lh}};
    for (size_t i = 0; i < captions.size() && i < 3; ++i)
        c.drawTextInRect(std::string_view(captions[i]), boxes[i], font, s.fg, gfx::TextAlignment::Center,
                         gfx::LineBreakMode::Clip, 1);
}

// Paints from back to front: background, border, figure, text. A gradient wins over a plain fill,
// and with neither the background is left unpainted.
void draw(gfx::Canvas& c, const Spec& s) {
    gfx::Rect all(0, 0, s.width, s.height);
    if (s.gradientTop)
        c.fillLinearGradient(all, *s.gradientTop, *s.gradientBottom, s.radius);
    else if (s.fill)
        c.fillRoundedRect(all, s.radius, *s.fill);
    if (s.border) c.strokeRoundedRect(all, s.radius, *s.border, s.borderWidth);
    if (s.shape == "guide") {
        drawGuide(c, s);
        // The guide has already used the text as its captions; going on would draw it again, bars
        // included, across the middle.
        return;
    }
    if (s.shape != "rect") drawFigure(c, s);
    if (!s.text.empty()) {
        double size = s.textSize > 0 ? s.textSize : s.height * 0.6;
        gfx::Font font = s.bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size);
        double lh = font.lineHeight();
        // The box is exactly one line high and centred on the image's height, which is what
        // centres the text vertically.
        c.drawTextInRect(std::string_view(s.text), {0, (s.height - lh) / 2, s.width, lh}, font, s.fg,
                         gfx::TextAlignment::Center, gfx::LineBreakMode::Clip, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-images MANIFEST OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make-images: cannot read %s\n", argv[1]);
        return 1;
    }
    std::filesystem::path out(argv[2]);
    std::error_code ec;
    // The error code keeps this from throwing; if the folder could not be made, the first writePNG
    // fails and reports it.
    std::filesystem::create_directories(out, ec);
    std::string line;
    int number = 0, written = 0;
    while (std::getline(in, line)) {
        // Blank lines and comments are counted too, so that the number in a message is the one an
        // editor shows.
        ++number;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        // A file with Windows line endings leaves a '\r' on each line, which would stick to the
        // last word and make a value such as size=12 fail. The line is known not to be blank here,
        // so first stays valid.
        if (line.back() == '\r') line.pop_back();
        std::string error;
        auto spec = parseLine(line.substr(first), error);
        if (!spec) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, error.c_str());
            // The run ends at the first bad line; images written for earlier lines stay in the
            // folder.
            return 1;
        }
        gfx::Surface surface(spec->width, spec->height, 2);
        draw(surface.canvas(), *spec);
        // An image is drawn once for every run of the app: a character drawn as a box stays a box.
        if (const auto missing = gfx::missingglyphs::take(); !missing.empty()) {
            std::fprintf(stderr, "%s:%d: none of the app's fonts draws %s\n", argv[1], number,
                         gfx::missingglyphs::describe(missing).c_str());
            return 1;
        }
        std::filesystem::path file(spec->name);
        std::string ext = file.extension().string();
        if (ext.empty()) ext = ".png";
        auto target = out / (file.stem().string() + "@2x" + ext);
        if (!surface.writePNG(target.string())) {
            std::fprintf(stderr, "make-images: cannot write %s\n", target.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("make-images: %d images in %s\n", written, out.c_str());
    return 0;
}
