/*
 * Reads and writes the tabular print settings in two line layouts: the per-screen ".Dst" layout
 * and the named layout. Each layout has one walk that serves both directions. ConfigLines either
 * fills each referenced field from the lines or appends the field's value, so the order of calls
 * in WalkDst and WalkNamed is the file format itself. Load and save wrap the walks with file
 * access and messages; the Format and Parse pair does the same work without files.
 */
#include "printing/tabular_config.h"

#include <algorithm>

#include "core/settings_save.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/settings_lines.h"
#include "core/text_lists.h"
#include "platform/text_file.h"
#include "printing/config_lines.h"

namespace printing {

// The program-wide record that the loaders fill and the renderer uses for page state.
// ResetTabularConfigState puts it back to the struct's defaults.
TabularPrintSettingsRecord TabularPrintSettings;

namespace {

// A font block: name (an empty name reads as "Arial"), style, size, colour.
void FontLines(ConfigLines& f, TabularFont& font) {
    f.Text(font.name);
    // Only on reading does a blank stored name become "Arial"; writing puts out whatever the name
    // holds.
    if (f.Reading() && core::IsBlank(font.name)) font.name = "Arial";
    f.Int(font.style);
    f.Int(font.size);
    f.Colour(font.colour);
}

// Sections always come after the fixed fields in both layouts, so saveHeading and saveNotes have
// already been read from the file when they are passed here.
void Sections(ConfigLines& f, TabularPrintOptions& o) {
    f.Section(o.heading, o.saveHeading);
    f.Section(o.notes, o.saveNotes);
    f.Section(o.headingExtra, true);
    f.Section(o.notesExtra, true);
}

void WalkDst(ConfigLines& f, TabularPrintSettingsRecord& s, TabularPrintOptions& o) {
    // The ".Dst" layout opens with a fixed marker line that no field takes its value from.
    f.Ignored("Vesione291203");
    f.Int(s.leftMargin);
    f.Int(s.rightMargin);
    f.Int(s.topMargin);
    f.Int(s.bottomMargin);
    f.Int(s.copies);
    f.Colour(s.lineColour);
    f.Real(s.interline);
    f.Int(s.blockSpacing);
    f.Int(s.fontAdjust);
    f.Int(s.orientation);
    FontLines(f, o.dataFont);
    FontLines(f, o.headingFont);
    FontLines(f, o.notesFont);
    f.Flag(o.notesPrint, false);
    f.Flag(o.headingPrint, false);
    f.Flag(o.headingEveryPage, false);
    f.Flag(o.headingBorder, false);
    f.Flag(o.notesBorder, false);
    f.Flag(o.printGrid, false);
    f.Flag(o.averageColumns, false);
    f.Int(o.zoom);
    // The clamp runs only after reading, so a stored zoom outside 0..10 is brought into the
    // preview's range.
    if (f.Reading()) o.zoom = std::clamp(o.zoom, 0, 10);
    f.Int(o.maxChars);
    f.Flag(o.truncateData, false);
    // The reserved line keeps every later line in its position.
    f.Ignored();  // a reserved flag
    f.Flag(o.saveHeading, false);
    f.Flag(o.saveNotes, false);
    f.Flag(o.cutWithEllipsis, false);
    f.Flag(o.keepColumnOrder, false);
    f.Text(o.columnOrder);
    f.Text(o.totalsMask);
    f.Codes(o.roundingCodes);
    f.Flag(o.printTotals, false);
    f.Text(o.totalsLabel);
    f.Int(o.totalsLabelColumn);
    f.ReservedAndMarker(120);
    Sections(f, o);
}

// The named layout stores the same settings in another order. It adds editTitles, columnMask,
// interlineText, title and nextTabular, and has no numeric interline.
void WalkNamed(ConfigLines& f, TabularPrintSettingsRecord& s, TabularPrintOptions& o) {
    f.Flag(o.editTitles, true);
    f.Flag(o.notesPrint, true);
    f.Flag(o.headingPrint, true);
    f.Flag(o.headingEveryPage, true);
    f.Flag(o.headingBorder, true);
    f.Flag(o.notesBorder, true);
    f.Flag(o.printGrid, true);
    f.Flag(o.averageColumns, true);
    f.Text(o.columnMask);
    f.Text(o.interlineText);
    f.Text(o.title);
    f.Colour(s.lineColour);
    // nextTabular is stored as the integer 1 or 0. On reading, only exactly 1 turns it on, so a
    // bad number (read as 0) turns it off.
    int next = o.nextTabular ? 1 : 0;
    f.Int(next);
    if (f.Reading()) o.nextTabular = next == 1;
    f.Int(s.orientation);
    f.Int(o.maxChars);
    f.Int(s.copies);
    f.Int(s.leftMargin);
    f.Int(s.rightMargin);
    f.Int(s.topMargin);
    f.Int(s.bottomMargin);
    f.Int(s.blockSpacing);
    f.Int(s.fontAdjust);
    f.Int(o.zoom, true);
    if (f.Reading()) o.zoom = std::clamp(o.zoom, 0, 10);
    FontLines(f, o.dataFont);
    FontLines(f, o.headingFont);
    FontLines(f, o.notesFont);
    f.Flag(o.truncateData, true);
    f.Ignored();  // a reserved flag
    f.Flag(o.saveHeading, true);
    f.Flag(o.saveNotes, true);
    f.Flag(o.cutWithEllipsis, true);
    f.Flag(o.keepColumnOrder, true);
    f.Text(o.columnOrder);
    f.Flag(o.printTotals, true);
    f.Text(o.totalsLabel);
    f.Int(o.totalsLabelColumn);
    f.Text(o.totalsMask);
    f.Codes(o.roundingCodes);
    f.ReservedAndMarker(120);
    Sections(f, o);
}

void LoadConfig(const std::string& file, TabularPrintSettingsRecord& settings, TabularPrintOptions& options,
                bool named) {
    // A blank name reads nothing and leaves both records untouched.
    if (core::IsBlank(file)) return;
    std::vector<std::string> lines;
    // An unreadable file also leaves everything as it was.
    if (!platform::ReadTextLines(file, lines)) return;
    const bool numbersOk = ParseTabularPrintConfig(lines, settings, options, named);
    // The error is reported once, after the whole walk, so one bad number does not stop the other
    // values from loading.
    core::ReportNumberError(!numbersOk, file);
}

bool SaveConfig(const std::string& file, const TabularPrintSettingsRecord& settings,
                const TabularPrintOptions& options, bool named) {
    // A blank name counts as a successful save, so callers carry on.
    if (core::IsBlank(file)) return true;
    return core::SaveSettingsText(file, FormatTabularPrintConfig(settings, options, named),
                                  "Configurazione di stampa non salvata");
}

}  // namespace

std::string FormatTabularPrintConfig(const TabularPrintSettingsRecord& settings, const TabularPrintOptions& options,
                                     bool named) {
    // The walk takes references; the writer changes nothing.
    TabularPrintSettingsRecord s = settings;
    TabularPrintOptions o = options;
    ConfigLines f;
    // The boolean picks the layout; it must match the one used by ParseTabularPrintConfig for the
    // same file.
    if (named) WalkNamed(f, s, o);
    else WalkDst(f, s, o);
    return f.Bytes();
}

bool ParseTabularPrintConfig(const std::vector<std::string>& lines, TabularPrintSettingsRecord& settings,
                             TabularPrintOptions& options, bool named) {
    ConfigLines f(lines);
    if (named) WalkNamed(f, settings, options);
    else WalkDst(f, settings, options);
    // The fields still keep every value read, even when a number was bad.
    return !f.NumberError();
}

void LoadTabularPrintConfig(const std::string& file, TabularPrintSettingsRecord& settings,
                            TabularPrintOptions& options) {
    LoadConfig(file, settings, options, false);
}

bool SaveTabularPrintConfig(const std::string& file, const TabularPrintSettingsRecord& settings,
                            const TabularPrintOptions& options) {
    return SaveConfig(file, settings, options, false);
}

void LoadNamedTabularConfig(const std::string& file, TabularPrintSettingsRecord& settings,
                            TabularPrintOptions& options) {
    LoadConfig(file, settings, options, true);
}

bool SaveNamedTabularConfig(const std::string& file, const TabularPrintSettingsRecord& settings,
                            const TabularPrintOptions& options) {
    return SaveConfig(file, settings, options, true);
}

// Only the settings record is reset; TabularPrintOptions values held by callers are not touched.
void ResetTabularConfigState() { TabularPrintSettings = TabularPrintSettingsRecord{}; }

}  // namespace printing
