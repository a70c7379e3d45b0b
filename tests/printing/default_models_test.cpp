#include <QFile>
#include <vector>

#include "core/sha256.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "printing/default_models.h"
#include "printing/print_model_file.h"
#include "printing_test_support.h"

using namespace printing;

// The models in share/initial are what the builders make, and each is the one the document parameters
// of its types name as module 1.
TEST_F(PrintingTest, ShippedModelsMatchTheirBuilders) {
    struct Case {
        DefaultModelKind kind;
        int type;
    };
    for (const Case c : {Case{DefaultModelKind::Invoice, 1}, Case{DefaultModelKind::DeliveryNote, 2},
                         Case{DefaultModelKind::Order, 3}, Case{DefaultModelKind::Quote, 4}}) {
        const std::string name = DefaultModelName(c.kind);
        QFile file(QString::fromStdString(testing_support::SourceDir() + "/share/initial/Dati/Archivi/" + name + ".Pdp"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(std::string(bytes.constData(), size_t(bytes.size())) ==
                    FormatPrintModelText(BuildDefaultModel(c.kind)))
            << name << ": run scripts/make_print_models";
        PrintModel model;
        EXPECT_TRUE(ParsePrintModelText(std::string(bytes.constData(), size_t(bytes.size())), model, false).signatureOk);
        EXPECT_TRUE(HasUsableSheet(model)) << name;
        // Read and written back unchanged: the model editor saves only what the user changed.
        EXPECT_TRUE(FormatPrintModelText(model) == std::string(bytes.constData(), size_t(bytes.size()))) << name;
        documents::CurrentDocumentType = c.type;
        documents::ResetDocTypeParameters();
        EXPECT_EQ(documents::PrintModelFile1, name);
    }
}

namespace {

std::string FileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void PutFile(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

}  // namespace

// Each model's list of the files the program ever installed ends with the one it installs today, so the
// next version recognises an installation of this one; none is listed twice.
TEST_F(PrintingTest, TodaysModelsAreAmongTheShippedOnes) {
    for (const DefaultModelKind kind : kDefaultModelKinds) {
        const std::vector<std::string>& shipped = ShippedModelFingerprints(kind);
        ASSERT_FALSE(shipped.empty());
        EXPECT_EQ(shipped.back(), core::Sha256Hex(FormatPrintModelText(BuildDefaultModel(kind))))
            << DefaultModelName(kind) << ": add the fingerprint of the new model, keep the others";
        for (size_t i = 0; i < shipped.size(); ++i)
            for (size_t j = i + 1; j < shipped.size(); ++j) EXPECT_NE(shipped[i], shipped[j]);
    }
}

// An installed model the user never changed (the file an earlier version installed) becomes today's,
// under the spelling its file has; a model the user changed, today's own and a removed one stay as they
// are.
TEST_F(PrintingTest, InstalledModelsTheUserNeverChangedAreBroughtUpToDate) {
    // The invoice model the previous version installed.
    const std::string earlier =
        FileBytes(testing_support::SourceDir() + "/tests/fixtures/print_models/Fattura Def.Pdp");
    ASSERT_FALSE(earlier.empty());
    ASSERT_NE(earlier, FormatPrintModelText(BuildDefaultModel(DefaultModelKind::Invoice)));
    // A model the user changed: one letter of its description.
    std::string edited = earlier;
    const size_t description = edited.find("Fattura A4 (modello predefinito)");
    ASSERT_NE(description, std::string::npos);
    edited[description] = 'f';
    const std::string folder = core::SharedDataFolder;
    struct Case {
        const char* file;  // as it lies in the folder ("" none)
        DefaultModelKind kind;
        std::string bytes;
        bool replaced;
    };
    const std::string todaysNote = FormatPrintModelText(BuildDefaultModel(DefaultModelKind::DeliveryNote));
    const Case cases[] = {
        {"fattura def.pdp", DefaultModelKind::Invoice, earlier, true},
        {"Ordine Def.Pdp", DefaultModelKind::Order, edited, false},
        {"DdT Def.Pdp", DefaultModelKind::DeliveryNote, todaysNote, false},
        {"", DefaultModelKind::Quote, "", false},
    };
    for (const Case& c : cases)
        if (*c.file) PutFile(folder + c.file, c.bytes);
    const std::vector<std::string> replaced = UpdateInstalledDefaultModels(folder);
    EXPECT_EQ(replaced, std::vector<std::string>{"Fattura Def"});
    EXPECT_TRUE(messages.shown.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(DefaultModelName(c.kind));
        if (!*c.file) {
            EXPECT_FALSE(
                platform::FileExists(platform::FindPathCaseInsensitive(folder + DefaultModelName(c.kind) + ".Pdp")));
            continue;
        }
        const std::string now = FileBytes(folder + c.file);
        EXPECT_TRUE(now == (c.replaced ? FormatPrintModelText(BuildDefaultModel(c.kind)) : c.bytes));
    }
    // No second file under the spelling the program gives the name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "Fattura Def.Pdp")) &&
                 QFile::exists(QString::fromStdString(folder + "fattura def.pdp")));
    // A second start finds nothing more to do.
    EXPECT_TRUE(UpdateInstalledDefaultModels(folder).empty());
}
