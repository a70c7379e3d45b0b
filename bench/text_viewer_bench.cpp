// A paste into the text viewer as the e-invoice's text editor sets it up (UTF-8, the file's 5 MB, lines of at most
// 100,000 characters, 50,000 lines a paste), on the offscreen platform, over a small invoice's text: the processor
// time of the paste as the viewer takes it (refused or laid out), against the true baseline, the same text laid
// out by the same memo with no measure of its cost (what the viewer did before it weighed a paste's layout).
// Each shape at two sizes; the pastes the viewer accepts at the edge of its cost are the ones that must stay
// within a second.
// Usage: text_viewer_bench [skip-baseline]   (any argument leaves the slow baselines out)
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>

#include "bench_common.h"
#include "core/messages.h"
#include "core/ui/text_viewer.h"

namespace {

QString Invoice() {
    QString text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica>\n";
    for (int i = 0; i < 60; ++i)
        text += "        <DettaglioLinee><Descrizione>Manuale di posa " + QString::number(i) +
                "</Descrizione></DettaglioLinee>\n";
    return text + "</p:FatturaElettronica>";
}

// The processor time (ms) of one paste of `text` into a viewer holding the invoice, the cursor inside a
// description; `measured`: through the viewer's measure of a paste, else straight into its memo.
double PasteMs(const QString& text, bool measured, bool* accepted) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/fattura.xml";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        const QByteArray bytes = Invoice().toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    core::TFormAgg viewer;
    const core::TextFileFormat format =
        measured ? core::TextFileFormat{true, {}, 5000000, 100000, 50000} : core::TextFileFormat{true};
    viewer.LoadFile(file, "Documento in formato elettronico", true, format);
    viewer.Configure(true, true, false, true);
    viewer.resize(640, 480);
    viewer.show();
    QApplication::processEvents();
    QTextCursor cursor = viewer.Memo1->document()->find("Manuale di posa 7");
    cursor.clearSelection();
    viewer.Memo1->setTextCursor(cursor);
    QApplication::clipboard()->setText(text);
    const int before = viewer.Memo1->document()->characterCount();
    const double from = bench::ProcessCpuMs();
    viewer.Memo1->paste();
    QApplication::processEvents();
    const double ms = bench::ProcessCpuMs() - from;
    *accepted = viewer.Memo1->document()->characterCount() != before;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool baselines = argc < 2;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    const QChar accent(0x0301);
    struct Shape {
        const char* name;
        QString text;
        bool baseline;  // the straight layout is timed too (the slowest take minutes: left out with an argument)
    };
    const Shape shapes[] = {
        {"letters with 9,999 accents, 1 line", QString("a") + QString(9999, accent), true},
        {"letters with 99,899 accents, 1 line", QString("a") + QString(99899, accent), baselines},
        {"letters with 99,899 accents, 25 lines (4,995,000 bytes)",
         (QString("a") + QString(99899, accent) + "\n").repeated(25), false},
        {"letters with 30 accents, 1 line of 99,000", (QString("a") + QString(30, accent)).repeated(3000) +
                                                          QString(6000, QLatin1Char('b')), true},
        {"letters with 30 accents, 6 lines of 93,000",
         ((QString("a") + QString(30, accent)).repeated(3000) + "\n").repeated(6), true},
        {"Latin letters, 10 lines of 99,000", (QString(99000, QLatin1Char('x')) + "\n").repeated(10), true},
        {"Latin letters, 25 lines of 99,000 (near the most a paste may cost)",
         (QString(99000, QLatin1Char('x')) + "\n").repeated(25), true},
        {"Latin letters, 50 lines of 99,000", (QString(99000, QLatin1Char('x')) + "\n").repeated(50), true},
        {"ideographs, 1 line of 99,000", QString(99000, QChar(0x4E00)), true},
        {"ideographs, 2 lines of 99,000", (QString(99000, QChar(0x4E00)) + "\n").repeated(2), true},
        {"ideographs, 3 lines of 99,000", (QString(99000, QChar(0x4E00)) + "\n").repeated(3), true},
        {"Hebrew letters with 30 points, 1 line of 93,000",
         (QString(QChar(0x05D0)) + QString(30, QChar(0x05B8))).repeated(3000), true},
        {"Hebrew letters with 30 points, 2 lines of 93,000",
         ((QString(QChar(0x05D0)) + QString(30, QChar(0x05B8))).repeated(3000) + "\n").repeated(2), true},
        {"Hebrew letters with 30 points, 3 lines of 93,000",
         ((QString(QChar(0x05D0)) + QString(30, QChar(0x05B8))).repeated(3000) + "\n").repeated(3), true},
        {"empty lines, 25,000", QString("\n").repeated(25000), true},
        {"empty lines, 50,000", QString("\n").repeated(50000), true},
    };
    std::printf("%-62s %10s %9s %12s %8s\n", "paste", "measured", "", "baseline", "ratio");
    for (const Shape& s : shapes) {
        bool accepted = false;
        const double measured = PasteMs(s.text, true, &accepted);
        std::printf("%-62s %8.0f ms %-9s", s.name, measured, accepted ? "laid out" : "refused");
        if (s.baseline) {
            bool laidOut = false;
            const double baseline = PasteMs(s.text, false, &laidOut);
            std::printf(" %9.0f ms %7.1fx", baseline, baseline / std::max(measured, 0.01));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    core::SetMessageBackend(nullptr);
    return 0;
}
