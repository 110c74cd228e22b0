#include "platform/text/FontContext.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace platform {

namespace {

constexpr const char* ALIAS_FILE = "huaben-fonts.conf";

// The thread of prepare(); the first instance(), or the end of the program, waits for it.
struct Preparation {
    std::mutex mutex;
    std::thread thread;
    bool started = false;

    ~Preparation() { finish(); }
    void finish() {
        std::lock_guard lock(mutex);
        started = true;
        if (thread.joinable()) thread.join();
    }
};

Preparation& preparation() {
    static Preparation p;
    return p;
}

}  // namespace

// GCC says that AddressSanitizer is built in with a macro of its own, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HUABEN_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HUABEN_LEAK_CHECKER 1
#endif
#endif

#ifdef HUABEN_LEAK_CHECKER
// fontconfig links the parts of a pattern by offsets from the pattern rather than by pointers, so
// the leak checker cannot follow them and reports the patterns that Pango's font caches keep for
// the whole run. Every program that lays out text has them; they are not leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

std::string FontContext::findAliasFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "fonts" / ALIAS_FILE;
        if (fs::is_regular_file(beside, ec)) return beside.string();
    }
    fs::path source = fs::path(HUABEN_SOURCE_DIR) / "src" / "platform" / "text" / "fonts" / ALIAS_FILE;
    if (fs::is_regular_file(source, ec)) return source.string();
    return {};
}

FontContext& FontContext::instance() {
    // Never destroyed: layouts held by objects with static lifetime may outlive any destructor
    // order we could pick.
    static FontContext* context = [] {
        preparation().finish();
        return new FontContext();
    }();
    return *context;
}

void FontContext::prepare() {
    Preparation& p = preparation();
    std::lock_guard lock(p.mutex);
    if (p.started) return;
    p.started = true;
    // What the constructor's FcConfigGetCurrent() would read; it then finds it made.
    p.thread = std::thread([] { FcInit(); });
}

FontContext::FontContext() {
    FcConfig* config = FcConfigGetCurrent();
    if (!config) throw std::runtime_error("FontContext: fontconfig has no configuration");
    std::string file = findAliasFile();
    if (!file.empty()) {
        if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue))
            throw std::runtime_error("FontContext: fontconfig cannot load the font aliases in " + file);
        _aliasFile = file;
    }

    _fontMap = pango_cairo_font_map_new();
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    _cr = cairo_create(_surface);
    _context = pango_font_map_create_context(_fontMap);
    pango_cairo_update_context(_cr, _context);
    _options = cairo_font_options_create();
    cairo_surface_get_font_options(_surface, _options);
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_get_font_options(_cr, own);
    cairo_font_options_merge(_options, own);
    cairo_font_options_destroy(own);
    pango_cairo_context_set_font_options(_context, _options);
}

uint64_t FontContext::syncFontOptions(cairo_t* cr) {
    cairo_font_options_t* wanted = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), wanted);
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_get_font_options(cr, own);
    cairo_font_options_merge(wanted, own);
    cairo_font_options_destroy(own);
    if (cairo_font_options_equal(wanted, _options)) {
        cairo_font_options_destroy(wanted);
        return _generation;
    }
    cairo_font_options_destroy(_options);
    _options = wanted;
    pango_cairo_context_set_font_options(_context, _options);
    return ++_generation;
}

}  // namespace platform
