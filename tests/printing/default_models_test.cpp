#include <QFile>

#include "documents/type_parameters.h"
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
