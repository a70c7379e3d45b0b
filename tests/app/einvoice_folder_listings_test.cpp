// How often "Crea doc. Xml" reads the e-invoice folders whole: once per start of the program.
#include "app/startup.h"
#include "core/last_values.h"
#include "einvoice/docxml_session.h"
#include "einvoice/emission.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "einvoice/exchange_ready_fixture.h"
#include "platform/file_find.h"

namespace {

using namespace exchange_ready;

// The first build of a start lists the e-invoice folder and the year folder, the later builds of the start
// none: what a build writes keeps what was listed. A file another workstation adds, or one copied in from
// Windows, has the next build list that folder once more, and the file is found whatever its case; the
// next start lists both folders once again.
TEST_F(ExchangeReadyTest, EachStartListsTheEInvoiceFoldersOnce) {
    AddLine("Consulenza", 1, 100, 22);
    documents::RecalculateDocumentTotals();
    // A working installation's data folder holds the workstations' shared values, which each build reads.
    ASSERT_TRUE(core::SaveSharedLastValues());
    for (int i = 0; i < 40; ++i) WriteFile("Xml/Anno_2018/IT12345670017_Q" + std::to_string(100 + i) + ".xml", "<x/>");
    // "Crea doc. Xml" of invoice `number` with its emission recorded: the folder listings it made.
    const auto create = [&](int number) {
        header().NUM_FATT = number;
        form().Ed_ProgrFile1 = "R" + std::to_string(1000 + number);
        const long long before = platform::FolderListingsMade();
        EXPECT_TRUE(CreateEInvoiceXml(form(), documents::CurrentDocumentLines, false));
        EXPECT_EQ(EInvoiceErrorCount, 0) << ErrorText();
        EXPECT_TRUE(RecordEmissionAfterBuild());
        EXPECT_EQ(CurrentLifecycle.Ed_Fs1_File, core::GetFileNameOfPath(LastEInvoiceFilePath));
        EXPECT_TRUE(core::FileExistsAt(YearFolderFilePath(CurrentLifecycle.Ed_Fs1_File)));
        return platform::FolderListingsMade() - before;
    };
    EXPECT_EQ(create(21), 2);  // the e-invoice folder and the year folder, met for the first time
    EXPECT_EQ(create(22), 0);
    WriteFile("Xml/Anno_2018/IT12345670017_R1023_NS_001.xml", "<x/>");  // another workstation's
    EXPECT_EQ(create(23), 1);
    EXPECT_EQ(create(24), 0);
    WriteFile("Xml/Anno_2018/it12345670017_r1099.XML", "<x/>");  // copied in from Windows
    EXPECT_EQ(platform::FindPathCaseInsensitive(Base() + "Xml/Anno_2018/IT12345670017_R1099.xml"),
              Base() + "Xml/Anno_2018/it12345670017_r1099.XML");

    platform::ForgetFolderListings();  // the next start
    EXPECT_EQ(create(25), 2);
    EXPECT_EQ(create(26), 0);
}

}  // namespace
