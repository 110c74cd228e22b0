// The fonts and the shared Pango context of every text field.
//
// On first use the family aliases in fonts/huaben-fonts.conf are added to fontconfig's current
// configuration (the file is looked for in fonts/ next to the executable, then in the source
// tree), and only then is the Pango font map created, so the aliases take part in every font
// lookup. Layouts are made on one measuring context over a 1x1 image surface, which is all that
// measuring needs; drawing into another surface only brings the context's font options in line
// with that surface's when they differ (syncFontOptions), because any change of the context
// makes every layout lay itself out again.
//
// Pango and fontconfig state is used from the program's one thread only, but for fontconfig's
// own configuration, which prepare() may have read on a thread of its own (fontconfig makes its
// default configuration once, whichever thread asks first).
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <string>

namespace platform {

class FontContext {
public:
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    // The one instance; it lives until the program ends. Waits for prepare()'s thread.
    static FontContext& instance();
    // Reads fontconfig's configuration and its list of fonts, which takes some milliseconds, on a
    // thread of its own, so that a program that is about to lay out text does other work
    // meanwhile. Does nothing after the first call or once instance() was called.
    static void prepare();

    PangoContext* context() const { return _context; }
    // Raised each time the context's font options change; layouts made before must be told.
    uint64_t generation() const { return _generation; }
    // Makes the context's font options those of `cr` (its target's, merged with its own) when
    // they differ. Returns generation().
    uint64_t syncFontOptions(cairo_t* cr);

    // The alias file that was loaded, or empty when none was found.
    const std::string& aliasFile() const { return _aliasFile; }

private:
    FontContext();
    // Where the alias file is: fonts/huaben-fonts.conf beside the executable, else the one in the
    // source tree; empty when neither exists.
    static std::string findAliasFile();

    std::string _aliasFile;
    PangoFontMap* _fontMap = nullptr;
    PangoContext* _context = nullptr;
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cr = nullptr;
    cairo_font_options_t* _options = nullptr;
    uint64_t _generation = 0;
};

}  // namespace platform
