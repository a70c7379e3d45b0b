// Outside files that a reader must refuse or read whole, each within the size limit, through every reader
// of them: the viewer (the file read, then shown through the FatturaPA stylesheet of its version), a
// notification (the same through the stylesheet of its outcome), the tree of the e-invoice window, a
// signed file (its container read and checked, its document read as the viewer reads it) and a file
// chosen in a life-cycle window (told apart as XML or signed, its document shown through the stylesheet
// of its version). The shapes: many elements, attributes or namespace declarations, one long text; then
// those made to pass what is checked before the parser (an encoding declared against the text's start,
// UTF-32, a document type's internal part of millions of tokens, texts that are one error after another);
// files within every limit that the stylesheets show group by group or line by line; containers of
// thousands of signatures, certificates or digest algorithms and of hundreds of thousands of attributes,
// of the other CMS types carrying as much, of RSA exponents as long as their moduli and of names of a megabyte,
// of millions of names inside a certificate's or a revocation list's extensions;
// a text that only its conversion to UTF-8 takes past the parser's limit. Each against a streaming read of the same
// bytes (every block read into one buffer), which any reader of the file pays at least. A streaming parser is no
// baseline here: the shapes are the ones where parsers spend long (QXmlStreamReader, like libxml2, checks attribute
// names pairwise and takes minutes on the 600,000 attributes). Printed: the median time on the clock and
// in processor time (which a busy machine changes less), the ratio to the streaming read, and the most
// memory the process took above what it held before the reader ran.
// Usage: outside_xml_bench [repeat [words]]   (default 3; with words, only the shapes whose name holds them). Works in a temporary folder it removes afterwards.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/program_values.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"
#include "einvoice/xml_tree.h"
#include "einvoice/xml_view.h"
#include "einvoice/year_folder.h"
#include "../tests/einvoice/hostile_xml.h"
#include "../tests/einvoice/signed_file_support.h"
#include "bench_common.h"

namespace {

using testing_support::Lines;

const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string ManyElements(int count) {
    std::string s = std::string(kHead) + "<a>";
    s.reserve(s.size() + size_t(count) * 4 + 8);
    for (int i = 0; i < count; ++i) s += "<b/>";
    return s + "</a>\n";
}

std::string ManyAttributes(int count) {
    return Lines(std::string(kHead) + "<a", count, [](int i) { return " a" + std::to_string(i) + "=\"1\""; }, "/>\n");
}

std::string ManyNamespaces(int count) {
    return Lines(std::string(kHead) + "<a", count,
                 [](int i) { return " xmlns:n" + std::to_string(i) + "=\"u" + std::to_string(i) + "\""; }, "/>\n");
}

std::string LongText(size_t length) { return std::string(kHead) + "<a>" + std::string(length, 'x') + "</a>\n"; }

std::string Repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The full sizes of the shapes that passed the checks before the parser (the tests keep them within
// 7 MB so that their signed forms fit the limit too).
std::string DeclaredUtf16AfterAsciiHead(int attributes) {
    return "<?xml version=\"1.0\" encoding=\"UTF-16LE\"" +
           testing_support::WideText(
               Lines("?>\n<a", attributes, [](int i) { return " a" + std::to_string(i) + "=\"\""; }, "/>\n"), 2, false);
}

std::string AttributeListTokens(int count) {
    return std::string(kHead) + "<!DOCTYPE a [\n<!ATTLIST a b (" +
           Lines("t0", count - 1, [](int i) { return "|t" + std::to_string(i + 1); }, "") + ") #IMPLIED>\n]>\n<a/>\n";
}

std::string ContentModelNames(size_t count) {
    return std::string(kHead) + "<!DOCTYPE a [\n<!ELEMENT a (" + Repeated("b|", count - 1) + "b)>\n]>\n<a/>\n";
}

// A file and how it is made; made when its turn comes, so that only one is held at a time.
struct Shape {
    std::string what;
    std::function<std::string()> make;
    bool signedContainer = false;  // the bytes are a container: only the readers of signed files take it
};

// What a reader did with a file: read it (true) or refused it.
using Reader = std::function<bool(const std::string& path)>;

bool Transformed(const einvoice::XmlViewFile& xml, const std::string& stylesheetPath) {
    einvoice::XslViewFile xsl;
    einvoice::XmlTransformResult result;
    return einvoice::LoadStylesheetForView(stylesheetPath, xsl) && einvoice::TransformXmlForView(xml, xsl, result);
}

bool ViewerReads(const std::string& path) {
    einvoice::XmlViewFile xml;
    return einvoice::LoadXmlForView(path, xml) &&
           Transformed(xml, einvoice::StylesheetPathForVersion(einvoice::DetectFatturaVersion(path)));
}

bool NotificationReads(const std::string& path) {
    einvoice::XmlViewFile xml;
    return einvoice::LoadXmlForView(path, xml) &&
           Transformed(xml, core::BuildHelpFolderPath(einvoice::NotificationStylesheetName(
                                einvoice::NotificationKindFromFileName(path))));
}

bool TreeReads(const std::string& path) {
    einvoice::XmlTreeNode root;
    std::string error;
    return einvoice::ReadXmlTree(path, root, error);
}

bool SignedReads(const std::string& path) {
    einvoice::SignedContent content;
    if (!einvoice::ReadSignedFile(path, content)) return false;
    einvoice::XmlViewFile xml;
    xml.name = path;
    return einvoice::ParseXmlForView(content.content, xml);
}

// As a life-cycle window shows a chosen file: a plain XML through the stylesheet of its version, anything
// else opened as a container whose document is written out and shown the same way.
std::string g_extracted;
bool LifecycleReads(const std::string& path) {
    std::string shown = path;
    if (!einvoice::StartsWithXmlDeclaration(path)) {
        if (!einvoice::ExtractXmlFromSignedFile(path, g_extracted) || !einvoice::StartsWithXmlDeclaration(g_extracted))
            return false;
        shown = g_extracted;
    }
    return ViewerReads(shown);
}

// The most memory the process took while `action` ran, above what it held before: what was freed is
// given back to the system and the peak set back to the present before it runs.
size_t PeakAbove(const std::function<void()>& action) {
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const size_t before = bench::ResidentBytes();
    action();
    const size_t peak = bench::ProcessStatusBytes("VmHWM");
    return peak > before ? peak - before : 0;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    QFile out(QString::fromStdString(path));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const std::string folder = dir.path().toStdString() + "/";
    // The stylesheets of the program's Help folder, next to the benchmark as next to the program.
    core::ProgramFolder = bench::ShareFolder() + "/";
    g_extracted = folder + "Temp.xml";
    const testing_support::TestSigner signer;
    const testing_support::TestSigner longExponent("Chiave RSA", testing_support::RsaKeyWithExponent(3072));
    const testing_support::TestSigner usualExponent("Chiave RSA", testing_support::RsaKeyWithExponent(17));
    const std::string invoice = testing_support::SmallInvoice();
    const std::vector<testing_support::LargeInvoice> atTheLimits = testing_support::InvoicesAtTheLimits(invoice);

    const std::vector<Shape> shapes = {
        {"elements 250,001", [] { return ManyElements(einvoice::kOutsideXmlMaxElements + 1); }},
        {"elements 2,400,000", [] { return ManyElements(2400000); }},
        {"attributes 33 on one", [] { return ManyAttributes(einvoice::kOutsideXmlMaxAttributesPerElement + 1); }},
        {"attributes 600,000 on one", [] { return ManyAttributes(600000); }},
        {"namespaces 1,001", [] { return ManyNamespaces(einvoice::kOutsideXmlMaxNamespaces + 1); }},
        {"namespaces 300,000", [] { return ManyNamespaces(300000); }},
        {"text 1 MB", [] { return LongText(1000000); }},
        {"text 9.9 MB", [] { return LongText(9900000); }},
        {"ASCII head, UTF-16LE, 416,658 attributes", [] { return DeclaredUtf16AfterAsciiHead(416658); }},
        {"UTF-7 behind a UTF-8 mark",
         [] { return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<a>+ADw-b/+AD4-</a>\n"; }},
        {"UTF-7 after 1,000 blanks",
         [] { return "<?xml version=\"1.0\"" + std::string(1000, ' ') + "encoding=\"UTF-7\"?><a>+ADw-b/+AD4-</a>"; }},
        {"UTF-32 with its mark", [] { return testing_support::WideText(std::string(kHead) + "<a/>\n", 4, true); }},
        {"UTF-32 LE", [] { return testing_support::WideText(std::string(kHead) + "<a/>\n", 4, false); }},
        {"ATTLIST of 80,000 tokens", [] { return AttributeListTokens(80000); }},
        {"ATTLIST of 1,100,000 tokens", [] { return AttributeListTokens(1100000); }},
        {"content model of 4,990,000 names", [] { return ContentModelNames(4990000); }},
        {"10 MB of the character 1",
         [] { return std::string(kHead) + "<a>" + std::string(9999900, '\x01') + "</a>\n"; }},
        {"2,490,000 references &#1;", [] { return std::string(kHead) + "<a>" + Repeated("&#1;", 2490000) + "</a>\n"; }},
        {"comment of 1 MB of x--",
         [] { return std::string(kHead) + "<a><!--" + Repeated("x--", 333333) + "--></a>\n"; }},
        {"40,000 sibling groups", [] { return testing_support::ManySiblingGroups().bytes; }},
        {"80,000 errors (notification)", [] { return testing_support::NotificationOfManyErrors().bytes; }},
        {"249,000 reasons (sound)", [&] { return atTheLimits[0].bytes; }},
        {"35,000 lines (sound)", [&] { return atTheLimits[1].bytes; }},
        {"14,000 signatures", [&] { return signer.SignMany(invoice, 14000); }, true},
        {"chain of 20,000 certificates", [&] { return signer.SignWithChain(invoice, 20000); }, true},
        {"30,000 digest algorithms", [&] { return signer.SignWithDigestAlgorithms(invoice, 30000); }, true},
        {"100,000 digest algorithms", [&] { return signer.SignWithDigestAlgorithms(invoice, 100000); }, true},
        {"600,000 signed attributes", [&] { return signer.SignWithAttributes(invoice, 600000, 0); }, true},
        {"600,000 unsigned attributes", [&] { return signer.SignWithAttributes(invoice, 0, 600000); }, true},
        {"enveloped, 29,000 certificates",
         [&] {
             return testing_support::OtherContainerOf(testing_support::OtherContainer::Enveloped,
                                                      signer.CertificateDer(), 29000, 0);
         },
         true},
        {"authenticated, 600,000 attributes",
         [&] {
             return testing_support::OtherContainerOf(testing_support::OtherContainer::Authenticated,
                                                      signer.CertificateDer(), 0, 600000);
         },
         true},
        {"49 certificates, 3,072-bit exponents, 10 signers",
         [&] { return longExponent.SignWithChain(invoice, 49, 10); }, true},
        {"49 certificates, exponent 65537, 10 signers", [&] { return usualExponent.SignWithChain(invoice, 49, 10); },
         true},
        {"9 certificates of names of 1 MB",
         [&] { return signer.SignWithCertificatesNamed(invoice, 9, testing_support::NameDer(1000000, 1)); }, true},
        {"certificate of 4,996,780 alternative names",
         [&] { return signer.SignWithCertificateNames(invoice, 4996780); }, true},
        {"certificate of 99,000 alternative names", [&] { return signer.SignWithCertificateNames(invoice, 99000); },
         true},
        {"50,000 revoked, issuers of 79 names",
         [&] { return signer.SignWithRevocationList(invoice, 50000, 0, 0, 79); }, true},
        {"900 revoked, issuers of 99 names", [&] { return signer.SignWithRevocationList(invoice, 900, 0, 0, 99); },
         true},
        {"text 9.9 MB ISO-8859-1, accented",
         [] {
             return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>" + std::string(9900000, '\xE8') + "</a>\n";
         }},
    };
    const struct {
        const char* name;
        Reader read;
        bool container;  // given the file in a container (the readers of signed files)
    } readers[] = {
        {"viewer", ViewerReads, false}, {"notifica", NotificationReads, false}, {"tree", TreeReads, false},
        {"signed", SignedReads, true},  {"lifecycle", LifecycleReads, false},
    };
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%-42s %6s  %-9s %8s %9s %9s %9s %8s %9s\n", "file", "MB", "reader", "outcome", "ms", "cpu ms", "ratio",
                "read ms", "peak MB");
    std::vector<char> buffer(1 << 16);
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Shape& shape : shapes) {
        if (shape.what.find(only) == std::string::npos) continue;
        const std::string bytes = shape.make();
        for (const auto& r : readers) {
            if (shape.signedContainer && std::string(r.name) != "signed" && std::string(r.name) != "lifecycle")
                continue;
            // A container holds the file when the reader takes containers; a chosen life-cycle file is given
            // as the user has it, a container under its name.
            const bool sign = r.container && !shape.signedContainer;
            const std::string path =
                folder + (r.name == std::string("notifica") ? "IT12345670017_00A2X_NS_001.xml"
                          : shape.signedContainer || sign   ? "ostile.xml.p7m"
                                                            : "ostile.xml");
            if (!WriteBytes(path, sign ? signer.Sign(bytes, testing_support::SignedForm::Der) : bytes)) return 1;
            const double mb = double(QFile(QString::fromStdString(path)).size()) / 1e6;
            const bench::Timing stream = bench::Time(repeat, [&] { bench::StreamingRead(path, buffer); });
            bool read = false;
            bench::Timing timing;
            std::vector<double> cpu;
            const size_t peak = PeakAbove([&] {
                timing = bench::Time(repeat, [&] {
                    const double from = ThreadCpuMs();
                    read = r.read(path);
                    cpu.push_back(ThreadCpuMs() - from);
                });
            });
            std::printf("%-42s %6.2f  %-9s %8s %9.1f %9.1f %8.0fx %8.2f %9.0f\n", shape.what.c_str(), mb, r.name,
                        read ? "read" : "refused", timing.median, bench::Median(cpu),
                        timing.median / std::max(stream.median, 0.001), stream.median, bench::Mb(peak));
        }
    }
    return 0;
}
