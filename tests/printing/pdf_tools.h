#pragma once
// Reading back the PDFs the program writes, with the poppler tools that scripts/setup installs, and a
// printer job that prints into a PDF file instead of a printer.
#include <gtest/gtest.h>

#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <memory>
#include <string>
#include <vector>

#include "printing/renderer.h"

namespace testing_support {

// Output of a poppler tool; the test fails when it cannot run.
inline std::string RunTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString() << " did not run: is poppler-utils installed?";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// The text of the PDF (one page when page > 0); with `layout` the words keep their places on the line.
inline std::string PdfText(const std::string& path, int page = 0, bool layout = false) {
    QStringList args = {"-enc", "UTF-8"};
    if (layout) args << "-layout";
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return RunTool("pdftotext", args << QString::fromStdString(path) << "-");
}

inline int PdfPages(const std::string& path) {
    const QString info = QString::fromStdString(RunTool("pdfinfo", {QString::fromStdString(path)}));
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One word of a PDF page as pdftotext places it, in points from the page's top-left corner.
struct PdfWord {
    int page = 0;
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
struct PdfLayout {
    std::vector<QSizeF> pages;  // width and height of each page, in points
    std::vector<PdfWord> words;
};
inline PdfLayout PdfWords(const std::string& path) {
    const QString html = QString::fromStdString(RunTool("pdftotext", {"-bbox", "-enc", "UTF-8",
                                                                      QString::fromStdString(path), "-"}));
    PdfLayout layout;
    static const QRegularExpression tag(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
        "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            layout.pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        // The words come as XHTML text: "d'acconto" is "d&apos;acconto" there.
        QString text = m.captured(7);
        text.replace("&apos;", "'").replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">");
        text.replace("&amp;", "&");
        layout.words.push_back({int(layout.pages.size()), text.toStdString(), m.captured(3).toDouble(),
                                m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble()});
    }
    return layout;
}

class PdfWriterJob : public printing::PrinterDevice {
public:
    explicit PdfWriterJob(const QString& path) : m_file(path) {
        m_file.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_file);
        m_writer->setResolution(300);
    }
    QPagedPaintDevice* Device() override { return m_writer.get(); }
    void Abort() override { aborted = true; }
    bool aborted = false;

private:
    QFile m_file;
    std::unique_ptr<QPdfWriter> m_writer;
};

}  // namespace testing_support
