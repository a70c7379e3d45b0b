// Outside XML files that a reader must refuse or read whole, each shape at two sizes within the size
// limit: many elements, many attributes on one element, many namespace declarations, one long text.
// Each file goes to the viewer's reader (read and parsed, or refused with its message) and to the tree of
// the e-invoice window, against a streaming read of the same bytes (every block read into one buffer),
// which any reader of the file pays at least. A streaming parser is no baseline here: the shapes are the
// ones where parsers spend long (QXmlStreamReader, like libxml2, checks attribute names pairwise and
// takes minutes on the 600,000 attributes). Printed: the time per file, per megabyte, and the ratio to
// the streaming read, with the most memory the process held.
// Usage: outside_xml_bench [repeat]   (default 5). Works in a temporary folder it removes afterwards.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "einvoice/outside_xml.h"
#include "einvoice/xml_tree.h"
#include "einvoice/xml_view.h"
#include "bench_common.h"

namespace {

struct Shape {
    std::string what;
    std::string bytes;
};

const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string ManyElements(int count) {
    std::string s = std::string(kHead) + "<a>";
    s.reserve(s.size() + size_t(count) * 4 + 8);
    for (int i = 0; i < count; ++i) s += "<b/>";
    return s + "</a>\n";
}

std::string ManyAttributes(int count) {
    std::string s = std::string(kHead) + "<a";
    for (int i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"1\"";
    return s + "/>\n";
}

std::string ManyNamespaces(int count) {
    std::string s = std::string(kHead) + "<a";
    for (int i = 0; i < count; ++i) s += " xmlns:n" + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
    return s + "/>\n";
}

std::string LongText(size_t length) { return std::string(kHead) + "<a>" + std::string(length, 'x') + "</a>\n"; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const std::string folder = dir.path().toStdString() + "/";

    const Shape shapes[] = {
        {"elements 250,001", ManyElements(einvoice::kOutsideXmlMaxElements + 1)},
        {"elements 2,400,000", ManyElements(2400000)},
        {"attributes 33 on one", ManyAttributes(einvoice::kOutsideXmlMaxAttributesPerElement + 1)},
        {"attributes 600,000 on one", ManyAttributes(600000)},
        {"namespaces 1,001", ManyNamespaces(einvoice::kOutsideXmlMaxNamespaces + 1)},
        {"namespaces 300,000", ManyNamespaces(300000)},
        {"text 1 MB", LongText(1000000)},
        {"text 9.9 MB", LongText(9900000)},
    };
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%-28s %9s  %-8s %12s %10s %12s %8s %10s\n", "file", "MB", "reader", "outcome", "ms", "ms/MB",
                "ratio", "read ms");
    for (const Shape& shape : shapes) {
        const std::string path = folder + "ostile.xml";
        {
            QFile out(QString::fromStdString(path));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                out.write(shape.bytes.data(), qint64(shape.bytes.size())) != qint64(shape.bytes.size()))
                return 1;
        }
        const double mb = double(shape.bytes.size()) / 1e6;
        std::vector<char> buffer(1 << 16);
        const bench::Timing stream = bench::Time(repeat, [&] { bench::StreamingRead(path, buffer); });
        bool viewRead = false, treeRead = false;
        const bench::Timing view = bench::Time(repeat, [&] {
            einvoice::XmlViewFile file;
            viewRead = einvoice::LoadXmlForView(path, file);
        });
        const bench::Timing tree = bench::Time(repeat, [&] {
            einvoice::XmlTreeNode root;
            std::string error;
            treeRead = einvoice::ReadXmlTree(path, root, error);
        });
        for (const auto& [reader, timing, read] :
             {std::tuple{"viewer", view, viewRead}, std::tuple{"tree", tree, treeRead}}) {
            std::printf("%-28s %9.2f  %-8s %12s %10.1f %12.1f %7.2fx %10.1f\n", shape.what.c_str(), mb, reader,
                        read ? "read" : "refused", timing.median, timing.median / mb,
                        timing.median / std::max(stream.median, 0.001), stream.median);
        }
    }
    std::printf("most memory held: %.0f MB\n", double(bench::ProcessStatusBytes("VmHWM")) / 1e6);
    return 0;
}
