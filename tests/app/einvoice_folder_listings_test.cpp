// How often "Crea doc. Xml" reads the e-invoice folder whole: at most once per start of the program.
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

// The e-invoice folder, which holds every e-invoice of every year, is listed at most once a start: the
// first build may list it, the later builds of the start never do, their own files included. A file another
// workstation adds, or one copied in from Windows, is found whatever its case, and the build after it lists
// the folder no more for it.
TEST_F(ExchangeReadyTest, EachStartListsTheEInvoiceFoldersOnce) {
    AddLine("Consulenza", 1, 100, 22);
    documents::RecalculateDocumentTotals();
    // A working installation's data folder holds the workstations' shared values, which each build reads.
    ASSERT_TRUE(core::SaveSharedLastValues());
    for (int i = 0; i < 40; ++i) WriteFile("Xml/Anno_2018/IT12345670017_Q" + std::to_string(100 + i) + ".xml", "<x/>");
    const std::string xml = Base() + "Xml";
    // "Crea doc. Xml" of invoice `number` with its emission recorded: the listings of the e-invoice folder it made.
    const auto create = [&](int number) {
        header().NUM_FATT = number;
        form().Ed_ProgrFile1 = "R" + std::to_string(1000 + number);
        const long long before = platform::FolderListingsMade(xml);
        EXPECT_TRUE(CreateEInvoiceXml(form(), documents::CurrentDocumentLines, false));
        EXPECT_EQ(EInvoiceErrorCount, 0) << ErrorText();
        EXPECT_TRUE(RecordEmissionAfterBuild());
        EXPECT_EQ(CurrentLifecycle.Ed_Fs1_File, core::GetFileNameOfPath(LastEInvoiceFilePath));
        EXPECT_TRUE(core::FileExistsAt(YearFolderFilePath(CurrentLifecycle.Ed_Fs1_File)));
        return platform::FolderListingsMade(xml) - before;
    };
    EXPECT_LE(create(21), 1);  // the e-invoice folder, met for the first time
    EXPECT_EQ(create(22), 0);
    WriteFile("Xml/IT12345670017_R1023_NS_001.xml", "<x/>");  // another workstation's
    EXPECT_EQ(create(23), 0);
    EXPECT_EQ(create(24), 0);
    WriteFile("Xml/Anno_2018/it12345670017_r1099.XML", "<x/>");  // copied in from Windows
    EXPECT_EQ(platform::FindPathCaseInsensitive(Base() + "Xml/Anno_2018/IT12345670017_R1099.xml"),
              Base() + "Xml/Anno_2018/it12345670017_r1099.XML");
    WriteFile("Xml/it12345670017_r1098.XML", "<x/>");
    EXPECT_EQ(platform::FindPathCaseInsensitive(Base() + "Xml/IT12345670017_R1098.xml"),
              Base() + "Xml/it12345670017_r1098.XML");

    platform::ForgetFolderListings();  // the next start
    EXPECT_LE(create(25), 1);
    EXPECT_EQ(create(26), 0);
}

}  // namespace
