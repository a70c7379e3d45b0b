#pragma once
// What every road of the program must leave of the e-invoices: every live invoice's file (in the e-invoice
// folder and its year-folder copy), register entry and life-cycle record state the invoice as saved, and a
// signature or a transmission only where the user recorded one; a file signed or sent before a rebuild stays
// as it was, named by the record kept for it; nothing waits to be sent that no invoice names; no name is given
// to a second invoice, a deleted one included; nothing waits in the staging folder of the builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "core/dates.h"
#include "core/folders.h"
#include "core/system_settings.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice_state {

// The names given so far in a test, each with the description of the invoice it was given to: kept from
// one check to the next, so that a name given again to another invoice shows.
using GivenNames = std::map<std::string, std::string>;

inline std::string YearFolder() {
    return core::JoinSubfolder(core::EInvoiceFolder, "Anno_" + std::to_string(core::TodayYear));
}

// A folder of the data folder listed as the program resolves it (a folder text is relative to the data folder,
// not to the test's working folder: listed as it stands, it would show nothing).
inline std::vector<platform::FolderEntry> ListDataFolder(const std::string& folder) {
    return platform::ListFolder(core::ResolveFolder(folder));
}

// The records kept beside the current document's record for its files signed or sent before a rebuild,
// read; their files' names (upper case) go to `files`.
inline void KeptRecordFiles(std::set<std::string>& files) {
    const std::string record = einvoice::LifecycleRecordPath();
    const std::string prefix = core::UpperText(core::FileBaseName(record)) + "-";
    for (const platform::FolderEntry& e : ListDataFolder(YearFolder())) {
        const std::string upper = core::UpperText(e.name);
        if (e.folder || upper.rfind(prefix, 0) != 0 || !platform::MatchesFileMask(e.name, "*.cdx")) continue;
        std::vector<std::string> lines;
        if (!platform::ReadTextLines(core::BuildPath(YearFolder(), e.name), lines)) continue;
        einvoice::LifecycleRecord kept;
        bool wrongTag = false, badNumber = false;
        einvoice::ParseLifecycleRecordLines(lines, true, kept, wrongTag, badNumber);
        EXPECT_TRUE(kept.CheckBox_Fs1 && (kept.CheckBox_Fs2 || kept.CheckBox_Fs3)) << e.name << " keeps no sent file";
        if (!kept.Ed_Fs1_File.empty()) files.insert(core::UpperText(kept.Ed_Fs1_File));
    }
}

// `signedDescriptions`: the invoices (by their first line's description) whose present file the user
// recorded as signed.
inline void ExpectEInvoicesStateTheirInvoices(GivenNames& givenTo, const std::set<std::string>& signedDescriptions) {
    using namespace documents;
    std::map<std::string, std::string> descriptionOfName;  // file base name -> the invoice's description
    std::set<std::string> namedFiles, keptFiles;
    ResetCurrentDocument();
    CurrentDocumentType = 1;
    CurrentDocumentYear = StartYear = core::TodayYear;
    SetCurrentSeries(0);
    LoadCurrentDocParams();
    const int last = HighestDocumentNumberInUse();
    for (int k = 1; k <= last; ++k) {
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear = core::TodayYear;
        CurrentDocumentNumber = k;
        SetCurrentSeries(0);
        ASSERT_TRUE(LoadDocument()) << k;
        if (!IsLiveDocument()) continue;
        SCOPED_TRACE("fattura interna " + std::to_string(k) + " N. " + GetDocumentNumberText());
        const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        const std::string description = CurrentDocumentLines ? CurrentDocumentLines->REC.DSCR : "";
        const std::string status = einvoice::GetEInvoiceLifecycleStatus();
        const size_t bar = status.find('|');
        const std::string phases = status.substr(0, bar);
        const std::string file = status.substr(bar + 1, status.find('|', bar + 1) - bar - 1);
        EXPECT_EQ(phases.find('2') != std::string::npos, signedDescriptions.count(description) > 0) << phases;
        std::set<std::string> kept;
        KeptRecordFiles(kept);
        for (const std::string& name : kept) {
            // A sent file stays where it was, its name the invoice's for good.
            EXPECT_TRUE(core::FileExistsAt(core::BuildPath(YearFolder(), name))) << name;
            const auto holder = FindXmlFileNameHolder(core::FileBaseName(name));
            ASSERT_TRUE(holder.has_value()) << name;
            EXPECT_EQ(holder->number, h.NUM_FATT) << name;
            const auto given = givenTo.emplace(core::UpperText(core::FileBaseName(name)), description).first;
            EXPECT_EQ(given->second, description) << name << " given to a second invoice";
            keptFiles.insert(name);
        }
        if (file.empty()) {
            EXPECT_TRUE(phases.empty()) << "phases without a file: " << phases;
            continue;
        }
        if (core::UpperText(core::GetFileExtension(file)) != "XML") continue;  // a paper invoice's PDF
        einvoice::LoadLifecycleRecord(einvoice::LifecycleRecordPath());        // as stored
        EXPECT_EQ(einvoice::CurrentLifecycle.Ed_Fs1_Numr, GetDocumentNumberText());
        EXPECT_EQ(einvoice::CurrentLifecycle.Ed_Fs1_Data, core::FormatDateDMY(h.DGG, h.DMM, h.DAA));
        namedFiles.insert(core::UpperText(file));
        std::string xml, copy;
        ASSERT_TRUE(platform::ReadWholeFile(core::BuildPath(core::EInvoiceFolder, file), 1 << 20, xml)) << file;
        EXPECT_TRUE(platform::ReadWholeFile(core::BuildPath(YearFolder(), file), 1 << 20, copy)) << file;
        EXPECT_EQ(copy, xml);
        if (core::UseExchangeFolderForCopies) {
            std::string exchanged;
            EXPECT_TRUE(platform::ReadWholeFile(core::BuildPath(core::ExchangeFolder, file), 1 << 20, exchanged))
                << file;
            EXPECT_EQ(exchanged, xml) << "the exchange folder's copy of " << file;
        }
        char total[32];
        std::snprintf(total, sizeof total, "%.2f", h.TOT_FATTURA);
        char date[40];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", int(h.DAA), int(h.DMM), int(h.DGG));
        EXPECT_NE(xml.find("<Numero>" + GetDocumentNumberText() + "</Numero>"), std::string::npos) << xml;
        EXPECT_NE(xml.find(std::string("<Data>") + date + "</Data>"), std::string::npos);
        EXPECT_NE(xml.find(std::string("<ImportoTotaleDocumento>") + total + "</ImportoTotaleDocumento>"),
                  std::string::npos);
        EXPECT_NE(xml.find(description), std::string::npos);
        const std::string name = core::UpperText(core::FileBaseName(file));
        const auto holder = FindXmlFileNameHolder(name);
        ASSERT_TRUE(holder.has_value()) << name;
        EXPECT_EQ(holder->number, h.NUM_FATT) << name;
        EXPECT_EQ(holder->year, core::TodayYear);
        EXPECT_TRUE(descriptionOfName.emplace(name, description).second) << name << " named twice";
        // A name once given stays with its invoice, after a deletion or a restore too.
        const auto given = givenTo.emplace(name, description).first;
        EXPECT_EQ(given->second, description) << name << " given to a second invoice";
    }
    // Nothing waits to be sent that no invoice names, in the e-invoice folder nor in the year folder, whose
    // copies are what is signed and kept, nor in the exchange folder when the copies go there too: every file
    // an invoice names seen in each (a listing that found nothing would prove nothing).
    std::vector<std::string> sendable = {core::EInvoiceFolder, YearFolder()};
    if (core::UseExchangeFolderForCopies) sendable.push_back(core::ExchangeFolder);
    for (const std::string& folder : sendable) {
        std::set<std::string> seen;
        for (const platform::FolderEntry& e : ListDataFolder(folder)) {
            if (e.folder || !platform::MatchesFileMask(e.name, "*.xml")) continue;
            const std::string upper = core::UpperText(e.name);
            seen.insert(upper);
            EXPECT_TRUE(namedFiles.count(upper) || keptFiles.count(upper))
                << core::BuildPath(folder, e.name) << " is no invoice's file";
        }
        for (const std::string& named : namedFiles)
            EXPECT_TRUE(seen.count(named)) << named << " not seen in " << folder;
    }
    // A file set aside bears the name of no other invoice's file.
    for (const platform::FolderEntry& e : ListDataFolder(einvoice::RefusedEInvoiceFolder())) {
        if (e.folder || !platform::MatchesFileMask(e.name, "*.xml")) continue;
        const std::string base = core::UpperText(e.name.substr(0, e.name.find('_', e.name.find('_') + 1)));
        const auto live = descriptionOfName.find(base);
        if (live == descriptionOfName.end()) continue;
        std::string bytes;
        ASSERT_TRUE(
            platform::ReadWholeFile(core::BuildPath(einvoice::RefusedEInvoiceFolder(), e.name), 1 << 20, bytes));
        EXPECT_NE(bytes.find(live->second), std::string::npos)
            << e.name << " was another invoice's file under the name " << base;
    }
    // Nothing staged is left behind by a road that ended (or by the start after a stop).
    for (const platform::FolderEntry& e :
         ListDataFolder(core::JoinSubfolder(core::EInvoiceFolder, "creazione-in-corso~")))
        EXPECT_FALSE(e.folder) << "staging folder left: " << e.name;
}

}  // namespace einvoice_state
