// The e-invoice viewer on invoices of 100 and 1,000 lines, on the offscreen platform: the time from the
// call that shows a file to the window on the screen with its page painted (the file read and parsed,
// its tree, the stylesheet read, the transformation and the page laid out as far as it is seen), against
// the transformation alone (the stylesheet applied to the parsed file), which every way of showing the
// page pays. The invoices are built as "Crea doc. Xml" builds them.
// Then invoices of some megabytes, shown the same way against the same baseline: 20,000, 100,000 and
// 249,000 reasons (Causale), whose page the viewer ends with a note past twenty thousand elements, and
// 5,000, 17,000 and 22,000 lines (the most of these lines the reading limits let in), which it draws as
// one table, each with the most memory the process took above what it held before (a document of more
// than 50,000 elements is shown from its first ones, the page ending with the note).
// Then the stylesheet on invoices whose document holds 1,000, 10,000 and 100,000 reasons (Causale) in a
// row, siblings shown as the values of one group: the file read and parsed, the stylesheet read and
// applied, against xsltproc running the same stylesheet on the same file (its own process: start,
// parse, transformation, output). The time per reason stays flat as the count grows tenfold.
// Usage: einvoice_viewer_bench [repeat]   (default 11). Works in a temporary folder it removes afterwards.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/xml_view.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/whole_file.h"
#include "bench_common.h"
#include "bench_invoice.h"

namespace {

// A sales invoice of `lines` lines to a private client, built into the e-invoice folder; its path.
std::string BuildInvoice(int number, int lines) {
    MakeBenchInvoice(number, lines);
    einvoice::EInvoiceFormData& f = einvoice::EInvoiceForm;
    f = BenchFormData();
    f.Ed_NumInvio1 = "V" + std::to_string(number);
    f.Ed_ProgrFile1 = "V" + std::to_string(number);
    const std::string path = einvoice::BuildFatturaPaText();
    if (einvoice::EInvoiceErrorCount > 0) {
        std::fprintf(stderr, "the invoice of %d lines has build errors:\n", lines);
        for (const std::string& line : einvoice::XmlErrorLines) std::fprintf(stderr, "  %s\n", line.c_str());
    }
    return path;
}

struct Figures {
    double transform = 0;  // the stylesheet applied, ms
    double shown = 0;      // the call to the window painted, ms
    size_t xmlBytes = 0, htmlBytes = 0;
    size_t peakBytes = 0;  // the most the process took above what it held before the showings
};

Figures Measure(const std::string& path, int repeat) {
    Figures out;
    const std::string xslPath = einvoice::StylesheetPathForVersion(einvoice::DetectFatturaVersion(path));
    einvoice::XmlViewFile xml;
    einvoice::XslViewFile xsl;
    if (!einvoice::LoadXmlForView(path, xml) || !einvoice::LoadStylesheetForView(xslPath, xsl)) {
        std::fprintf(stderr, "%s: %s%s\n", path.c_str(), xml.error.c_str(), xsl.error.c_str());
        std::exit(1);
    }
    out.xmlBytes = xml.text.size();
    einvoice::XmlTransformResult result;
    out.transform = bench::Time(repeat, [&] { einvoice::TransformXmlForView(xml, xsl, result); }).median;
    out.htmlBytes = result.bytes.size();

    std::vector<double> shown;
    bench::Clock::time_point started;
    einvoice::SetVsXml3TestDriver([&](einvoice::TFormVsXml3& w) {
        // The window is on the screen once its first paint is done, as the user first sees it.
        w.WebBrowser1->viewport()->repaint();
        QApplication::processEvents();
        shown.push_back(bench::Ms(bench::Clock::now() - started));
    });
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const size_t before = bench::ResidentBytes();
    for (int i = 0; i <= repeat; ++i) {
        started = bench::Clock::now();
        einvoice::ShowXmlWithStylesheet(path, xslPath, "", true, false);
    }
    const size_t peak = bench::ProcessStatusBytes("VmHWM");
    out.peakBytes = peak > before ? peak - before : 0;
    einvoice::SetVsXml3TestDriver(nullptr);
    shown.erase(shown.begin());  // the first showing also sets up the fonts
    out.shown = bench::Median(shown);
    return out;
}

// The invoice at `path` with `count` reasons added to its document, where the schema puts them.
std::string WithReasons(const std::string& path, int count) {
    std::string text;
    if (!platform::ReadWholeFile(path, 64u << 20, text)) return {};
    std::string reasons;
    for (int i = 1; i <= count; ++i) reasons += "<Causale>Causale n. " + std::to_string(i) + "</Causale>";
    const size_t art73 = text.find("<Art73>");
    const size_t at = art73 != std::string::npos ? art73 : text.find("</DatiGeneraliDocumento>");
    const std::string out = path.substr(0, path.size() - 4) + "_" + std::to_string(count) + ".xml";
    if (at == std::string::npos || !platform::SaveWholeFile(out, text.insert(at, reasons))) return {};
    return out;
}

// The invoice at `path` with `count` lines more, each with an article code and a unit, before its VAT
// summary.
std::string WithLines(const std::string& path, int count) {
    std::string text;
    if (!platform::ReadWholeFile(path, 64u << 20, text)) return {};
    std::string lines;
    for (int i = 2; i <= count + 1; ++i) {
        const std::string n = std::to_string(i);
        lines += "<DettaglioLinee><NumeroLinea>" + n +
                 "</NumeroLinea><CodiceArticolo><CodiceTipo>INTERNO</CodiceTipo>"
                 "<CodiceValore>ART" +
                 n + "</CodiceValore></CodiceArticolo><Descrizione>Articolo n. " + n +
                 " con finitura standard</Descrizione><Quantita>2.00</Quantita><UnitaMisura>PZ</UnitaMisura>"
                 "<PrezzoUnitario>1.00</PrezzoUnitario><PrezzoTotale>2.00</PrezzoTotale><AliquotaIVA>22.00"
                 "</AliquotaIVA></DettaglioLinee>\n";
    }
    const size_t at = text.find("<DatiRiepilogo>");
    const std::string out = path.substr(0, path.size() - 4) + "_righe_" + std::to_string(count) + ".xml";
    if (at == std::string::npos || !platform::SaveWholeFile(out, text.insert(at, lines))) return {};
    return out;
}

// Files of some megabytes, at two sizes each: the showing against the transformation alone, as for the
// invoices above. The reasons make a page of as many rows, which the viewer ends with a note past twenty
// thousand elements; the lines make one table, which it draws itself.
void MeasureLarge(const std::string& invoicePath, int repeat) {
    std::printf("\nlarge files, median of %d showings after the first\n", repeat);
    std::printf("  %-16s %9s %9s %18s %18s %7s %8s\n", "file", "XML KB", "HTML KB", "transform ms (us)",
                "shown ms (us)", "ratio", "peak MB");
    const struct {
        const char* what;
        std::string (*grow)(const std::string&, int);
        int count;
    } files[] = {{"reasons", WithReasons, 20000}, {"reasons", WithReasons, 100000}, {"reasons", WithReasons, 249000},
                 {"lines", WithLines, 5000},      {"lines", WithLines, 17000},       {"lines", WithLines, 22000}};
    for (const auto& f : files) {
        const std::string path = f.grow(invoicePath, f.count);
        if (path.empty()) {
            std::fprintf(stderr, "the invoice of %d %s cannot be written\n", f.count, f.what);
            std::exit(1);
        }
        const Figures m = Measure(path, repeat);
        std::printf("  %-8s %7d %9.0f %9.0f %9.1f (%6.2f) %9.1f (%6.2f) %6.2fx %8.0f\n", f.what, f.count,
                    m.xmlBytes / 1e3, m.htmlBytes / 1e3, m.transform, m.transform * 1e3 / f.count, m.shown,
                    m.shown * 1e3 / f.count, m.shown / m.transform, bench::Mb(m.peakBytes));
    }
    std::printf("  (in brackets: per reason or line; ratio: shown / transform)\n");
}

// The file read and parsed, the stylesheet read, and the transformation, as the viewer does them.
double TimeOurs(const std::string& xmlPath, const std::string& xslPath, int repeat, size_t& htmlBytes) {
    return bench::Time(repeat, [&] {
               einvoice::XmlViewFile xml;
               einvoice::XslViewFile xsl;
               einvoice::XmlTransformResult result;
               if (!einvoice::LoadXmlForView(xmlPath, xml) || !einvoice::LoadStylesheetForView(xslPath, xsl) ||
                   !einvoice::TransformXmlForView(xml, xsl, result)) {
                   std::fprintf(stderr, "%s: %s%s%s\n", xmlPath.c_str(), xml.error.c_str(), xsl.error.c_str(),
                                result.error.c_str());
                   std::exit(1);
               }
               htmlBytes = result.bytes.size();
           })
        .median;
}

double TimeXsltproc(const QString& program, const std::string& xmlPath, const std::string& xslPath, int repeat) {
    return bench::Time(repeat, [&] {
               QProcess p;
               p.start(program, {"-o", "/dev/null", QString::fromStdString(xslPath), QString::fromStdString(xmlPath)});
               if (!p.waitForFinished(-1) || p.exitCode() != 0) {
                   std::fprintf(stderr, "xsltproc failed on %s\n", xmlPath.c_str());
                   std::exit(1);
               }
           })
        .median;
}

void MeasureSiblings(const std::string& invoicePath, int repeat) {
    const QString xsltproc = QStandardPaths::findExecutable("xsltproc");
    if (xsltproc.isEmpty()) {
        std::printf("xsltproc is missing (Debian package xsltproc, installed by scripts/setup)\n");
        return;
    }
    // No public copy of the format's own stylesheet is kept with the project: xsltproc runs ours.
    const std::string xslPath = einvoice::StylesheetPathForVersion("2");
    std::printf("\nstylesheet on reasons in a row, median of %d runs (xsltproc running the same stylesheet)\n",
                repeat);
    std::printf("  %-8s %9s %9s %18s %18s %7s\n", "reasons", "XML KB", "HTML KB", "ours ms (us each)",
                "xsltproc ms (us)", "ratio");
    for (const int count : {1000, 10000, 100000}) {
        const std::string path = WithReasons(invoicePath, count);
        if (path.empty()) {
            std::fprintf(stderr, "the invoice of %d reasons cannot be written\n", count);
            std::exit(1);
        }
        size_t htmlBytes = 0;
        const int rounds = count >= 100000 ? std::max(1, repeat / 4) : repeat;
        const double ours = TimeOurs(path, xslPath, rounds, htmlBytes);
        const double theirs = TimeXsltproc(xsltproc, path, xslPath, rounds);
        std::printf("  %-8d %9.0f %9.0f %9.1f (%6.2f) %9.1f (%6.2f) %6.2fx\n", count,
                    double(QFileInfo(QString::fromStdString(path)).size()) / 1e3, htmlBytes / 1e3, ours,
                    ours * 1e3 / count, theirs, theirs * 1e3 / count, ours / theirs);
    }
    std::printf("  (ratio: ours / xsltproc)\n");
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    // A screen of 1920 x 1080, where the viewer opens 1050 pixels wide and the screen's height tall.
    const std::string screen = base + "screen.json";
    if (!platform::SaveWholeFile(screen, "{\"screens\": [{\"name\": \"S\", \"x\": 0, \"y\": 0, \"width\": 1920, "
                                         "\"height\": 1080, \"logicalDpiX\": 96, \"logicalDpiY\": 96}]}")) {
        std::fprintf(stderr, "%s cannot be written\n", screen.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
    QApplication app(argc, argv);
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    UseBenchBaseFolder(base);

    std::printf("e-invoice viewer, median of %d showings after the first\n", repeat);
    std::printf("  %-7s %9s %9s %16s %16s %7s\n", "lines", "XML KB", "HTML KB", "transform ms", "shown ms", "ratio");
    int number = 1;
    for (const int lines : {100, 1000}) {
        const std::string path = BuildInvoice(number++, lines);
        const Figures f = Measure(path, repeat);
        std::printf("  %-7d %9.0f %9.0f %9.1f (%4.3f) %9.1f (%4.3f) %6.1fx\n", lines, f.xmlBytes / 1e3,
                    f.htmlBytes / 1e3, f.transform, f.transform / lines, f.shown, f.shown / lines,
                    f.shown / f.transform);
    }
    std::printf("  (in brackets: per line)\n");
    const std::string oneLine = BuildInvoice(number++, 1);
    MeasureLarge(oneLine, std::max(1, repeat / 4));
    MeasureSiblings(oneLine, repeat);
    for (const auto& e : messages.shown)
        if (e.kind != "wait") std::fprintf(stderr, "message: %s\n", e.text.c_str());
    documents::ResetCurrentDocument();
    core::SetMessageBackend(nullptr);
    return 0;
}
