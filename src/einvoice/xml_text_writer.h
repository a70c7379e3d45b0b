#pragma once
// The FatturaPA file is written as checked plain text, one element per line: every value is written as
// the user typed it (escaped, in UTF-8, see CleanXmlText) and checked against its length limits, and
// each problem becomes a numbered error line (or an unnumbered "Attenzione! -> " warning) labelled with
// the FatturaPA block number.
// Nothing here stops a build: the file is always written and the errors only inform the user.
//
// The file is built in one buffer kept from build to build (its memory reused), each line ended by
// CR LF as it is written: values are cleaned straight into it and numbers formatted in place, so a
// long invoice costs no allocation per line and is saved with one write.
//
// The blocks repeated for every line and rate write their tags from XmlTag/XmlFixedLine constants made at compile
// time and their labels through XmlLabel; numbers are formatted in place (XmlNumber). Every Latin-1 character is
// kept; the few Windows-1252 characters outside Latin-1 become their nearest Latin-1 text (the euro sign "EUR"); an
// element whose schema type allows basic Latin only (kBasicLatinFields) takes its value through
// core::TypedTextForRecord with that rule, each notice once per build, and its messages name the field as the notice
// does (Campo "Unità di misura" della riga 2). Lengths are counted in characters, as the schema counts them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "platform/file_result.h"

namespace einvoice {

// The elements whose schema type allows only basic Latin characters (codes, units, references), with the
// names the user knows them by: their values go through the typed-text routine with that rule
// (core::TextRule::BasicLatin), every other letter written as its basic Latin form and told, a character
// with none refused naming the field, so that the schema's own message never reaches the user.
struct BasicLatinField {
    std::string_view element;
    std::string_view name;
};
inline constexpr BasicLatinField kBasicLatinFields[] = {
    {"UnitaMisura", "Unit\xE0 di misura"},
    {"UnitaMisuraPeso", "Unit\xE0 di misura del peso"},
    {"RiferimentoAmministrazione", "Riferimento Amministrazione"},
    {"Numero", "Numero documento"},
    {"IdDocumento", "Id Documento"},
    {"NumItem", "Num. Item"},
    {"NumeroDDT", "Numero DDT"},
    {"NumeroFatturaPrincipale", "Numero Fattura Principale"},
    {"NumeroLicenzaGuida", "Numero Licenza Guida"},
    {"NumeroREA", "Numero REA"},
    {"NumeroIscrizioneAlbo", "Numero Iscrizione Albo"},
    {"CodUfficioPostale", "Codice Ufficio Postale"},
    {"CodiceCIG", "Codice CIG"},
    {"CodiceCUP", "Codice CUP"},
    {"CodiceTipo", "Tipo codice articolo"},
    {"CodicePagamento", "Codice Pagamento"},
    {"TotalePercorso", "Totale Percorso"},
    {"Titolo", "Titolo"},
    {"TitoloQuietanzante", "Titolo Quietanzante"},
    {"NumeroCivico", "Numero Civico"},
    {"Telefono", "Telefono"},
    {"Fax", "Fax"},
    {"AlgoritmoCompressione", "Algoritmo di compressione"},
    {"FormatoAttachment", "Formato Attachment"},
    {"ProgressivoInvio", "Progressivo Invio"},
    {"TipoDato", "Tipo Dato"},
};
constexpr const BasicLatinField* FindBasicLatinField(std::string_view element) {
    for (const BasicLatinField& f : kBasicLatinFields)
        if (f.element == element) return &f;
    return nullptr;
}

// An element's tag at its indent, made when the program is compiled: the bytes before the value
// (the indent and "<Tag>") and after it ("</Tag>" and CR LF), each in room of a fixed size, so that
// the blocks repeated for every line of a long invoice write an element with two fixed-size copies.
class XmlTag {
public:
    static constexpr size_t kOpenRoom = 48, kCloseRoom = 32;
    consteval XmlTag(int indent, std::string_view name) {
        // A tag that does not fit its room is not a constant: the program does not compile.
        if (indent < 0 || indent + name.size() + 2 > kOpenRoom || name.size() + 5 > kCloseRoom)
            throw "the tag does not fit its room";
        size_t n = 0;
        for (int i = 0; i < indent; ++i) m_open[n++] = ' ';
        m_open[n++] = '<';
        for (const char c : name) m_open[n++] = c;
        m_open[n++] = '>';
        m_openSize = uint8_t(n);
        n = 0;
        m_close[n++] = '<';
        m_close[n++] = '/';
        for (const char c : name) m_close[n++] = c;
        m_close[n++] = '>';
        m_close[n++] = '\r';
        m_close[n++] = '\n';
        m_closeSize = uint8_t(n);
        m_nameOffset = uint8_t(indent + 1);
        m_nameSize = uint8_t(name.size());
        m_basicLatin = FindBasicLatinField(name);
    }
    std::string_view Name() const { return {m_open + m_nameOffset, m_nameSize}; }
    const char* Open() const { return m_open; }
    size_t OpenSize() const { return m_openSize; }
    const char* Close() const { return m_close; }
    size_t CloseSize() const { return m_closeSize; }
    // The field's basic Latin rule, or null when its schema type takes Latin-1.
    const BasicLatinField* BasicLatin() const { return m_basicLatin; }

private:
    char m_open[kOpenRoom] = {};
    char m_close[kCloseRoom] = {};
    uint8_t m_openSize = 0, m_closeSize = 0, m_nameOffset = 0, m_nameSize = 0;
    const BasicLatinField* m_basicLatin = nullptr;
};

// A line of fixed text (a start or an end tag) at its indent, with its CR LF, made when the program is
// compiled.
class XmlFixedLine {
public:
    static constexpr size_t kRoom = 48;
    consteval XmlFixedLine(int indent, std::string_view text) {
        if (indent < 0 || indent + text.size() + 2 > kRoom) throw "the line does not fit its room";
        size_t n = 0;
        for (int i = 0; i < indent; ++i) m_bytes[n++] = ' ';
        for (const char c : text) m_bytes[n++] = c;
        m_bytes[n++] = '\r';
        m_bytes[n++] = '\n';
        m_size = uint8_t(n);
    }
    const char* Bytes() const { return m_bytes; }
    size_t Size() const { return m_size; }

private:
    char m_bytes[kRoom] = {};
    uint8_t m_size = 0;
};

// A block label that the writer looks up once, at its first use, instead of at every block: for the
// blocks repeated for every line of a long invoice.
class XmlLabel {
public:
    constexpr explicit XmlLabel(std::string_view text) : m_text(text) {}

private:
    friend void SetXmlBlockLabel(XmlLabel& blockLabel);
    std::string_view m_text;
    size_t m_index = SIZE_MAX;  // in the writer's list of labels, once looked up
};

// Output buffer.
void WriteXmlLine(int indent, std::string_view text);
void WriteXmlLine(const XmlFixedLine& line);
void OpenXmlBlock(int indent, std::string_view startTag, std::string_view blockLabel);
void OpenXmlBlock(const XmlFixedLine& startTag, XmlLabel& blockLabel);
// Changes the current block label without a start tag (the label of the lines after an article code).
void SetXmlBlockLabel(std::string_view blockLabel);
void SetXmlBlockLabel(XmlLabel& blockLabel);
// The label of the block that holds a 1-based line of the output (empty before the first block).
std::string XmlBlockLabelOfLine(int lineNumber);
void WriteRequiredElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength);
void WriteOptionalElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength);
void WriteRequiredElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength);
void WriteOptionalElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength);
// A value of an invoice line: a message about its length names the line.
void WriteRequiredLineElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength,
                              int lineNumber);
void WriteOptionalLineElement(const XmlTag& tag, std::string_view value, int minLength, int maxLength,
                              int lineNumber);
class XmlNumber;
// A number's element: the text is the writer's own digits, point and sign, so it needs no cleaning.
void WriteRequiredElement(const XmlTag& tag, const XmlNumber& number, int minLength, int maxLength);
void WriteOptionalElement(const XmlTag& tag, const XmlNumber& number, int minLength, int maxLength);

// Error page.
void AddXmlError(const std::string& message);
// A numbered error about a block other than the current one (checks run on the finished file).
void AddXmlErrorInBlock(const std::string& blockLabel, const std::string& message);
// True when a numbered error was recorded while the line was being written.
bool IsXmlErrorNearLine(int lineNumber);
void AddXmlWarning(const std::string& message);
void AddXmlWarningInBlock(const std::string& blockLabel, const std::string& message);

// Values.
// A value (Windows-1252) as the file holds it, in UTF-8: "&", "<" and ">" escaped, every Latin-1
// character kept, the characters of the code page outside Latin-1 as their nearest Latin-1 text (the
// euro sign as "EUR"), control characters as blanks. Lengths are checked in characters, as the schema
// counts them.
std::string CleanXmlText(std::string_view text);
// A message of the XML reader (UTF-8) as an error line shows it: Windows-1252, on one line.
std::string XmlMessageText(std::string_view utf8);
// A number's text formatted in place; it converts to the string_view the element writers take.
class XmlNumber {
public:
    XmlNumber() = default;
    operator std::string_view() const { return m_number.View(); }
    std::string_view View() const { return m_number.View(); }

private:
    friend XmlNumber XmlAmount(int typeCode, double value);
    friend XmlNumber XmlAmountOrEmpty(int typeCode, double value);
    friend XmlNumber XmlUnitsNumber(int64_t units);
    core::NumberText m_number;
};
// FormatXmlAmount's text without an allocation.
XmlNumber XmlAmount(int typeCode, double value);
XmlNumber XmlAmountOrEmpty(int typeCode, double value);
XmlNumber XmlPercent(double value);  // an error when outside 0..100
XmlNumber XmlPercentOrEmpty(double value);
XmlNumber XmlVatRate(double vatCode);
// An amount in units of 1e-8 (see invoice_body.h): at least two decimals, at most eight, the zeros
// beyond two cut.
XmlNumber XmlUnitsNumber(int64_t units);
std::string FormatXmlAmount(int typeCode, double value);
std::string FormatXmlAmountOrEmpty(int typeCode, double value);
std::string FormatXmlPercent(double value);
std::string FormatXmlPercentOrEmpty(double value);
std::string FormatXmlVatRate(double vatCode);
std::string FormatXmlDate(const std::string& dateText);
std::string FormatXmlDateTime(const std::string& dateText, const std::string& hoursText,
                              const std::string& minutesText);
double ParseXmlNumber(const std::string& text);
std::string LeadingCode1(const std::string& text);
std::string LeadingCode2(const std::string& text);
std::string LeadingCode4(const std::string& text);
std::string PickByFormatVersion(const std::string& forVersion10, const std::string& forLaterVersions);
int PickByFormatVersion(int forVersion10, int forLaterVersions);

// The 1-based line of the output buffer, empty outside 1..line count (the "Testo" page's line label).
std::string XmlLineText(int lineNumber);
// The lines written so far, and all of them (the "Testo" page).
int XmlOutputLineCount();
std::vector<std::string> XmlOutputLines();
// The bytes of the file as built so far: every line ended by CR LF.
std::string_view XmlOutputText();

// Empties the output buffer (the state of a program that built nothing yet).
void ClearXmlOutput();

// Clears the output buffer, the error list (which receives the caption and two empty lines), the
// error count and the block label: the start of every build.
void StartXmlBuild();

// The output and the error list of the last build set aside while another text is written (the document
// compared with its built file), and put back when the keeper goes: the window's "Testo" and "Errori" pages,
// and a save that records the build's emission, keep reading the build's own.
class XmlWriterStateKeeper {
public:
    XmlWriterStateKeeper();
    ~XmlWriterStateKeeper();
    XmlWriterStateKeeper(const XmlWriterStateKeeper&) = delete;
    XmlWriterStateKeeper& operator=(const XmlWriterStateKeeper&) = delete;
};

// Writes the output buffer as the file: lines ended by CR LF, no byte-order mark, replacing an
// existing file whole. The failure names the file and the cause; nothing is shown here: the build
// counts it among its errors and its command tells it.
[[nodiscard]] platform::FileResult SaveXmlOutput(const std::string& path);
[[nodiscard]] platform::FileResult SaveXmlText(const std::string& path, std::string_view text);

}  // namespace einvoice
