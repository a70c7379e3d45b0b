/*
 * Reads and writes the print model text by walking one fixed sequence of fields with a ModelLines
 * object that either consumes lines or appends them, so the reader and the writer share a single
 * line order. ParsePrintModelText resets the target, checks the signature line, walks the model
 * and then applies upgrades that run only when reading. ReadPrintModel and
 * ReadPrintModelDescription fill CurrentPrintModel and report problems, while ReadPrintModelInto
 * fills a caller's model silently. Writing puts the signature first, then uses the same walk, and
 * saves the text through the settings-save layer.
 */
#include "printing/print_model_file.h"

#include <limits>
#include <vector>

#include "core/settings_save.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/settings_lines.h"
#include "core/text_lists.h"
#include "platform/whole_file.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace printing {

namespace {

// Matched as a substring of any constant text; only the first constant that holds it is replaced,
// and it is replaced whole by the sentence below.
const char* const kOldPrivacySentence =
    "I dati personali relativi al Cliente saranno trattati in base al D.Lgs. 196/2003 esclusivamente per gli "
    "adempimenti amministrativi e fiscali";
const char* const kNewPrivacySentence =
    "I dati personali relativi al Cliente saranno trattati in base alle norme vigenti esclusivamente per gli "
    "adempimenti amministrativi e fiscali.";

// One value per line, read from the file's lines or appended to the text being written. A line past
// the end of the file reads as an empty line: 0, off, an inverted flag on, an empty text.
class ModelLines {
public:
    // Splits on LF and strips one trailing CR, so CRLF and LF files read alike; "a\r\nb\r\n" gives
    // two lines, not three. The views point into `bytes`, which must outlive this object. Empty
    // input gives no lines, so the signature check fails.
    explicit ModelLines(std::string_view bytes) : m_reading(true) {
        m_lines.reserve(PrintModelLineCount);
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos) end = bytes.size();
            std::string_view line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            m_lines.push_back(line);
            start = end + 1;
        }
    }
    // Writer mode: about four bytes per line are reserved up front.
    ModelLines() : m_reading(false) { m_out.reserve(size_t(PrintModelLineCount) * 4); }

    bool Reading() const { return m_reading; }
    bool Ended() const { return m_next >= m_lines.size(); }
    bool NumberError() const { return m_numberError; }
    std::string TakeText() { return std::move(m_out); }

    // Past the end an empty view comes back, which each reader below turns into 0, off, an
    // inverted flag on, or an empty text.
    std::string_view Next() { return m_next < m_lines.size() ? m_lines[m_next++] : std::string_view(); }
    void Put(std::string_view text) {
        m_out.append(text);
        m_out.append("\r\n");
    }
    // May move past the end; Next and Ended compare with the line count, so no out-of-range access
    // follows.
    void Skip(size_t count) { m_next += count; }

    void Int(int32_t& value) {
        // m_numberError is handed to the core readers and never reset here, so one bad line marks
        // the whole read.
        if (m_reading) value = core::ReadStoredInt(std::string(Next()), m_numberError);
        else Put(std::to_string(value));
    }
    void Real(double& value) {
        if (m_reading) value = core::ReadStoredReal(std::string(Next()), m_numberError);
        else Put(core::FormatStoredReal(value));
    }
    void Flag(bool& value) {
        // Any positive number is on; 0 or a negative number is off.
        if (m_reading) value = core::ReadStoredInt(std::string(Next()), m_numberError) > 0;
        else Put(value ? "1" : "0");
    }
    void InvertedFlag(bool& value) {
        // Stored 0 means true, so a missing line keeps settings whose default is on (automatic
        // shrinking, VAT text, splitting descriptions).
        if (m_reading) value = core::ReadStoredInt(std::string(Next()), m_numberError) == 0;
        else Put(value ? "0" : "1");
    }
    void Text(std::string& value) {
        if (m_reading) value = core::CleanText(Next());
        else Put(core::CleanText(value));
    }
    // Font names, prefixes, suffixes and the first picture's name are kept as the line holds them.
    void RawText(std::string& value) {
        // Read as stored but written cleaned, so a read-then-write round trip can change these
        // fields.
        if (m_reading) value = std::string(Next());
        else Put(core::CleanText(value));
    }
    // Alignment and style share a line: alignment x 100 + style.
    void AlignmentAndStyle(int32_t& alignment, int32_t& style) {
        // 203 reads as alignment 2 and style 3 (bold and italic); 10201 reads as alignment 102
        // (centred with the name) and style 1. The product is widened to 64 bits before adding.
        if (m_reading) {
            int32_t v = 0;
            Int(v);
            alignment = v / 100;
            style = v % 100;
        } else {
            Put(std::to_string(int64_t(alignment) * 100 + style));
        }
    }

    // Fourteen lines per slot; any change here shifts every later line of the file.
    void GroupA(RecParDoc2& s) {
        Real(s.Lung1);
        Real(s.Lung2);
        RawText(s.Cart1);
        RawText(s.Cart2);
        AlignmentAndStyle(s.Alln1, s.Styl1t);
        AlignmentAndStyle(s.Alln2, s.Styl2t);
        Int(s.Size1);
        Int(s.Size2);
        Int(s.Colr1);
        Int(s.Colr2);
        Real(s.x1);
        Real(s.x2);
        Real(s.y1);
        Real(s.y2);
    }
    // Six lines per slot, walked for every slot by WalkSlotParts.
    void GroupB(RecParDoc2& s) {
        Real(s.xCodBar);
        Real(s.yCodBar);
        Real(s.hCodBar);
        Real(s.sCodBar);
        Flag(s.DisCodBarOk);
        Flag(s.DisParamOk);
    }
    void GroupC(RecParDoc2& s) {
        RawText(s.Prefisso);
        RawText(s.Suffisso);
    }
    // Six lines; only the first image keeps its name raw.
    void Image(ModelImage& image, bool rawName) {
        Flag(image.on);
        if (rawName) RawText(image.fileName);
        else Text(image.fileName);
        Int(image.X1);
        Int(image.X2);
        Int(image.Y1);
        Int(image.Y2);
    }

private:
    bool m_reading;
    std::vector<std::string_view> m_lines;
    size_t m_next = 0;
    std::string m_out;
    bool m_numberError = false;
};


// Models from before the annotation step: the step becomes 3 and annotations print like descriptions.
void UpgradeNotesStep(PrintModel& m) {
    // A missing line reads as 0, so older files land here. Index 30 (slot 31) is copied from index
    // 1 (slot 2) when it has no widths or X, and its Y values are cleared so the copy does not
    // print until placed.
    if (m.NotesStep != 0) return;
    m.NotesStep = 3;
    RecParDoc2& notes = m.DetailSlots[30];
    if (notes.Lung1 == 0 && notes.Lung2 == 0 && notes.x1 == 0 && notes.x2 == 0) {
        notes = m.DetailSlots[1];
        notes.y1 = notes.y2 = 0;
    }
}

void UpgradePrivacySentence(PrintModel& m) {
    for (std::string& text : m.ConstantTexts) {
        if (text.find(kOldPrivacySentence) != std::string::npos) {
            text = kNewPrivacySentence;
            // Stops after the first replacement.
            return;
        }
    }
}

// The barcode parts (steps 22 to 25) and the prefixes and suffixes (27 to 30) follow one order.
void WalkSlotParts(ModelLines& f, PrintModel& m, void (ModelLines::*part)(RecParDoc2&)) {
    // Detail indices 33 to 59 are not visited here; step 35 reads all three groups for them
    // together.
    for (int i = 0; i < 33; ++i) {
        (f.*part)(m.Header2Slots[i]);
        (f.*part)(m.DetailSlots[i]);
    }
    for (int i = 0; i < 60; ++i) {
        (f.*part)(m.HeaderSlots[i]);
        (f.*part)(m.TotalsSlots[i]);
    }
    for (RecParDoc2& s : m.DetailNameSlots) (f.*part)(s);
    for (int i = 0; i < 240; ++i) {
        (f.*part)(m.ArticleFieldSlots[i]);
        (f.*part)(m.ConstantSlots[i]);
        (f.*part)(m.RecipientFieldSlots[i]);
    }
}

// The line order of the file, steps 2 to 36; the signature is handled by the callers.
void WalkModel(ModelLines& f, PrintModel& m) {
    // Captured once for the read-only hooks below: default notes, the notes upgrade and the
    // end-of-file rule.
    const bool reading = f.Reading();
    // 2: sheet and detail dimensions
    f.Int(m.SheetHeight);
    f.Int(m.SheetWidth);
    f.Int(m.DetailStartY);
    f.Int(m.DetailEndY);
    f.Int(m.DetailRowStep);
    f.Int(m.TopSpace);
    f.Int(m.LeftSpace);
    // 3
    for (int i = 0; i < 33; ++i) {
        f.GroupA(m.HeaderSlots[i]);
        f.GroupA(m.Header2Slots[i]);
        f.GroupA(m.DetailSlots[i]);
        f.GroupA(m.TotalsSlots[i]);
    }
    // 4
    for (int i = 0; i < 90; ++i) {
        f.GroupA(m.RecipientFieldSlots[i]);
        f.GroupA(m.ConstantSlots[i]);
        f.Text(m.ConstantTexts[i]);
    }
    // 5
    for (ModelShape& s : m.Shapes) {
        f.Int(s.kind);
        f.Int(s.lineColour);
        f.Int(s.thickness);
        f.Real(s.x1);
        f.Real(s.x2);
        f.Real(s.y1);
        f.Real(s.y2);
    }
    // 6, 7
    f.Flag(m.ReservedFlag1);
    f.Image(m.Images[0], true);
    f.Int(m.ReservedInt1);
    f.Int(m.ReservedInt2);
    f.Text(m.ReservedText);
    // 8, 9, 10
    for (std::string& name : m.Header2Names) f.Text(name);
    for (ModelShape& s : m.Shapes) f.Int(s.fillColour);
    f.Flag(m.TwoFormsVertical);
    // 11, 12
    for (int i = 1; i < ImageCount; ++i) f.Image(m.Images[size_t(i)], false);
    f.Flag(m.StretchDrawImages);
    f.Flag(m.TwoFormsHorizontal);
    f.Flag(m.NumberWithSeries);
    f.Flag(m.VatIncludedAmounts);
    // 13, 14
    for (int i = 0; i < ShapeCount; ++i) {
        f.Text(m.ShapeNotes[i]);
        // Only while reading, so writing never adds notes the model did not hold.
        if (reading) DefaultShapeNote(m.ShapeNotes[i], m.Shapes[i]);
    }
    f.Text(m.ModelDescription);
    // 15
    f.Flag(m.ArticlePhoto.on);
    f.Int(m.ArticlePhoto.X1);
    f.Int(m.ArticlePhoto.X2);
    f.Int(m.ArticlePhoto.spaceAbove);
    f.Int(m.ArticlePhoto.height);
    // 16
    for (int i = 0; i < 90; ++i) {
        f.Text(m.DetailNames[i]);
        f.GroupA(m.DetailNameSlots[i]);
        f.GroupA(m.ArticleFieldSlots[i]);
    }
    // 17
    f.Flag(m.ArticleFieldsWithNames);
    f.Flag(m.Separator.on);
    f.Real(m.Separator.X1);
    f.Real(m.Separator.X2);
    f.Real(m.Separator.spaceBelow);
    f.Int(m.Separator.colour);
    f.Int(m.FontSizeDelta);
    f.Int(m.CategoryPrintMode);
    // 18
    for (int i = 90; i < 240; ++i) {
        f.GroupA(m.RecipientFieldSlots[i]);
        f.GroupA(m.ConstantSlots[i]);
        f.Text(m.ConstantTexts[i]);
        f.GroupA(m.ArticleFieldSlots[i]);
    }
    // 19
    for (ModelImage& image : m.Images) {
        f.Flag(image.centreHorizontal);
        f.Flag(image.centreVertical);
    }
    // 20
    for (int i = 33; i < 60; ++i) {
        f.GroupA(m.HeaderSlots[i]);
        f.GroupA(m.TotalsSlots[i]);
    }
    // 21
    f.Flag(m.NumberWithYear);
    f.Flag(m.NumberWithPrefix);
    f.Int(m.NumberDigits);
    f.Flag(m.DetailBarcode.on);
    f.Flag(m.DetailBarcode.printDigits);
    f.Real(m.DetailBarcode.x);
    f.Real(m.DetailBarcode.spaceAbove);
    f.Real(m.DetailBarcode.height);
    f.Real(m.DetailBarcode.moduleWidth);
    f.Int(m.BarcodeReduction);
    f.InvertedFlag(m.AutoShrinkText);
    // 22 to 25: barcode parts
    WalkSlotParts(f, m, &ModelLines::GroupB);
    // 26
    f.Real(m.DefaultModuleWidth);
    f.Int(m.BarcodeMaxChars);
    // 27 to 30: prefixes and suffixes
    WalkSlotParts(f, m, &ModelLines::GroupC);
    // 31
    f.Int(m.NotesStep);
    // Runs right after NotesStep is read; detail indices 1 and 30 are already filled by step 3.
    if (reading) UpgradeNotesStep(m);
    // 32
    f.Flag(m.NotesDistinct);
    f.Flag(m.MultiColumnDetail);
    f.Int(m.DetailColumns);
    f.Real(m.DetailColumnWidth);
    f.InvertedFlag(m.VatTextOnlyExempt);
    // 33: a file that ends before this line splits descriptions only where rows are tight
    if (reading && f.Ended())
        m.SplitLongDescriptions = !m.Separator.on && !m.MultiColumnDetail && m.DetailRowStep <= 7;
    else f.InvertedFlag(m.SplitLongDescriptions);
    // 34
    f.Flag(m.ReservedFlag2);
    f.Flag(m.Separator.onlyNonZeroAmounts);
    f.Int(m.SplitPaymentConstantRow);
    // 35
    for (int i = 33; i < 60; ++i) {
        f.GroupA(m.DetailSlots[i]);
        f.GroupB(m.DetailSlots[i]);
        f.GroupC(m.DetailSlots[i]);
    }
    // 36
    f.Flag(m.Separator.after);
}

}  // namespace

void DefaultShapeNote(std::string& note, const ModelShape& shape) {
    // Only a blank note of a drawn shape with positive x1 and y1 gets a default. The vertical test
    // comes first, so a shape with x1 equal to x2 and y1 equal to y2 becomes "Verticale".
    if (!core::IsBlank(note) || shape.thickness <= 0 || shape.x1 <= 0 || shape.y1 <= 0) return;
    if (shape.x1 == shape.x2) note = "Verticale";
    else if (shape.y1 == shape.y2) note = "Orizzontale";
}

ModelParseResult ParsePrintModelText(std::string_view bytes, PrintModel& model, bool descriptionOnly) {
    ModelParseResult result;
    // The reset comes first, so a wrong signature leaves a cleared model (or a cleared
    // description).
    if (descriptionOnly) model.ModelDescription.clear();
    else ClearPrintModel(model);
    ModelLines lines(bytes);
    if (lines.Next() != PrintModelSignature) return result;
    result.signatureOk = true;
    if (descriptionOnly) {
        lines.Skip(PrintModelDescriptionLine - 2);
        lines.Text(model.ModelDescription);
        return result;
    }
    WalkModel(lines, model);
    // Only a full read is upgraded; a description-only read returns before it.
    UpgradePrivacySentence(model);
    result.numberError = lines.NumberError();
    return result;
}

std::string FormatPrintModelText(const PrintModel& model) {
    ModelLines lines;
    lines.Put(PrintModelSignature);
    // The walk takes a mutable model because reading fills it; writing only reads it.
    WalkModel(lines, const_cast<PrintModel&>(model));
    return lines.TakeText();
}

bool ReadPrintModel(const std::string& path, bool descriptionOnly) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, std::numeric_limits<size_t>::max(), bytes)) {
        // A failed read resets the same way as a parse would, so the previous model does not
        // survive; nothing is shown.
        if (descriptionOnly) CurrentPrintModel.ModelDescription.clear();
        else ClearPrintModel(CurrentPrintModel);
        return false;
    }
    const ModelParseResult result = ParsePrintModelText(bytes, CurrentPrintModel, descriptionOnly);
    // A wrong signature is reported but still returns true, with the model left cleared.
    if (!result.signatureOk) core::ReportError("File parametri errato");
    core::ReportNumberError(result.numberError, path);
    return true;
}

bool LoadPrintModel(const std::string& path) { return ReadPrintModel(path, false); }

bool ReadPrintModelInto(const std::string& path, PrintModel& model) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, std::numeric_limits<size_t>::max(), bytes)) return false;
    const ModelParseResult result = ParsePrintModelText(bytes, model, false);
    // Unlike ReadPrintModel, a bad number also counts as failure.
    return result.signatureOk && !result.numberError;
}

std::string ReadPrintModelDescription(const std::string& path) {
    // Also overwrites CurrentPrintModel's description as a side effect.
    if (!ReadPrintModel(path, true)) return {};
    return CurrentPrintModel.ModelDescription;
}

bool WritePrintModel(const std::string& path, const PrintModel& model) {
    return core::SaveSettingsText(platform::FindPathCaseInsensitive(path), FormatPrintModelText(model),
                                  "Modello di stampa non salvato");
}

bool WritePrintModel(const std::string& path) { return WritePrintModel(path, CurrentPrintModel); }

}  // namespace printing
