// The register of e-invoice file names under a power cut: the file layer's journal replays a build, and each
// change a document's names go through (following the document, retired with it), as a cut at each step may
// leave the disk. A file on the disk always has its name in the register; a name changing holder always has
// one of the two, never none. Without the register's syncs the same build leaves files whose names are free.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "documents/numbering.h"
#include "einvoice/docxml_session.h"
#include "einvoice/file_name.h"
#include "exchange_ready_fixture.h"
#include "platform/file_result.h"
#include "platform/whole_file.h"
#include "support/power_cut.h"

using exchange_ready::ExchangeReadyTest;
using testing_support::PowerCutJournal;
using namespace einvoice;

namespace {

class RegisterPowerCutTest : public ExchangeReadyTest {
protected:
    void TearDown() override {
        platform::SetFileFaultHook({});
        platform::SetWriteJournal({});
        ExchangeReadyTest::TearDown();
    }
    // The base folder, as the journal takes a root: without its closing separator.
    std::string Root() const {
        std::string root = Base();
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        return root;
    }
    std::string Relative(const std::string& path) const {
        return std::filesystem::relative(path, Base()).generic_string();
    }
    // The first record of the register in `state` that holds the name: its holder.
    std::optional<documents::XmlRegisterRecord> HolderIn(const PowerCutJournal::Files& state,
                                                         const std::string& name) const {
        const auto file = state.find(Relative(documents::GetXmlRegisterPath()));
        if (file == state.end()) return std::nullopt;
        const std::string& bytes = file->second;
        documents::XmlRegisterRecord record;
        for (size_t at = 0; at + documents::XmlRegisterRecordSize <= bytes.size();
             at += documents::XmlRegisterRecordSize) {
            documents::DecodeXmlRegisterRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + at, record);
            if (record.name == name) return record;
        }
        return std::nullopt;
    }
    static std::string HolderText(const std::optional<documents::XmlRegisterRecord>& holder) {
        return holder ? std::to_string(holder->year) + "/" + std::to_string(holder->number) + "/" +
                            std::to_string(holder->series)
                      : "nessuno";
    }
    // The holders the register has for `name` in every state a cut during `change` can leave, each once.
    std::set<std::string> HoldersAfterACut(const std::string& name, const std::function<void()>& change) {
        PowerCutJournal journal(Root());
        change();
        journal.Stop();
        EXPECT_GT(journal.DataSyncs(), 0u) << "the change syncs what it wrote";
        std::set<std::string> holders;
        for (const PowerCutJournal::Files& state : journal.States()) holders.insert(HolderText(HolderIn(state, name)));
        return holders;
    }
    static constexpr const char* kName = "IT12345670017_R9757";
    // The states of a build in which the file is on the disk and its name is not in the register.
    int FilesWithoutTheirName(bool syncs) {
        PowerCutJournal journal(Root());
        if (!syncs)
            platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
                return p.step == platform::FileStep::Sync ? platform::FileFault::Skip : platform::FileFault::None;
            });
        EXPECT_TRUE(CreateEInvoiceXml(form(), nullptr, false));
        platform::SetFileFaultHook({});
        journal.Stop();
        EXPECT_EQ(EInvoiceErrorCount, 0) << ErrorText();
        const std::string file = Relative(core::BuildPath(core::EInvoiceFolder, std::string(kName) + ".xml"));
        int orphans = 0, withFile = 0;
        for (const PowerCutJournal::Files& state : journal.States()) {
            if (!state.count(file)) continue;
            ++withFile;
            const auto holder = HolderIn(state, kName);
            orphans += !(holder && holder->year == 2018 && holder->number == 15 && holder->series == 0);
        }
        EXPECT_GT(withFile, 0);
        return orphans;
    }
};

}  // namespace

// "Crea doc. Xml" with a cut at every step: whenever the file is on the disk, its name is the invoice's in
// the register (made by the build, its folder synced first); the same build without the syncs leaves
// states where another document could take the name of a file already written.
TEST_F(RegisterPowerCutTest, ABuiltFilesNameIsOnTheDiskBeforeTheFile) {
    AddLine("Consulenza", 2, 100, 22);
    documents::RecalculateDocumentTotals();
    EXPECT_EQ(FilesWithoutTheirName(true), 0);
    // Again on a folder without the name nor its file (no register, no journal of the names given), the
    // syncs skipped.
    documents::CloseXmlRegisterIndex();
    for (const std::string& path : {documents::GetXmlRegisterPath(), documents::GetXmlGivenNamesPath(),
                                    core::BuildPath(core::EInvoiceFolder, std::string(kName) + ".xml")})
        ASSERT_TRUE(platform::RemoveFile(path)) << path;
    EXPECT_GT(FilesWithoutTheirName(false), 0);
}

// A name moving to the invoice's new number, retired with the deleted invoice: after a cut at any step the
// register holds it for the old holder or the new, whole.
TEST_F(RegisterPowerCutTest, ANameChangingHolderHasTheOldOrTheNewAfterACutAtAnyStep) {
    // 68 records before it: its own lies across the register's first page boundary (bytes 4080 to 4140), where
    // a cut may tear the write that empties it.
    for (int n = 1; n <= 68; ++n)
        ASSERT_TRUE(documents::RegisterXmlFileName("IT12345670017_A" + std::to_string(1000 + n), 2018, 100 + n, 0));
    ASSERT_TRUE(documents::RegisterXmlFileName(kName, 2018, 15, 0));

    EXPECT_EQ(HoldersAfterACut(kName,
                               [] {
                                   ASSERT_TRUE(documents::MoveXmlFileName(kName, documents::XmlNameHolder(2018, 15, 0),
                                                                          documents::XmlNameHolder(2018, 5, 0)));
                               }),
              (std::set<std::string>{"2018/15/0", "2018/5/0"}));
    EXPECT_EQ(documents::FindRegisteredXmlFileName(2018, 5, 0), kName);
    EXPECT_EQ(documents::FindRegisteredXmlFileName(2018, 15, 0), "");

    EXPECT_EQ(HoldersAfterACut(kName,
                               [] {
                                   EXPECT_EQ(documents::RetireXmlFileNames(2018, 0, {kName}),
                                             std::vector<std::string>{kName});
                               }),
              (std::set<std::string>{"2018/5/0", "2018/-5/0"}));
}
