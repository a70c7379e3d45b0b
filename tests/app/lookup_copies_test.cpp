// What the program's close keeps of the e-invoice folders for the next start's first build.
#include <QFileInfo>
#include <thread>

#include "app/startup.h"
#include "core/last_values.h"
#include "einvoice/docxml_session.h"
#include "einvoice/emission.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "einvoice/exchange_ready_fixture.h"

namespace {

using namespace exchange_ready;

// A start that builds and records an invoice keeps, as it closes, what it learnt of the e-invoice folder
// and of the year folder: the next start's first build lists neither, no more than a repeated build does.
// A year folder changed in between (another workstation's file) is listed again, since its copy no
// longer describes it, and a new copy is kept for the start after.
TEST_F(ExchangeReadyTest, TheNextStartsFirstBuildListsNoFolder) {
    AddLine("Consulenza", 1, 100, 22);
    documents::RecalculateDocumentTotals();
    // A working installation's data folder holds the workstations' shared values, which each build reads.
    ASSERT_TRUE(core::SaveSharedLastValues());
    for (int i = 0; i < 40; ++i) WriteFile("Xml/Anno_2018/IT12345670017_Q" + std::to_string(100 + i) + ".xml", "<x/>");
    // "Crea doc. Xml" of invoice `number` with its emission recorded: the folder listings it made.
    const auto create = [&](int number) {
        header().NUM_FATT = number;
        form().Ed_ProgrFile1 = "R" + std::to_string(1000 + number);
        const long long before = platform::FolderListingScope::ListingsMade();
        EXPECT_TRUE(CreateEInvoiceXml(form(), documents::CurrentDocumentLines, false));
        EXPECT_EQ(EInvoiceErrorCount, 0) << ErrorText();
        EXPECT_TRUE(RecordEmissionAfterBuild());
        EXPECT_EQ(CurrentLifecycle.Ed_Fs1_File, core::GetFileNameOfPath(LastEInvoiceFilePath));
        EXPECT_TRUE(core::FileExistsAt(YearFolderFilePath(CurrentLifecycle.Ed_Fs1_File)));
        return platform::FolderListingScope::ListingsMade() - before;
    };
    // One start of the program, on a thread of its own (what it knows of folders is its own): a first
    // build, a repeated one, then the close. The listings the first made beyond the repeated one.
    const auto start = [&](int number) {
        long long beyond = -1;
        std::thread([&] {
            const long long first = create(number);
            beyond = first - create(number + 100);
            app::KeepLookupCopies();
        }).join();
        return beyond;
    };
    EXPECT_GE(start(21), 2);  // the e-invoice folder and the year folder, met for the first time
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Base() + "Xml/Anno_2018.nomi~")));
    EXPECT_EQ(start(22), 0);
    WriteFile("Xml/Anno_2018/IT12345670017_R1023_NS_001.xml", "<x/>");
    EXPECT_EQ(start(23), 1);
    EXPECT_EQ(start(24), 0);
}

}  // namespace
